/*
 * Runs one table of URL texts through ParseURL, which copies the parts out, and SplitURL, which
 * leaves views into the text. A row becomes a test of its own in both parameterized bodies, and
 * the two functions must agree with it on acceptance, service, server and port; the object is
 * compared for ParseURL alone. Rows for refused texts stop after the verdict. A last test outside
 * the table checks that a refusal does not write to the caller's result.
 */
#include "ParseURL.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    bool bAccepted;
    EServiceType service;
    std::string server;
    std::string object;
    unsigned port;
};

// The values after the false flag are fillers: both test bodies return on a refused row before
// they compare parts.
ParseCase Rejected(const char* name, std::string text) {
    return {name, std::move(text), false, SERVICE_UNKNOWN, "", "", 0};
}

class ParseURLTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseURLTest, SplitsOrRejects) {
    const ParseCase& c = GetParam();
    CParsedURL parsed;
    // A wrong verdict ends the test here, as comparing the parts would then say nothing.
    ASSERT_EQ(ParseURL(c.text, parsed), c.bAccepted) << c.text;
    if (!c.bAccepted)
        return;
    EXPECT_EQ(parsed.nServiceType, c.service);
    EXPECT_EQ(parsed.strServer, c.server);
    EXPECT_EQ(parsed.strObject, c.object);
    EXPECT_EQ(parsed.nPort, c.port);
}

// The views into the text split it as the copies do.
TEST_P(ParseURLTest, ViewsSplitAsCopies) {
    // The reference is to the stored parameter, so the text outlives the views that SplitURL puts
    // in parts.
    const ParseCase& c = GetParam();
    CURLParts parts;
    ASSERT_EQ(SplitURL(c.text, parts), c.bAccepted) << c.text;
    if (!c.bAccepted)
        return;
    EXPECT_EQ(parts.nServiceType, c.service);
    EXPECT_EQ(parts.server, c.server);
    EXPECT_EQ(parts.nPort, c.port);
    if (!c.server.empty()) {
        EXPECT_GT(parts.server.data(), c.text.data());
        EXPECT_LT(parts.server.data(), c.text.data() + c.text.size());
    }
}

const ParseCase kCases[] = {
    {"plain", "http://h/dir/page.html", true, SERVICE_HTTP, "h", "/dir/page.html", 80},
    {"capitals_kept", "HTTP://WWW.X.COM/A.HTML", true, SERVICE_HTTP, "WWW.X.COM", "/A.HTML", 80},
    {"user_dropped_port_kept", "http://user:pw@h:8080", true, SERVICE_HTTP, "h:8080", "/", 8080},
    {"query_after_host", "http://h?q=1", true, SERVICE_HTTP, "h", "/?q=1", 80},
    {"fragment_after_host", "http://h#top", true, SERVICE_HTTP, "h", "/#top", 80},
    {"ipv6_with_port", "http://[::1]:81/x", true, SERVICE_HTTP, "[::1]:81", "/x", 81},
    {"ipv6_default_port", "http://[::1]/x", true, SERVICE_HTTP, "[::1]", "/x", 80},
    {"https", "https://h/x", true, SERVICE_HTTPS, "h", "/x", 443},
    {"ftp", "ftp://h/f.txt", true, SERVICE_FTP, "h", "/f.txt", 21},
    {"file_empty_host", "file:///etc/x", true, SERVICE_FILE, "", "/etc/x", 0},
    {"gopher", "Gopher://h/1", true, SERVICE_GOPHER, "h", "/1", 0},
    {"mailto", "mailto:a@b.c", true, SERVICE_UNKNOWN, "", "a@b.c", 0},
    {"javascript", "javascript:void(0)", true, SERVICE_UNKNOWN, "", "void(0)", 0},
    {"last_at_wins", "http://a@b@h/x", true, SERVICE_HTTP, "h", "/x", 80},
    {"max_port", "http://h:65535/", true, SERVICE_HTTP, "h:65535", "/", 65535},
    {"scheme_chars", "a+b-c.d://h/x", true, SERVICE_UNKNOWN, "h", "/x", 0},
    {"space_in_user_ignored", "http://a b@h/x", true, SERVICE_HTTP, "h", "/x", 80},
    {"gt_in_user_ignored", "http://a>b@c@h?q", true, SERVICE_HTTP, "h", "/?q", 80},
    Rejected("no_authority_http", "http:page.html"),
    Rejected("empty_host", "http://"),
    Rejected("empty_host_with_port", "http://:80/"),
    Rejected("port_too_big", "http://h:99999/"),
    Rejected("port_65536", "http://h:65536/"),
    Rejected("port_zero", "http://h:0/"),
    Rejected("port_empty", "http://h:/"),
    Rejected("port_letters", "http://h:8o/"),
    Rejected("port_six_digits", "http://h:000080/"),
    Rejected("ipv6_unclosed", "http://[::1/x"),
    Rejected("ipv6_junk_after", "http://[::1]x/"),
    Rejected("host_space", "http://a b/"),
    Rejected("host_quote", "http://a\"b/"),
    Rejected("host_backslash", "http://a\\b/"),
    Rejected("host_space_after_user", "http://u@a b/"),
    Rejected("port_space", "http://h:8 0/"),
    Rejected("port_brace", "http://h:80}/"),
    Rejected("ipv6_space", "http://[::1 ]/"),
    Rejected("ipv6_port_pipe", "http://[::1]:8|/"),
    Rejected("host_del", "http://a\x7f"
                         "b/"),
    Rejected("relative", "page.html"),
    Rejected("root_relative", "/x"),
    Rejected("protocol_relative", "//h/x"),
    Rejected("parent", "../x"),
    Rejected("fragment", "#top"),
    Rejected("error_text", "ERROR retrieving Unvisited URL"),
    Rejected("digit_first", "1http://h/"),
    Rejected("empty", ""),
};

// The row's name becomes part of the test's name, so it must be unique and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ParseURLTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The bad port stands after a good host, so a parser that stored the server before checking the
// port would overwrite "kept".
TEST(ParseURLTest, RejectionLeavesResultUntouched) {
    CParsedURL parsed;
    parsed.strServer = "kept";
    EXPECT_FALSE(ParseURL("http://h:0/", parsed));
    EXPECT_EQ(parsed.strServer, "kept");
}

} // namespace
