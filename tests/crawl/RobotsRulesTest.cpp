/*
 * Checks the parsing of robots.txt text into rules and the verdict those rules give for a target.
 * Most cases are table rows of text, target and expected answer that pass through one
 * parameterised test: the first table follows RFC 9309, the second covers line ends, grouping,
 * ties and odd input. Two further tests build texts larger than MAX_READ_BYTES, to show that what
 * lies past the bound has no effect and that costly wildcard patterns still finish.
 */
#include "RobotsRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CMatchRow {
    const char* szName;
    std::string strRobots;
    // A path with optional query or fragment, not a whole URL. The query takes part in matching,
    // so "/images/a.gif?x" escapes the rule "*.gif$"; a fragment is dropped first, so "/a#part" is
    // caught by "/a$".
    const char* szTarget;
    bool bAllowed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CMatchRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const CMatchRow& row, std::ostream* pOut) {
    *pOut << row.szName;
}

// The simple example of RFC 9309, section 5.1.
const std::string RFC_SIMPLE = "User-Agent: *\n"
                               "Disallow: *.gif$\n"
                               "Disallow: /example/\n"
                               "Allow: /publications/\n"
                               "\n"
                               "User-Agent: foobot\n"
                               "Disallow:/\n"
                               "Allow:/example/page.html\n"
                               "Allow:/example/allowed.gif\n"
                               "\n"
                               "User-Agent: barbot\n"
                               "User-Agent: bazbot\n"
                               "Disallow: /example/page.html\n"
                               "\n"
                               "User-Agent: quxbot\n"
                               "\n"
                               "EOF\n";

// The same file seen by each of its crawlers: our token takes the place of theirs.
std::string AsAgent(const std::string& strAgent) {
    std::string text = RFC_SIMPLE;
    // Spans the whole line including its end. The agent must occur in the text, since replace
    // throws std::out_of_range when find returns npos.
    const std::string needle = "User-Agent: " + strAgent + "\n";
    // Only this one line changes. For "bazbot" the "barbot" line above it stays, which tests that
    // a group with several agent lines applies to each of them.
    text.replace(text.find(needle), needle.size(), "User-Agent: Kelvane\n");
    return text;
}

class RobotsRulesTest : public ::testing::TestWithParam<CMatchRow> {};

// Among the matching rules of the chosen group the longest pattern decides, and a tie goes to
// Allow. For "/a/b", "Disallow: /a/" beats "Allow: /a", whichever comes first. A target that no
// rule matches is allowed. The robots text is printed on failure because the row name alone does
// not show it.
TEST_P(RobotsRulesTest, DecidesTarget) {
    const CMatchRow& row = GetParam();
    EXPECT_EQ(CRobotsRules::Parse(row.strRobots).IsAllowed(row.szTarget), row.bAllowed)
        << row.strRobots << "\ntarget " << row.szTarget;
}

std::string RowName(const ::testing::TestParamInfo<CMatchRow>& info) {
    return info.param.szName;
}

// For foobot, "/example/page.html" matches both "Disallow:/" (1 character) and the Allow rule (18
// characters), so it is allowed, while "/example/other.html" matches only the former. Escapes of
// unreserved characters are decoded on both sides, so "%62%61%7A" equals "baz", but "%2F" stays
// distinct from a slash and "/a%2Fb" is not caught by "/a/b". A '$' anchors only at the end of a
// pattern; in "/a$b" it is an ordinary character, and a literal one at the end has to be written
// "%24".
INSTANTIATE_TEST_SUITE_P(
    Rfc, RobotsRulesTest,
    ::testing::Values(
        // 5.1: the "*" group for a crawler no group names.
        CMatchRow{"StarGifDisallowed", RFC_SIMPLE, "/images/a.gif", false},
        CMatchRow{"StarGifWithQueryAllowed", RFC_SIMPLE, "/images/a.gif?x", true},
        CMatchRow{"StarExampleDisallowed", RFC_SIMPLE, "/example/x.html", false},
        CMatchRow{"StarPublicationsAllowed", RFC_SIMPLE, "/publications/a", true},
        CMatchRow{"StarOtherAllowed", RFC_SIMPLE, "/other", true},
        CMatchRow{"FoobotPageAllowed", AsAgent("foobot"), "/example/page.html", true},
        CMatchRow{"FoobotGifAllowed", AsAgent("foobot"), "/example/allowed.gif", true},
        CMatchRow{"FoobotOtherDisallowed", AsAgent("foobot"), "/example/other.html", false},
        CMatchRow{"FoobotRootDisallowed", AsAgent("foobot"), "/", false},
        CMatchRow{"BarbotPageDisallowed", AsAgent("barbot"), "/example/page.html", false},
        CMatchRow{"BarbotOtherAllowed", AsAgent("barbot"), "/example/other.html", true},
        CMatchRow{"BazbotSharesTheGroup", AsAgent("bazbot"), "/example/page.html", false},
        CMatchRow{"QuxbotEmptyGroupAllowsAll", AsAgent("quxbot"), "/example/a.gif", true},
        // 5.2: the longest match.
        CMatchRow{"LongestMatchAllow",
                  "User-Agent: kelvane\nAllow: /example/page/\n"
                  "Disallow: /example/page/disallowed.gif\n",
                  "/example/page/", true},
        CMatchRow{"LongestMatchDisallow",
                  "User-Agent: kelvane\nAllow: /example/page/\n"
                  "Disallow: /example/page/disallowed.gif\n",
                  "/example/page/disallowed.gif", false},
        // 2.2.2: percent-encoding, both sides normalised before they are compared.
        CMatchRow{"QueryMatched", "User-agent: *\nDisallow: /foo/bar?baz=quz\n", "/foo/bar?baz=quz", false},
        CMatchRow{"EncodedReservedKept", "User-agent: *\nDisallow: /foo/bar?baz=https%3A%2F%2Ffoo.bar\n",
                  "/foo/bar?baz=https%3a%2f%2ffoo.bar", false},
        CMatchRow{"RawUtf8RuleMatchesEncoded", "User-agent: *\nDisallow: /foo/bar/\xE3\x83\x84\n",
                  "/foo/bar/%E3%83%84", false},
        CMatchRow{"EncodedRuleMatchesRawUtf8", "User-agent: *\nDisallow: /foo/bar/%E3%83%84\n",
                  "/foo/bar/\xE3\x83\x84", false},
        CMatchRow{"UnreservedEscapesDecoded", "User-agent: *\nDisallow: /foo/bar/baz\n", "/foo/bar/%62%61%7A",
                  false},
        CMatchRow{"UnreservedEscapesInRuleDecoded", "User-agent: *\nDisallow: /foo/bar/%62%61%7a\n",
                  "/foo/bar/baz", false},
        CMatchRow{"EncodedSlashIsNotSlash", "User-agent: *\nDisallow: /a/b\n", "/a%2Fb", true},
        // 2.2.3: special characters.
        CMatchRow{"LiteralStarNeedsEscape", "User-agent: *\nDisallow: /path/file-with-a-%2A.html\n",
                  "/path/file-with-a-*.html", false},
        CMatchRow{"StarInRuleIsWildcard", "User-agent: *\nDisallow: /path/file-with-a-*.html\n",
                  "/path/file-with-a-b.html", false},
        CMatchRow{"LiteralDollarNeedsEscape", "User-agent: *\nDisallow: /path/foo-%24\n", "/path/foo-$",
                  false},
        CMatchRow{"DollarAnchorsEnd", "User-agent: *\nDisallow: /this/path/exactly$\n", "/this/path/exactly",
                  false},
        CMatchRow{"DollarAnchorRejectsLonger", "User-agent: *\nDisallow: /this/path/exactly$\n",
                  "/this/path/exactly/more", true},
        CMatchRow{"StarWithoutAnchorMatchesAPrefix", "User-agent: *\nDisallow: /this/*/exactly\n",
                  "/this/a/b/exactly/more", false},
        CMatchRow{"StarNeedsTheRest", "User-agent: *\nDisallow: /this/*/exactly\n", "/this/a/exact", true},
        CMatchRow{"WildcardThenAnchor", "User-agent: *\nDisallow: /this/*/exactly$\n", "/this/a/b/exactly",
                  false},
        CMatchRow{"DollarMidPatternIsLiteral", "User-agent: *\nDisallow: /a$b\n", "/a$b", false},
        CMatchRow{"CommentEndsRule", "User-agent: *\nDisallow: /a # /b\n", "/b", true},
        CMatchRow{"CommentLinesInsideAGroup", "User-agent: *\n# comment on its own line\nDisallow: /a\n",
                  "/a", false},
        CMatchRow{"CommentedRule", "User-agent: *\nDisallow: /a # x\n", "/a/x", false}),
    RowName);

// A group naming our token replaces the "*" group instead of adding to it, so "/a" stays open
// although "*" closes everything. Groups with the same agent are merged even when another group
// stands between them. The token is compared without case and without a version after a slash, but
// a longer name is a different agent. A Sitemap line between two agent lines does not split them.
// A '%' without two hex digits counts as a literal percent sign, so the rule "/a%zz" catches
// "/a%25zz".
INSTANTIATE_TEST_SUITE_P(
    Edge, RobotsRulesTest,
    ::testing::Values(
        CMatchRow{"EmptyFile", "", "/a", true}, CMatchRow{"OnlyComments", "# nothing\n#\n", "/a", true},
        CMatchRow{"Bom", "\xEF\xBB\xBFUser-agent: *\nDisallow: /a\n", "/a", false},
        CMatchRow{"Crlf", "User-agent: *\r\nDisallow: /a\r\nAllow: /a/b\r\n", "/a/c", false},
        CMatchRow{"CrlfAllow", "User-agent: *\r\nDisallow: /a\r\nAllow: /a/b\r\n", "/a/b", true},
        CMatchRow{"BareCr", "User-agent: *\rDisallow: /a\r", "/a", false},
        CMatchRow{"NoGroup", "Disallow: /\n", "/a", true},
        CMatchRow{"RuleBeforeGroupIgnored", "Disallow: /a\nUser-agent: *\nDisallow: /b\n", "/a", true},
        CMatchRow{"KeysIgnoreCase", "USER-AGENT: *\nDISALLOW: /a\n", "/a", false},
        CMatchRow{"SpacesAroundColon", "User-agent :  *\nDisallow :\t/a \n", "/a", false},
        CMatchRow{"EmptyDisallowAllowsAll", "User-agent: *\nDisallow:\n", "/a", true},
        CMatchRow{"TieGoesToAllow", "User-agent: *\nDisallow: /a\nAllow: /a\n", "/a", true},
        CMatchRow{"TieGoesToAllowWhateverOrder", "User-agent: *\nAllow: /a\nDisallow: /a\n", "/a", true},
        CMatchRow{"LongerDisallowBeatsAllow", "User-agent: *\nAllow: /a\nDisallow: /a/\n", "/a/b", false},
        CMatchRow{"OurGroupBeatsStar", "User-agent: *\nDisallow: /\n\nUser-agent: kelvane\nDisallow: /x\n",
                  "/a", true},
        CMatchRow{"TokenIgnoresCaseAndVersion", "User-agent: KELVANE/2.1\nDisallow: /a\n", "/a", false},
        CMatchRow{"LongerTokenIsAnother", "User-agent: kelvanebot\nDisallow: /a\n", "/a", true},
        CMatchRow{"GroupsForUsMerged",
                  "User-agent: kelvane\nDisallow: /a\nUser-agent: other\nDisallow: /b\n"
                  "User-agent: kelvane\nDisallow: /c\n",
                  "/c", false},
        CMatchRow{"StarGroupsMerged", "User-agent: *\nDisallow: /a\n\nUser-agent: *\nDisallow: /b\n", "/b",
                  false},
        CMatchRow{"OtherGroupNotMerged",
                  "User-agent: kelvane\nDisallow: /a\nUser-agent: other\nDisallow: /b\n", "/b", true},
        CMatchRow{"SitemapDoesNotEndAgentLines",
                  "User-agent: other\nSitemap: https://x/s.xml\n"
                  "User-agent: kelvane\nDisallow: /a\n",
                  "/a", false},
        CMatchRow{"RobotsTxtAlwaysAllowed", "User-agent: *\nDisallow: /\n", "/robots.txt", true},
        CMatchRow{"RobotsTxtWithQueryAllowed", "User-agent: *\nDisallow: /\n", "/robots.txt?x=1", true},
        CMatchRow{"FragmentIgnored", "User-agent: *\nDisallow: /a$\n", "/a#part", false},
        CMatchRow{"WildcardRuns", "User-agent: *\nDisallow: /a***b\n", "/a/x/b", false},
        CMatchRow{"MalformedEscapeMatchesItself", "User-agent: *\nDisallow: /a%zz\n", "/a%25zz", false},
        CMatchRow{"HexCaseIgnored", "User-agent: *\nDisallow: /a%c3%a9\n", "/a%C3%A9", false}),
    RowName);

TEST(RobotsRulesLimitTest, RuleAfterTheReadBoundIsIgnored) {
    std::string text = "User-agent: *\nDisallow: /early\n";
    const std::string strFiller = "# " + std::string(78, 'x') + "\n";
    // Stops while the text is still below the bound, with at most one filler line, 81 bytes, of
    // room left.
    while (text.size() + strFiller.size() < CRobotsRules::MAX_READ_BYTES)
        text += strFiller;
    // A rule that straddles the bound would be a shorter, wider one ("/la") if it were cut.
    const std::size_t nRuleStart = CRobotsRules::MAX_READ_BYTES - std::string("Disallow: /la").size();
    // Pads with a comment so that the next rule starts exactly at nRuleStart. The subtraction is
    // unsigned: at least 15 bytes must remain below the bound here, 13 for the start of the rule
    // and 2 for '#' and the line end. Keep that true when changing the filler or the opening
    // lines.
    text += "#" + std::string(nRuleStart - text.size() - 2, ' ') + "\n";
    // Starts 13 bytes before the bound, so the last byte inside it is the 'a' of "/la".
    text += "Disallow: /late-and-cut\n";
    ASSERT_GT(text.size(), CRobotsRules::MAX_READ_BYTES);
    text += "Disallow: /later\n";
    const CRobotsRules rules = CRobotsRules::Parse(text);
    EXPECT_FALSE(rules.IsAllowed("/early"));
    // Had the cut line been kept as "/la", it would close both this target and "/later".
    EXPECT_TRUE(rules.IsAllowed("/late"));
    EXPECT_TRUE(rules.IsAllowed("/later"));
    // Only the "/early" rule remains: the straddling line is dropped whole and the one after it
    // lies past the bound.
    EXPECT_EQ(rules.GetRuleCount(), 1U);
}

TEST(RobotsRulesLimitTest, HostileEightMegabyteFile) {
    // Wildcard-heavy rules and one endless line: only the bounded part is read, and matching
    // long targets against every rule still finishes.
    std::string text = "User-agent: *\nAllow: /ok\n";
    // Each star can stretch over any number of characters, so a matcher that tried every split
    // would take impractically long on a target of 2000 'a's. The pattern needs six 'a's and then
    // a final 'b'.
    const std::string strRule = "Disallow: /" + std::string(40, '*') + "a*a*a*a*a*a*b$\n";
    while (text.size() < std::size_t{4} << 20)
        text += strRule;
    text += "Disallow: /";
    // Fills up to 8 MiB with stars and no line end. The text is only slightly over 4 MiB at this
    // point, so the unsigned difference cannot wrap.
    text.append((std::size_t{8} << 20) - text.size(), '*');
    const CRobotsRules rules = CRobotsRules::Parse(text);
    // A rule line is 66 bytes, so about MAX_READ_BYTES / 66 of them fit below the bound. The 2
    // makes room for the Allow rule and for the strict comparison.
    EXPECT_LT(rules.GetRuleCount(), CRobotsRules::MAX_READ_BYTES / strRule.size() + 2);
    // The costly case: the match can fail only at the missing 'b', after the stars have had every
    // chance to stretch. The next target ends in 'b' and is caught.
    EXPECT_TRUE(rules.IsAllowed("/" + std::string(2000, 'a')));
    EXPECT_FALSE(rules.IsAllowed("/" + std::string(2000, 'a') + "b"));
    EXPECT_TRUE(rules.IsAllowed("/ok"));
}

} // namespace
