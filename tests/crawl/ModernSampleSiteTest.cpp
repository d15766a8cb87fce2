#include "ModernSampleSite.h"
#include "CommandOutput.h"
#include "LoopbackProxyBypass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using CRequest = CModernSampleSite::CRequest;

// One crawl of the modern sample site with kelvane-crawl, and what the site logged meanwhile.
struct CWander {
    std::string strFront; // "http://127.0.0.1:PORT"
    std::string strSite;  // "https://127.0.0.1:PORT"
    std::string strOutput;
    int nExit = -1;
    std::vector<CRequest> requests;
};

// "first" mode makes the order of the steps the order in which the links were found.
CWander RunWander(bool bTrustAuthority) {
    const CLoopbackProxyBypass proxyBypass;
    const CModernSampleSite site(KELVANE_SAMPLES_DIR "/modern_web_site.py");
    const std::string strTrust =
        bTrustAuthority ? "SSL_CERT_FILE='" + site.GetAuthorityFile() + "' " : "env -u SSL_CERT_FILE ";
    CWander wander{site.GetFrontOrigin(), site.GetSiteOrigin(), {}, -1, {}};
    wander.strOutput =
        RunCommandOutput(strTrust +
                             KELVANE_TOOLS_DIR "/kelvane-crawl --modern-web"
                                               " --host-interval-ms 0 --mode first --steps 100 " +
                             wander.strFront + "/ 2>/dev/null",
                         wander.nExit);
    wander.requests = site.GetRequests();
    return wander;
}

const CWander& TrustedWander() {
    static const CWander wander = RunWander(true);
    return wander;
}

// "F" stands for the http front's origin and "S" for the https site's, at the start of a line or
// after a TAB; "F:" and "S:" for their hosts with ports.
std::string Expand(const CWander& wander, const std::string& strTemplate) {
    std::string strText;
    for (std::size_t n = 0; n < strTemplate.size(); ++n) {
        const char c = strTemplate[n];
        const bool bFieldStart = n == 0 || strTemplate[n - 1] == '\n' || strTemplate[n - 1] == '\t';
        if (bFieldStart && (c == 'F' || c == 'S') && n + 1 < strTemplate.size() &&
            (strTemplate[n + 1] == '/' || strTemplate[n + 1] == ':')) {
            const std::string& strOrigin = c == 'F' ? wander.strFront : wander.strSite;
            if (strTemplate[n + 1] == ':') {
                strText += strOrigin.substr(strOrigin.find("//") + 2);
                ++n;
            } else {
                strText += strOrigin;
            }
        } else {
            strText += c;
        }
    }
    return strText;
}

std::vector<CRequest> RequestsTo(const CWander& wander, const std::string& strScheme,
                                 const std::string& strPrefix) {
    std::vector<CRequest> found;
    std::copy_if(wander.requests.begin(), wander.requests.end(), std::back_inserter(found),
                 [&](const CRequest& request) {
                     return request.strScheme == strScheme && request.strPath.rfind(strPrefix, 0) == 0;
                 });
    return found;
}

// Every https page is reached, those linked on the http front through its redirects; each is
// visited once; the private folder and the loop are refused; pictures come from src, data-src,
// the first candidate of srcset and picture anchors, whatever their ending, but not data: URLs.
TEST(ModernSampleSiteTest, WandersTheWholeSiteToTheByte) {
    const CWander& wander = TrustedWander();
    EXPECT_EQ(wander.nExit, 0);
    EXPECT_EQ(wander.strOutput, Expand(wander, "step\t1\t1\tS/\n"
                                               "step\t2\t1\tS/gallery/\n"
                                               "step\t3\t1\tS/about?from=home&lang=en\n"
                                               "step\t4\t1\tS/articles/\n"
                                               "step\t5\t0\tS/private/\n"
                                               "step\t6\t0\tS/loop/a\n"
                                               "step\t7\t1\tS/far/\n"
                                               "step\t8\t1\tS/gallery/?page=2\n"
                                               "step\t9\t1\tS/articles/?sort=new&page=1\n"
                                               "step\t10\t0\tS/private/plans\n"
                                               "step\t11\t1\tS/articles/2024/spring\n"
                                               "step\t12\t1\tS/articles/2024/autumn\n"
                                               "step\t13\t0\tS/private/autumn\n"
                                               "host\tF:\n"
                                               "visited\tF/\n"
                                               "visited\tF/gallery/\n"
                                               "visited\tF/about?from=home&lang=en\n"
                                               "host\tS:\n"
                                               "visited\tS/\n"
                                               "visited\tS/gallery/\n"
                                               "visited\tS/about?from=home&lang=en\n"
                                               "visited\tS/articles/\n"
                                               "visited\tS/private/\n"
                                               "visited\tS/loop/a\n"
                                               "visited\tS/far/\n"
                                               "visited\tS/gallery/?page=2\n"
                                               "visited\tS/articles/?sort=new&page=1\n"
                                               "visited\tS/private/plans\n"
                                               "visited\tS/articles/2024/spring\n"
                                               "visited\tS/articles/2024/autumn\n"
                                               "visited\tS/private/autumn\n"
                                               "image\tS/pictures/sky\tS/\n"
                                               "image\tS/pictures/leaf\tS/\n"
                                               "image\tS/pictures/dusk\tS/\n"
                                               "image\tS/images/kite-121.jpg\tS/\n"
                                               "image\tS/images/meadow-117.gif\tS/\n"
                                               "image\tS/pictures/glass\tS/\n"
                                               "image\tS/pictures/pixel\tS/\n"
                                               "image\tS/pictures/moss.png\tS/gallery/\n"
                                               "image\tS/images/harbour-115.jpg\tS/gallery/\n"
                                               "image\tS/pictures/moth\tS/gallery/\n"
                                               "image\tS/private/badge\tS/gallery/\n"
                                               "image\tS/images/spinner-anim.gif\tS/gallery/?page=2\n"
                                               "counts\t0\t12\n"));
}

struct SitePageCase {
    const char* name;
    const char* path;
    bool bLinkedOnFront; // reached through the http front's redirect
};

class ModernSampleSitePageTest : public ::testing::TestWithParam<SitePageCase> {};

// Each page is fetched once over https, compressed, and its links are read (the wander above
// reaches pages that only compressed pages link to).
TEST_P(ModernSampleSitePageTest, IsFetchedOnceOverHttpsCompressed) {
    const CWander& wander = TrustedWander();
    const std::vector<CRequest> pages = RequestsTo(wander, "https", GetParam().path);
    const auto nExact = std::count_if(pages.begin(), pages.end(), [&](const CRequest& request) {
        return request.strPath == GetParam().path;
    });
    ASSERT_EQ(nExact, 1);
    const CRequest& page = *std::find_if(pages.begin(), pages.end(), [&](const CRequest& request) {
        return request.strPath == GetParam().path;
    });
    EXPECT_EQ(page.nStatus, 200);
    EXPECT_TRUE(page.bGzip);
    const std::vector<CRequest> fronts = RequestsTo(wander, "http", GetParam().path);
    const auto nFront = std::count_if(fronts.begin(), fronts.end(), [&](const CRequest& request) {
        return request.strPath == GetParam().path && request.nStatus == 301;
    });
    EXPECT_EQ(nFront, GetParam().bLinkedOnFront ? 1 : 0);
}

const SitePageCase kSitePageCases[] = {
    {"front_page", "/", true},
    {"gallery_through_front", "/gallery/", true},
    {"about_through_front_with_reference_in_query", "/about?from=home&lang=en", true},
    {"articles", "/articles/", false},
    {"dot_slash_query", "/gallery/?page=2", false},
    {"parent_step_with_reference_in_query", "/articles/?sort=new&page=1", false},
    {"below_base_href", "/articles/2024/spring", false},
    {"below_base_href_fragment_dropped", "/articles/2024/autumn", false},
    {"protocol_relative", "/far/", false},
};

INSTANTIATE_TEST_SUITE_P(Pages, ModernSampleSitePageTest, ::testing::ValuesIn(kSitePageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModernSampleSiteTest, TheRedirectLoopStopsAfterFiveHops) {
    const CWander& wander = TrustedWander();
    const std::vector<CRequest> loop = RequestsTo(wander, "https", "/loop/");
    ASSERT_EQ(loop.size(), 6U); // the first request and five hops
    for (std::size_t n = 0; n < loop.size(); ++n) {
        EXPECT_EQ(loop[n].strPath, n % 2 == 0 ? "/loop/a" : "/loop/b") << n;
        EXPECT_EQ(loop[n].nStatus, 302) << n;
    }
    EXPECT_NE(wander.strOutput.find(Expand(wander, "\t0\tS/loop/a\n")), std::string::npos);
}

// The links into the folder are filed as visited (see the whole wander) without a request.
TEST(ModernSampleSiteTest, NothingIsRequestedUnderTheDisallowedFolder) {
    const CWander& wander = TrustedWander();
    ASSERT_FALSE(wander.requests.empty());
    EXPECT_TRUE(RequestsTo(wander, "https", "/private").empty());
    EXPECT_TRUE(RequestsTo(wander, "http", "/private").empty());
}

TEST(ModernSampleSiteTest, RobotsTxtIsFetchedOnceOnEachOriginBeforeAnythingElse) {
    const CWander& wander = TrustedWander();
    for (const char* scheme : {"http", "https"}) {
        SCOPED_TRACE(scheme);
        const std::vector<CRequest> all = RequestsTo(wander, scheme, "/");
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front().strPath, "/robots.txt");
        EXPECT_EQ(RequestsTo(wander, scheme, "/robots.txt").size(), 1U);
    }
}

// The system's store does not know the site's authority: its robots.txt cannot be fetched, so
// nothing on the https origin is allowed and the front page's redirect is not taken.
TEST(ModernSampleSiteTest, AnUntrustedCertificateAllowsNothingOnTheSite) {
    const CWander wander = RunWander(false);
    EXPECT_EQ(wander.nExit, 0);
    EXPECT_EQ(wander.strOutput, Expand(wander, "step\t1\t0\tF/\n"
                                               "host\tF:\n"
                                               "visited\tF/\n"
                                               "counts\t0\t0\n"));
    EXPECT_TRUE(RequestsTo(wander, "https", "/").empty());
}

} // namespace
