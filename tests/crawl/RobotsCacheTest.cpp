/*
 * Checks a cache that reduces a URL to its origin, obtains that origin's robots rules through a
 * caller-supplied fetch function, and judges the path by them. Fake fetchers return a chosen
 * status and body, throw, count their calls or stall, so no network is needed. A table covers the
 * policy that follows from each fetch outcome; the other tests cover origin normalisation, reuse
 * of fetched rules, eviction at 1000 entries and threads asking at once.
 */
#include "RobotsCache.h"
#include "TransferError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Closes one path and leaves the rest open, so a test can tell applied rules from a blanket yes or
// no.
const char* const SIMPLE_ROBOTS = "User-agent: *\nDisallow: /private/\n";

struct COutcomeRow {
    const char* szName;
    CRobotsFetchResult result;
    // Read with the next field: false and true means the body's rules were applied, true and true
    // that everything is open, false and false that everything is closed.
    bool bPrivateAllowed;
    bool bPublicAllowed;
};

std::string OutcomeName(const ::testing::TestParamInfo<COutcomeRow>& info) {
    return info.param.szName;
}

class RobotsOutcomeTest : public ::testing::TestWithParam<COutcomeRow> {};

TEST_P(RobotsOutcomeTest, GivesPolicy) {
    const COutcomeRow& row = GetParam();
    CRobotsCache cache([&](const std::string&) { return row.result; });
    EXPECT_EQ(cache.IsAllowed("http://example.org/private/a.html"), row.bPrivateAllowed);
    EXPECT_EQ(cache.IsAllowed("http://example.org/public/a.html"), row.bPublicAllowed);
    // The robots file itself stays allowed even in the rows that close everything else.
    EXPECT_TRUE(cache.IsAllowed("http://example.org/robots.txt"));
}

// Of these rows only status 200 has its body applied: 301 and 403 carry the same rules and still
// open /private/. The 5xx, 100 and unreachable rows close everything, and the body sent with 503
// makes no difference.
INSTANTIATE_TEST_SUITE_P(
    Table, RobotsOutcomeTest,
    ::testing::Values(COutcomeRow{"Ok", CRobotsFetchResult::Answer(200, SIMPLE_ROBOTS), false, true},
                      COutcomeRow{"NoContent", CRobotsFetchResult::Answer(204), true, true},
                      COutcomeRow{"Redirect", CRobotsFetchResult::Answer(301, SIMPLE_ROBOTS), true, true},
                      COutcomeRow{"Forbidden", CRobotsFetchResult::Answer(403, SIMPLE_ROBOTS), true, true},
                      COutcomeRow{"NotFound", CRobotsFetchResult::Answer(404), true, true},
                      COutcomeRow{"Gone", CRobotsFetchResult::Answer(410), true, true},
                      COutcomeRow{"ServerError", CRobotsFetchResult::Answer(500), false, false},
                      COutcomeRow{"Unavailable", CRobotsFetchResult::Answer(503, SIMPLE_ROBOTS), false,
                                  false},
                      COutcomeRow{"Interim", CRobotsFetchResult::Answer(100), false, false},
                      COutcomeRow{"Unreachable", CRobotsFetchResult::Unreachable(), false, false}),
    OutcomeName);

TEST(RobotsCacheTest, TransferErrorCountsAsNoAnswer) {
    // The return type is spelled out because a lambda that only throws would be deduced as void
    // and would not fit the fetcher's signature.
    CRobotsCache cache([](const std::string&) -> CRobotsFetchResult { throw CTransferError("refused"); });
    EXPECT_FALSE(cache.IsAllowed("http://example.org/a.html"));
}

TEST(RobotsCacheTest, OriginIsSchemeHostAndPort) {
    struct CRow {
        const char* szURL;
        const char* szOrigin;
    };
    for (const CRow& row : {CRow{"http://Example.ORG/a", "http://example.org:80"},
                            CRow{"HTTP://example.org:80/b?c", "http://example.org:80"},
                            CRow{"https://example.org/", "https://example.org:443"},
                            CRow{"https://user@example.org:8443", "https://example.org:8443"},
                            CRow{"http://[::1]:81/x", "http://[::1]:81"}, CRow{"ftp://example.org/", ""},
                            CRow{"/relative", ""}})
        EXPECT_EQ(CRobotsCache::OriginOf(row.szURL), row.szOrigin) << row.szURL;
    // A 404 would open everything, so the refusal here comes from the URL having no usable origin.
    EXPECT_FALSE(CRobotsCache([](const std::string&) {
                     return CRobotsFetchResult::Answer(404);
                 }).IsAllowed("ftp://example.org/a"));
}

TEST(RobotsCacheTest, FetchesEachOriginOnce) {
    std::vector<std::string> fetched;
    CRobotsCache cache([&](const std::string& strOrigin) {
        fetched.push_back(strOrigin);
        return CRobotsFetchResult::Answer(200, SIMPLE_ROBOTS);
    });
    EXPECT_FALSE(cache.IsAllowed("http://a.example/private/1"));
    EXPECT_TRUE(cache.IsAllowed("http://A.example:80/2"));
    EXPECT_FALSE(cache.IsAllowed("https://a.example/private/3"));
    // The second ask differs only in case and explicit port and causes no fetch; https is a
    // separate origin. The fetcher is given the normalised form.
    EXPECT_EQ(fetched, (std::vector<std::string>{"http://a.example:80", "https://a.example:443"}));
}

std::string Origin(int n) {
    return "http://host" + std::to_string(n) + ".example:80";
}

// Hosts 0 to 999 fill the cache with 1000 fetches. Asking for host0 again is a hit that renews it,
// so host1000, fetch 1001, pushes out host1. Fetching host1 again, number 1002, then pushes out
// host2.
TEST(RobotsCacheTest, EvictsLeastRecentlyUsedPastCapacity) {
    int nFetches = 0;
    CRobotsCache cache([&](const std::string&) {
        ++nFetches;
        return CRobotsFetchResult::Answer(404);
    });
    for (int i = 0; i < 1000; ++i)
        cache.GetRules(Origin(i));
    EXPECT_EQ(cache.GetSize(), 1000U);
    cache.GetRules(Origin(0)); // now the most recent; host1 is the least
    cache.GetRules(Origin(1000));
    EXPECT_EQ(cache.GetSize(), 1000U);
    EXPECT_TRUE(cache.Holds(Origin(0)));
    EXPECT_FALSE(cache.Holds(Origin(1)));
    // Holds must not renew an entry; if it did, host2 would survive the next eviction and the last
    // check would fail.
    EXPECT_TRUE(cache.Holds(Origin(2)));
    EXPECT_EQ(nFetches, 1001);
    cache.GetRules(Origin(1));
    EXPECT_EQ(nFetches, 1002);
    EXPECT_FALSE(cache.Holds(Origin(2)));
}

TEST(RobotsCacheTest, ConcurrentAsksShareOneFetch) {
    constexpr int THREADS = 8;
    std::atomic<int> nAsking{0};
    std::atomic<int> nFetches{0};
    CRobotsCache cache([&](const std::string&) {
        nFetches.fetch_add(1);
        // Hold the fetch until every thread is asking, so that they overlap it.
        const auto tEnd = std::chrono::steady_clock::now() + 5s;
        // The deadline keeps the test from hanging if the other threads cannot start while a fetch
        // is running.
        while (nAsking.load() < THREADS && std::chrono::steady_clock::now() < tEnd)
            std::this_thread::sleep_for(1ms);
        // A thread counts itself just before it calls GetRules, so this pause gives the last ones
        // time to get inside.
        std::this_thread::sleep_for(5ms);
        return CRobotsFetchResult::Answer(200, SIMPLE_ROBOTS);
    });
    // Sized in advance so that each thread writes its own slot without a lock; the slots are read
    // only after the joins.
    std::vector<std::shared_ptr<const CRobotsRules>> rules(THREADS);
    std::vector<std::thread> threads;
    threads.reserve(THREADS);
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&, i] {
            nAsking.fetch_add(1);
            rules[i] = cache.GetRules(Origin(7));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(nFetches.load(), 1);
    for (const auto& pRules : rules) {
        ASSERT_NE(pRules, nullptr);
        // Compares pointers: the threads must receive the same rules object, not equal copies.
        EXPECT_EQ(pRules, rules[0]);
        EXPECT_FALSE(pRules->IsAllowed("/private/x"));
    }
}

} // namespace
