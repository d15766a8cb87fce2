/*
 * Checks the URL store inside a crawl session: pages to visit and pictures are filed under their
 * host, each host's lists have limits, and so has the table of hosts. The tests file URLs, take or
 * read them back by index, and then look at a copy of the table from CopyServers and at the
 * separate counters. Some expected results depend on the random generator's first draw, so those
 * tests must make no other draw before the step they check. ExpectInvariants holds the rules
 * common to all hosts, and the last two tests apply it after long random use and during concurrent
 * use.
 */
#include "CrawlSession.h"

#include "Random.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

// Store operations that draw random numbers run on a fresh thread, whose generator starts
// from its known state: first draws 16838, 5758, 10113.
template <typename F> void OnFreshThread(F f) {
    // The join comes before the return, so f may refer to the caller's locals. A failed ASSERT
    // inside f leaves only f; the test body goes on after this call.
    std::thread(f).join();
}

std::string HostURL(int nHost, const std::string& strPath = "/") {
    std::string strURL = "http://host";
    strURL.append(std::to_string(nHost)).append(strPath);
    return strURL;
}

// The counts are read apart from the table's copy, so they can be compared only while no other
// thread changes the store.
void ExpectInvariants(const CCrawlSession& crawler, bool bQuiescent = true) {
    // Works on one copy, so the checks of the entries agree with each other even while other
    // threads change the store.
    const auto servers = crawler.CopyServers();
    // The table may hold one entry more than GetMaxServers(). A failed ASSERT ends this helper,
    // not the test that called it.
    ASSERT_LE(static_cast<int>(servers.size()), crawler.GetMaxServers() + 1);
    std::set<std::string> hosts;
    int nUnvisited = 0, nImages = 0;
    for (const auto& entry : servers) {
        EXPECT_TRUE(hosts.insert(entry.m_strHost).second) << "duplicate host " << entry.m_strHost;
        EXPECT_LE(static_cast<int>(entry.m_Unvisited.size()), crawler.GetMaxUnvisitedPerServer());
        EXPECT_LE(static_cast<int>(entry.m_ImageURLs.size()), crawler.GetMaxImagesPerServer());
        // The two lists run in parallel: the page at index i is the one on which picture i was
        // found.
        EXPECT_EQ(entry.m_ImageURLs.size(), entry.m_ImagePages.size());
        std::set<std::string> pages(entry.m_Unvisited.begin(), entry.m_Unvisited.end());
        EXPECT_EQ(pages.size(), entry.m_Unvisited.size());
        // The visited URLs go into the set that already holds the unvisited ones, so this catches
        // a URL visited twice as well as one that is both waiting and visited.
        for (const auto& url : entry.m_Visited)
            EXPECT_TRUE(pages.insert(url).second) << "twice: " << url;
        std::set<std::string> images(entry.m_ImageURLs.begin(), entry.m_ImageURLs.end());
        EXPECT_EQ(images.size(), entry.m_ImageURLs.size());
        nUnvisited += static_cast<int>(entry.m_Unvisited.size());
        nImages += static_cast<int>(entry.m_ImageURLs.size());
    }
    if (!bQuiescent)
        return;
    EXPECT_EQ(crawler.GetUnvisitedCount(), nUnvisited);
    EXPECT_EQ(crawler.GetImageCount(), nImages);
}

TEST(UrlStoreTest, RefusesDuplicatesAndTakenURLs) {
    CCrawlSession crawler;
    EXPECT_TRUE(crawler.AddUnvisitedURL("http://h/a"));
    EXPECT_FALSE(crawler.AddUnvisitedURL("http://h/a"));
    EXPECT_EQ(crawler.GetUnvisitedCount(), 1);
    // Taking moves the URL from the unvisited list to the visited one, which is why filing it
    // again is refused although nothing is waiting any more.
    EXPECT_EQ(crawler.TakeUnvisitedURL(0), "http://h/a");
    EXPECT_FALSE(crawler.AddUnvisitedURL("http://h/a"));
    EXPECT_EQ(crawler.GetUnvisitedCount(), 0);
    // Equality is exact: case and a written port make other URLs and other hosts.
    EXPECT_TRUE(crawler.AddUnvisitedURL("http://h/A"));
    EXPECT_TRUE(crawler.AddUnvisitedURL("http://h:8080/a"));
    EXPECT_FALSE(crawler.AddUnvisitedURL("not a url"));
    const auto servers = crawler.CopyServers();
    // Two entries, "h" and "h:8080": the refused text has created no host of its own.
    ASSERT_EQ(servers.size(), 2u);
    EXPECT_EQ(servers[0].m_strHost, "h");
    EXPECT_EQ(servers[0].m_Visited, std::vector<std::string>{"http://h/a"});
    EXPECT_EQ(servers[1].m_strHost, "h:8080");
}

TEST(UrlStoreTest, OldestVisitedURLIsForgottenPastTheLimit) {
    CCrawlSession crawler;
    const int nLimit = crawler.GetMaxVisitedPerServer();
    ASSERT_EQ(nLimit, 10000);
    const auto url = [](int i) { return "http://h/" + std::to_string(i); };
    // The loop runs from 0 to 10000 inclusive, 10001 URLs, which is one more than is remembered.
    // Each URL is taken before the next is filed, so the much smaller limit on unvisited URLs is
    // never reached.
    for (int i = 0; i <= nLimit; ++i) {
        ASSERT_TRUE(crawler.AddUnvisitedURL(url(i)));
        ASSERT_EQ(crawler.TakeUnvisitedURL(0), url(i));
    }
    const auto servers = crawler.CopyServers();
    ASSERT_EQ(servers.size(), 1u);
    ASSERT_EQ(servers[0].m_Visited.size(), static_cast<std::size_t>(nLimit));
    // The list is ordered from oldest to newest: url(0) has been dropped from the front and
    // url(10000) stands at the back.
    EXPECT_EQ(servers[0].m_Visited.front(), url(1));
    EXPECT_EQ(servers[0].m_Visited.back(), url(nLimit));
    // The forgotten URL may be filed again; the ones still remembered may not.
    EXPECT_FALSE(crawler.AddUnvisitedURL(url(1)));
    EXPECT_FALSE(crawler.AddUnvisitedURL(url(nLimit)));
    EXPECT_TRUE(crawler.AddUnvisitedURL(url(0)));
    ExpectInvariants(crawler);
}

TEST(UrlStoreTest, EleventhUnvisitedURLOfAHostIsDropped) {
    CCrawlSession crawler;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(crawler.AddUnvisitedURL("http://h/" + std::to_string(i)));
    EXPECT_FALSE(crawler.AddUnvisitedURL("http://h/10"));
    const auto servers = crawler.CopyServers();
    ASSERT_EQ(servers.size(), 1u);
    // A full list keeps what it has, in the order of filing; the newcomer is refused and replaces
    // nothing. Pictures behave differently, as the next test shows.
    EXPECT_EQ(servers[0].m_Unvisited.front(), "http://h/0");
    EXPECT_EQ(servers[0].m_Unvisited.back(), "http://h/9");
    EXPECT_EQ(crawler.GetUnvisitedCount(), 10);
}

TEST(UrlStoreTest, TwentySixthPictureReplacesARandomOne) {
    OnFreshThread([] {
        CCrawlSession crawler;
        for (int i = 0; i < 25; ++i)
            EXPECT_TRUE(crawler.AddImageURL("http://h/" + std::to_string(i) + ".gif", "http://h/p"));
        // False does not mean that the picture was turned away: it is stored, but in the place of
        // another, so the count stays at 25.
        EXPECT_FALSE(crawler.AddImageURL("http://h/new.gif", "http://h/q"));
        EXPECT_EQ(crawler.GetImageCount(), 25);
        const auto servers = crawler.CopyServers();
        // First draw 16838 % 25 = 13.
        EXPECT_EQ(servers[0].m_ImageURLs[13], "http://h/new.gif");
        // The page must be replaced together with the picture, or the parallel lists would pair
        // the new picture with an old page.
        EXPECT_EQ(servers[0].m_ImagePages[13], "http://h/q");
        EXPECT_EQ(servers[0].m_ImageURLs[12], "http://h/12.gif");
    });
}

TEST(UrlStoreTest, KnownPictureKeepsItsFirstPage) {
    CCrawlSession crawler;
    EXPECT_TRUE(crawler.AddImageURL("http://img/x.gif", "http://a/page1"));
    // A known picture is left entirely alone, so the second page is not recorded.
    EXPECT_FALSE(crawler.AddImageURL("http://img/x.gif", "http://a/page2"));
    std::string strImage, strPage;
    EXPECT_EQ(crawler.GetImageURL(0, strImage, strPage), "http://img/x.gif");
    EXPECT_EQ(strPage, "http://a/page1");
    // Filed under the picture's own host, not the page's.
    const auto servers = crawler.CopyServers();
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0].m_strHost, "img");
}

TEST(UrlStoreTest, FullTableEvictsARandomHostOfTheFirstHundred) {
    OnFreshThread([] {
        CCrawlSession crawler;
        // Hosts 0 to 100 make 101 entries, which fills the table.
        for (int i = 0; i <= 100; ++i)
            ASSERT_TRUE(crawler.AddUnvisitedURL(HostURL(i)));
        // Host 38 is already in the table, so these two calls evict nothing and use no draw. They
        // give the later victim one picture and a second unvisited URL, so that its removal shows
        // in both counters: 101 + 1 = 102 unvisited.
        ASSERT_TRUE(crawler.AddImageURL(HostURL(38, "/a.gif"), "http://p/"));
        ASSERT_TRUE(crawler.AddUnvisitedURL(HostURL(38, "/b")));
        EXPECT_EQ(crawler.CopyServers().size(), 101u);
        EXPECT_EQ(crawler.GetUnvisitedCount(), 102);
        // A new host: the first draw 16838 % 100 = 38 picks the victim.
        ASSERT_TRUE(crawler.AddUnvisitedURL(HostURL(500)));
        const auto servers = crawler.CopyServers();
        EXPECT_EQ(servers.size(), 101u);
        // The new host takes over the victim's slot and the other entries do not move. The last
        // entry, index 100, cannot be drawn, since the remainder is at most 99.
        EXPECT_EQ(servers[38].m_strHost, "host500");
        EXPECT_EQ(servers[100].m_strHost, "host100");
        // The victim's URLs leave the counters with it: 102 - 2 + 1 = 101 unvisited, and 1 - 1 = 0
        // pictures.
        EXPECT_EQ(crawler.GetUnvisitedCount(), 101);
        EXPECT_EQ(crawler.GetImageCount(), 0);
        ExpectInvariants(crawler);
    });
}

TEST(UrlStoreTest, IndexesWalkTheTableAndWrap) {
    CCrawlSession crawler;
    EXPECT_EQ(crawler.TakeUnvisitedURL(0), "ERROR retrieving Unvisited URL");
    std::string strImage = "kept", strPage = "kept";
    // With no picture in the store the error text is returned and both output strings keep their
    // old values.
    EXPECT_EQ(crawler.GetImageURL(0, strImage, strPage), "ERROR retrieving image URL");
    EXPECT_EQ(strImage, "kept");
    EXPECT_EQ(strPage, "kept");

    crawler.AddImageURL("http://a/only-picture.gif", "http://a/"); // entry a without unvisited URLs
    crawler.AddUnvisitedURL("http://b/1");
    crawler.AddUnvisitedURL("http://b/2");
    crawler.AddUnvisitedURL("http://c/1");
    // Index equal to the count wraps to the first unvisited URL of the first entry holding one.
    EXPECT_EQ(crawler.TakeUnvisitedURL(3), "http://b/1");
    // Left are b/2 and c/1, numbered 0 and 1 across the hosts; entry a has nothing waiting and is
    // passed over.
    EXPECT_EQ(crawler.TakeUnvisitedURL(1), "http://c/1");
    EXPECT_EQ(crawler.TakeUnvisitedURL(7), "http://b/2");
    EXPECT_EQ(crawler.TakeUnvisitedURL(0), "ERROR retrieving Unvisited URL");

    crawler.AddImageURL("http://c/x.jpg", "http://c/page");
    // Reading a picture does not remove it, so the same index gives the same answer twice. With 2
    // pictures, index 3 wraps to 3 % 2 = 1, the one on host c.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(crawler.GetImageURL(3, strImage, strPage), "http://c/x.jpg");
        EXPECT_EQ(strPage, "http://c/page");
    }
    EXPECT_EQ(crawler.GetImageCount(), 2);
}

TEST(UrlStoreTest, ClearServersEmptiesOnlyTheTable) {
    CCrawlSession crawler;
    crawler.AddUnvisitedURL("http://h/a");
    crawler.AddImageURL("http://h/a.gif", "http://h/a.gif");
    crawler.SetCurrentURL("http://h/cur");
    crawler.SetNextURL("http://h/next");
    crawler.ClearServers();
    EXPECT_TRUE(crawler.CopyServers().empty());
    EXPECT_EQ(crawler.GetUnvisitedCount(), 0);
    EXPECT_EQ(crawler.GetImageCount(), 0);
    EXPECT_EQ(crawler.GetCurrentURL(), "http://h/cur");
    // TakeNextURL hands out the URL and empties the field, so the next read gives an empty string.
    EXPECT_EQ(crawler.TakeNextURL(), "http://h/next");
    EXPECT_EQ(crawler.GetNextURL(), "");
}

TEST(UrlStoreTest, InvariantsHoldOverLongRandomSequences) {
    OnFreshThread([] {
        CCrawlSession crawler;
        for (int i = 0; i < 60000; ++i) {
            const int nOp = Rand() % 10;
            // The ranges exceed the limits on purpose: 140 hosts against 101 entries, and 40 paths
            // against 10 unvisited URLs and 25 pictures a host. Evictions, refusals and
            // replacements therefore all come up.
            const int nHost = Rand() % 140;
            const int nPath = Rand() % 40;
            const std::string strURL = HostURL(nHost, "/" + std::to_string(nPath));
            if (nOp < 5)
                crawler.AddUnvisitedURL(strURL);
            else if (nOp < 8)
                crawler.AddImageURL(strURL + ".gif", HostURL(Rand() % 5));
            else if (nOp < 9)
                crawler.TakeUnvisitedURL(Rand());
            else if (i % 5000 == 0)
                crawler.ClearServers();
            if (i % 2000 == 0)
                ExpectInvariants(crawler);
        }
        ExpectInvariants(crawler);
    });
}

TEST(UrlStoreTest, ConcurrentUseKeepsTheInvariants) {
    CCrawlSession crawler;
    std::atomic<bool> bStop{false};
    std::vector<std::thread> threads;
    threads.reserve(3);
    // t is captured by value because the loop goes on changing it while the threads run. All three
    // threads file the same pictures, so they also meet each other's duplicates.
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 4000; ++i) {
                crawler.AddUnvisitedURL(HostURL((i * 7 + t) % 130, "/" + std::to_string(i % 50)));
                crawler.AddImageURL(HostURL(i % 120, "/" + std::to_string(i) + ".jpg"), HostURL(t));
                crawler.TakeUnvisitedURL(Rand());
                crawler.SetCurrentURL(HostURL(i));
            }
        });
    threads.emplace_back([&] {
        std::string strImage, strPage;
        while (!bStop.load()) {
            crawler.GetImageURL(Rand(), strImage, strPage);
            (void)crawler.GetCurrentURL();
            crawler.SetNextURL("http://next/");
        }
    });
    threads.emplace_back([&] {
        // The writers are still busy here, so the comparison with the counters is left out.
        while (!bStop.load())
            ExpectInvariants(crawler, false);
    });
    for (int t = 0; t < 3; ++t)
        threads[static_cast<std::size_t>(t)].join();
    // The flag may be set only after the writers have ended, so that reading and checking cover
    // their whole run. Without it the two remaining threads would loop for ever and their joins
    // would not return.
    bStop = true;
    threads[3].join();
    threads[4].join();
    ExpectInvariants(crawler);
}

} // namespace
