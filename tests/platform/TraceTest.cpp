/*
 * Checks that the trace switch decides whether Trace writes to standard error, on the calling
 * thread and on others. The switch outlives a single test, so the fixture notes its value before
 * the body runs and restores it afterwards.
 */
#include "Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Puts the build's own setting back, whatever a test switched it to.
class TraceTest : public ::testing::Test {
protected:
    void TearDown() override { SetTraceEnabled(m_bBuildDefault); }

    // Captures standard error around a single Trace call and returns what was written, or an empty
    // string if nothing was.
    static std::string TracedBy(const std::string& strText) {
        ::testing::internal::CaptureStderr();
        Trace(strText);
        return ::testing::internal::GetCapturedStderr();
    }

    // Read while the fixture is constructed, before a test body can change the switch.
    const bool m_bBuildDefault = IsTraceEnabled();
};

TEST_F(TraceTest, BuildDefaultFollowsTheBuildType) {
#ifdef KELVANE_TRACE
    EXPECT_TRUE(m_bBuildDefault);
#else
    EXPECT_FALSE(m_bBuildDefault);
#endif
}

TEST_F(TraceTest, SwitchedOnWritesToStandardErrorInEveryBuild) {
    SetTraceEnabled(true);
    EXPECT_TRUE(IsTraceEnabled());
    EXPECT_EQ(TracedBy("Crawl thread started...\n"), "Crawl thread started...\n");
}

TEST_F(TraceTest, SwitchedOffWritesNothing) {
    SetTraceEnabled(false);
    EXPECT_FALSE(IsTraceEnabled());
    EXPECT_EQ(TracedBy("Crawl thread started...\n"), "");
}

TEST_F(TraceTest, WorkerThreadsSeeTheSwitch) {
    SetTraceEnabled(true);
    ::testing::internal::CaptureStderr();
    // The join comes before the capture is read, or the text could arrive too late.
    std::thread([] { Trace("Image loading thread started... \n"); }).join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Image loading thread started... \n");
}

} // namespace
