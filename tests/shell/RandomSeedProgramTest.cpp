// The program's random wander: the order in which it crawls the pages of a loopback site, run
// by run, as the seed and the mode make it.
#include "BuildSettings.h"
#include "TestHttpServer.h"
#include "ThreadSanitizerBuild.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <string>

#ifdef KELVANE_TSAN
// The program is started while the loopback server's threads run; the child only execs it, so
// the thread sanitizer's refusal of such forks does not apply.
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}
#endif

namespace {

constexpr int kPages = 10;

// A start page linking to kPages pages that link nowhere, and no seed picture.
class CWanderSite {
public:
    CWanderSite() {
        std::string strIndex = "<HTML><BODY>\n";
        for (int i = 0; i < kPages; ++i) {
            const std::string strPage = "/p" + std::to_string(i) + ".html";
            strIndex += "<A HREF=\"" + strPage + "\">page</A>\n";
            m_server.SetPage(strPage, "<HTML><BODY>\n<P>The end.</P>\n</BODY></HTML>\n");
        }
        m_server.SetPage("/index.html", strIndex + "</BODY></HTML>\n");
    }

    // Runs the program over the site until its crawl ends; the pages in the order it asked for them.
    QStringList Wander(const QStringList& extraArgs) {
        const std::size_t nBefore = m_server.GetRequestCount();
        if (!RunUntilCrawlEnds(extraArgs))
            return {QStringLiteral("the crawl did not end")};
        QStringList pages;
        const std::vector<CTestRequest> requests = m_server.GetRequests();
        for (std::size_t i = nBefore; i < requests.size(); ++i) {
            const QString strTarget = QString::fromStdString(requests[i].Target());
            if (strTarget.startsWith(QStringLiteral("/p")))
                pages.append(strTarget);
        }
        return pages;
    }

private:
    bool RunUntilCrawlEnds(const QStringList& extraArgs) {
        QTemporaryDir home;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
        env.insert(QStringLiteral("TMPDIR"), home.path());
        env.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("NO_PROXY"), QStringLiteral("127.0.0.1"));
        process.setProcessEnvironment(env);
        QStringList args{QStringLiteral("--verbose"), QStringLiteral("--start-page"),
                         QString::fromStdString(m_server.GetURL("/index.html")),
                         QStringLiteral("--seed-image"), QString::fromStdString(m_server.GetURL("/none.gif")),
                         // No wait between requests to the one loopback host, whatever the mode.
                         QStringLiteral("--host-interval-ms"), QStringLiteral("0")};
        process.start(QStringLiteral(KELVANE_EXECUTABLE), args + extraArgs);
        if (!process.waitForStarted(30000))
            return false;
        QByteArray err;
        const QByteArray ended = "Crawl thread terminating... \n";
        for (QDeadlineTimer deadline(60000); !err.contains(ended) && !deadline.hasExpired();) {
            process.waitForReadyRead(100);
            err += process.readAllStandardError();
        }
        process.terminate();
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return false;
        }
        return err.contains(ended) && process.exitCode() == 0;
    }

    CTestHttpServer m_server;
};

// Every page once, in some order.
bool VisitsEveryPage(QStringList pages) {
    pages.sort();
    QStringList all;
    for (int i = 0; i < kPages; ++i)
        all.append(QStringLiteral("/p%1.html").arg(i));
    all.sort();
    return pages == all;
}

} // namespace

class RandomSeedProgramTest : public QObject {
    Q_OBJECT

private slots:
    void SameStartRepeatsTheWander_data();
    void SameStartRepeatsTheWander();
    void ClassicRepeatsTheWanderFromSeedOne();
    void DifferentSeedsWanderDifferently();
    void ModernWithoutSeedWandersDifferentlyEachStart();

private:
    CWanderSite m_site;
};

void RandomSeedProgramTest::SameStartRepeatsTheWander_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("seed 7") << QStringList{"--seed", "7"};
    QTest::newRow("modern, seed 7") << QStringList{"--modern-web", "--seed", "7"};
    QTest::newRow("modern, largest seed") << QStringList{"--modern-web", "--seed=4294967295"};
}

void RandomSeedProgramTest::SameStartRepeatsTheWander() {
    QFETCH(QStringList, args);
    const QStringList first = m_site.Wander(args);
    QVERIFY2(VisitsEveryPage(first), qPrintable(first.join(' ')));
    QCOMPARE(m_site.Wander(args), first);
}

void RandomSeedProgramTest::ClassicRepeatsTheWanderFromSeedOne() {
    if (KELVANE_DEFAULT_MODERN_WEB != 0)
        QSKIP("this build starts in the modern web mode");
    const QStringList first = m_site.Wander({});
    QVERIFY2(VisitsEveryPage(first), qPrintable(first.join(' ')));
    QCOMPARE(m_site.Wander({}), first);
    QCOMPARE(m_site.Wander({QStringLiteral("--seed"), QStringLiteral("1")}), first);
}

void RandomSeedProgramTest::DifferentSeedsWanderDifferently() {
    const QStringList seven = m_site.Wander({QStringLiteral("--seed"), QStringLiteral("7")});
    const QStringList eight = m_site.Wander({QStringLiteral("--seed"), QStringLiteral("8")});
    QVERIFY(VisitsEveryPage(seven));
    QVERIFY(VisitsEveryPage(eight));
    QVERIFY2(seven != eight, qPrintable(seven.join(' ')));
}

// Seeded from the clock: two starts agree on the order of ten pages once in 3,628,800 runs.
void RandomSeedProgramTest::ModernWithoutSeedWandersDifferentlyEachStart() {
    const QStringList args{QStringLiteral("--modern-web")};
    const QStringList first = m_site.Wander(args);
    const QStringList second = m_site.Wander(args);
    QVERIFY(VisitsEveryPage(first));
    QVERIFY(VisitsEveryPage(second));
    QVERIFY2(first != second, qPrintable(first.join(' ')));
}

QTEST_MAIN(RandomSeedProgramTest)
#include "RandomSeedProgramTest.moc"
