/*
 * Puts one table of absolute addresses through two predicates, one that says whether a link leads
 * to a page and one that says whether it leads to a picture. Each row becomes its own test, and
 * both answers are checked against the same address. No row expects both to be true; where both
 * are false, the link is a file of some other kind, to be neither crawled nor kept as an image.
 */
#include "ModernLinkRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct RuleCase {
    const char* name;
    std::string url; // resolved
    bool bPage;
    bool bPicture;
};

class ModernLinkRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ModernLinkRulesTest, JudgesTheLastPathSegment) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(IsModernPageLink(c.url), c.bPage);
    EXPECT_EQ(IsModernPictureLink(c.url), c.bPicture);
}

const RuleCase kRuleCases[] = {
    {"html", "http://h/a/b.html", true, false},
    {"folder", "http://h/a/", true, false},
    {"root", "https://h/", true, false},
    {"no_ending", "http://h/a/photo", true, false},
    {"gif", "http://h/a.gif", false, true},
    {"jpg_upper", "http://h/A.JPG", false, true},
    {"jpeg_mixed", "http://h/a.JpEg", false, true},
    {"png", "http://h/x/a.png", false, true},
    {"webp", "https://h/a.webp", false, true},
    {"avif", "http://h/a.avif", false, false},
    {"svg", "http://h/a.svg", false, false},
    {"ico", "http://h/favicon.ico", false, false},
    {"bmp", "http://h/a.bmp", false, false},
    {"tif", "http://h/a.tif", false, false},
    {"tiff", "http://h/a.TIFF", false, false},
    {"mp3", "http://h/a.mp3", false, false},
    {"mp4", "http://h/a.mp4", false, false},
    {"m4a", "http://h/a.m4a", false, false},
    {"m4v", "http://h/a.m4v", false, false},
    {"mov", "http://h/a.mov", false, false},
    {"mpg", "http://h/a.mpg", false, false},
    {"mpeg", "http://h/a.mpeg", false, false},
    {"webm", "http://h/a.webm", false, false},
    {"ogg", "http://h/a.ogg", false, false},
    {"ogv", "http://h/a.ogv", false, false},
    {"wav", "http://h/a.wav", false, false},
    {"avi", "http://h/a.avi", false, false},
    {"ram", "http://h/a.ram", false, false},
    {"pdf", "http://h/a.pdf", false, false},
    {"zip", "http://h/a.zip", false, false},
    {"gz", "http://h/a.tar.gz", false, false},
    {"tgz", "http://h/a.tgz", false, false},
    {"exe", "http://h/a.exe", false, false},
    {"dmg", "http://h/a.dmg", false, false},
    {"iso", "http://h/a.iso", false, false},
    {"css", "http://h/a.css", false, false},
    {"js", "http://h/a.js", false, false},
    {"json", "http://h/a.json", false, false},
    {"xml", "http://h/a.xml", false, false},
    {"rss", "http://h/feed.RSS", false, false},
    {"query_not_judged", "http://h/view?img=a.png", true, false},
    {"query_after_picture", "http://h/a.png?w=100", false, true},
    {"ending_in_folder_only", "http://h/a.png/view", true, false},
    {"folder_named_like_a_picture", "http://h/a.png/", true, false},
    {"ending_needs_the_dot", "http://h/agif", true, false},
    {"jsp_is_a_page", "http://h/a.jsp", true, false},
    {"host_not_judged", "http://a.png/", true, false},
    {"host_only", "http://a.png", true, false},
    {"params_hide_the_ending", "http://h/a.png;v=1", true, false},
};

// The row's name becomes the end of the test's name, so it must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ModernLinkRulesTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
