/*
 * Checks how CModernLinkResolver turns a link and a base address into the absolute address to
 * visit, and how DecodeCharacterReferences handles references on its own. Both work on strings
 * alone, so tables of rows cover nearly everything. The base is given on construction and can be
 * replaced through SetBase, which resolves its argument against the present base; the last
 * resolver tests cover that call, including one it turns down.
 */
#include "ModernLinkResolver.h"
#include "CharacterReferences.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The base of the examples in RFC 3986. Relative paths start from /b/c/; "?y" keeps "d;p" and
// replaces the query, while an empty link keeps the query too.
constexpr const char* kBase = "http://a/b/c/d;p?q";
// Stands in for an empty result and cannot be mistaken for an http address. It has to be defined
// above kResolveCases, whose rows copy it while the globals are initialised from top to bottom.
const std::string kRejected = "(rejected)";

struct ResolveCase {
    const char* name;
    std::string base;
    // The link as it is written in a page, with character references, blanks and raw bytes still
    // in it.
    std::string reference;
    std::string result; // kRejected when the link is not kept
};

class ModernLinkResolverTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(ModernLinkResolverTest, ResolvesAsTheRfcSays) {
    const ResolveCase& c = GetParam();
    const CModernLinkResolver resolver(c.base);
    // value_or turns a refused link into kRejected, so one comparison covers both outcomes.
    EXPECT_EQ(resolver.Resolve(c.reference).value_or(kRejected), c.result);
}

std::string Repeated(char c, std::size_t n) {
    return std::string(n, c);
}

// The path that makes "http://a/" plus it exactly n characters long.
std::string PathForLength(std::size_t n) {
    return "/" + Repeated('x', n - std::string("http://a/").size());
}

// Some rows traced: references are decoded before the link is split, so "g&num;s" becomes "g#s"
// and loses its fragment, and "&sol;&sol;h" names a host. Dot steps are removed from the path
// only; "g?y/../x" keeps its query. Steps above the root are dropped, so "../../../g" gives "/g".
// Blanks are trimmed at the ends and escaped inside, a tab inside is dropped, and a '%' without
// two hex digits becomes "%25". The length limit applies to the resolved address: 2083 is kept,
// 2084 is not. With an ftp base even an absolute http link is refused.
const ResolveCase kResolveCases[] = {
    // RFC 3986 section 5.4.1, with the fragment dropped.
    {"rfc_other_scheme", kBase, "g:h", kRejected},
    {"rfc_g", kBase, "g", "http://a/b/c/g"},
    {"rfc_dot_g", kBase, "./g", "http://a/b/c/g"},
    {"rfc_g_slash", kBase, "g/", "http://a/b/c/g/"},
    {"rfc_absolute_path", kBase, "/g", "http://a/g"},
    {"rfc_network_path", kBase, "//g", "http://g/"},
    {"rfc_query", kBase, "?y", "http://a/b/c/d;p?y"},
    {"rfc_g_query", kBase, "g?y", "http://a/b/c/g?y"},
    {"rfc_fragment", kBase, "#s", "http://a/b/c/d;p?q"},
    {"rfc_g_fragment", kBase, "g#s", "http://a/b/c/g"},
    {"rfc_g_query_fragment", kBase, "g?y#s", "http://a/b/c/g?y"},
    {"rfc_params", kBase, ";x", "http://a/b/c/;x"},
    {"rfc_g_params", kBase, "g;x", "http://a/b/c/g;x"},
    {"rfc_g_params_query_fragment", kBase, "g;x?y#s", "http://a/b/c/g;x?y"},
    {"rfc_empty", kBase, "", "http://a/b/c/d;p?q"},
    {"rfc_dot", kBase, ".", "http://a/b/c/"},
    {"rfc_dot_slash", kBase, "./", "http://a/b/c/"},
    {"rfc_dot_dot", kBase, "..", "http://a/b/"},
    {"rfc_dot_dot_slash", kBase, "../", "http://a/b/"},
    {"rfc_dot_dot_g", kBase, "../g", "http://a/b/g"},
    {"rfc_two_up", kBase, "../..", "http://a/"},
    {"rfc_two_up_slash", kBase, "../../", "http://a/"},
    {"rfc_two_up_g", kBase, "../../g", "http://a/g"},
    // RFC 3986 section 5.4.2.
    {"rfc_three_up_g", kBase, "../../../g", "http://a/g"},
    {"rfc_four_up_g", kBase, "../../../../g", "http://a/g"},
    {"rfc_root_dot_g", kBase, "/./g", "http://a/g"},
    {"rfc_root_dot_dot_g", kBase, "/../g", "http://a/g"},
    {"rfc_g_dot", kBase, "g.", "http://a/b/c/g."},
    {"rfc_dot_name", kBase, ".g", "http://a/b/c/.g"},
    {"rfc_g_dot_dot", kBase, "g..", "http://a/b/c/g.."},
    {"rfc_dot_dot_name", kBase, "..g", "http://a/b/c/..g"},
    {"rfc_dot_then_up", kBase, "./../g", "http://a/b/g"},
    {"rfc_g_trailing_dot", kBase, "./g/.", "http://a/b/c/g/"},
    {"rfc_g_dot_h", kBase, "g/./h", "http://a/b/c/g/h"},
    {"rfc_g_up_h", kBase, "g/../h", "http://a/b/c/h"},
    {"rfc_params_dot", kBase, "g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"rfc_params_up", kBase, "g;x=1/../y", "http://a/b/c/y"},
    {"rfc_dots_in_query", kBase, "g?y/./x", "http://a/b/c/g?y/./x"},
    {"rfc_dot_dots_in_query", kBase, "g?y/../x", "http://a/b/c/g?y/../x"},
    {"rfc_dots_in_fragment", kBase, "g#s/./x", "http://a/b/c/g"},
    {"rfc_dot_dots_in_fragment", kBase, "g#s/../x", "http://a/b/c/g"},
    {"rfc_strict_scheme_only", kBase, "http:g", kRejected},
    // Forms libcurl resolves differently from the RFC.
    {"fragment_only_gives_the_page", "http://h/dir/page.html?x=1", "#top", "http://h/dir/page.html?x=1"},
    {"empty_gives_the_page", "http://h/dir/page.html", "", "http://h/dir/page.html"},
    {"base_fragment_dropped", "http://h/p.html#sec", "", "http://h/p.html"},
    {"dot_query_keeps_the_slash", "http://h/list/index.html", "./?page=2", "http://h/list/?page=2"},
    {"dot_dot_query_keeps_the_slash", kBase, "../?x", "http://a/b/?x"},
    {"two_up_query", kBase, "../../?x", "http://a/?x"},
    {"segment_query", kBase, "x/../?x", "http://a/b/c/?x"},
    {"empty_authority", kBase, "///x", kRejected},
    {"scheme_empty_authority", kBase, "http:///x", kRejected},
    {"scheme_one_slash", kBase, "http:/x", kRejected},
    {"empty_network_path", kBase, "//", kRejected},
    // Protocol-relative and absolute links.
    {"protocol_relative_https", "https://h/p", "//cdn.x/i.png", "https://cdn.x/i.png"},
    {"absolute_https", kBase, "HTTPS://H/x", "https://H/x"},
    {"absolute_with_port", kBase, "http://h:8080/x?y", "http://h:8080/x?y"},
    // Character references.
    {"ref_amp", kBase, "?a=1&amp;b=2", "http://a/b/c/d;p?a=1&b=2"},
    {"ref_amp_upper", kBase, "?a=1&AMP;b=2", "http://a/b/c/d;p?a=1&b=2"},
    {"ref_quot_lt_gt", kBase, "&quot;&lt;&gt;", "http://a/b/c/%22%3C%3E"},
    {"ref_decimal", kBase, "&#65;&#066", "http://a/b/c/AB"},
    {"ref_hex", kBase, "&#x41;&#X62;", "http://a/b/c/Ab"},
    {"ref_named_url_chars", kBase, "&sol;&sol;h&sol;x&quest;a&equals;b", "http://h/x?a=b"},
    {"ref_num_starts_fragment", kBase, "g&num;s", "http://a/b/c/g"},
    {"ref_non_ascii", kBase, "&#xE9;", "http://a/b/c/%C3%A9"},
    {"ref_null_is_replacement", kBase, "&#0;", "http://a/b/c/%EF%BF%BD"},
    {"ref_out_of_range", kBase, "&#99999999999;", "http://a/b/c/%EF%BF%BD"},
    {"ref_unknown_kept", kBase, "?a&copy;b", "http://a/b/c/d;p?a&copy;b"},
    {"ref_without_semicolon_kept", kBase, "?a&ampb", "http://a/b/c/d;p?a&ampb"},
    {"ref_bare_amp", kBase, "?a&&b&#", "http://a/b/c/d;p?a&&b&"},
    // Escaping and trimming.
    {"space_escaped", kBase, "a b.html", "http://a/b/c/a%20b.html"},
    {"ends_trimmed", kBase, " \t g \f", "http://a/b/c/g"},
    {"tab_dropped", kBase, "g\th", "http://a/b/c/gh"},
    {"non_ascii_escaped", kBase, "\xC3\xA9t\xC3\xA9", "http://a/b/c/%C3%A9t%C3%A9"},
    {"unsafe_bytes_escaped", kBase, "{|}^`\\", "http://a/b/c/%7B%7C%7D%5E%60%5C"},
    {"control_escaped", kBase, std::string("g\x01\x7Fh"), "http://a/b/c/g%01%7Fh"},
    {"stray_percent_escaped", kBase, "100%.html?p=%zz", "http://a/b/c/100%25.html?p=%25zz"},
    {"escape_kept", kBase, "a%20b%2F", "http://a/b/c/a%20b%2F"},
    {"escaped_ascii_host", kBase, "http://h%41/x", "http://hA/x"},
    {"escaped_non_ascii_host", kBase, "http://b%C3%BCcher.x/", kRejected},
    {"raw_non_ascii_host", kBase,
     "http://b\xC3\xBC"
     "cher.x/",
     kRejected},
    {"bad_byte_in_base_host", "http://a\xB5http://a/c/q", "g", kRejected},
    // Length bound.
    {"length_2083_kept", kBase, PathForLength(2083), "http://a" + PathForLength(2083)},
    {"length_2084_rejected", kBase, PathForLength(2084), kRejected},
    {"hostile_length_rejected", kBase, Repeated('x', 1 << 20), kRejected},
    // Not http.
    {"ftp", kBase, "ftp://h/x", kRejected},
    {"mailto", kBase, "mailto:a@b", kRejected},
    {"javascript", kBase, "javascript:void(0)", kRejected},
    {"data", kBase, "data:image/png;base64,AAAA", kRejected},
    {"file", kBase, "file:///etc/x", kRejected},
    {"tel", kBase, "tel:+1555", kRejected},
    // The base.
    {"no_base", "", "g", kRejected},
    {"relative_base", "/dir/", "g", kRejected},
    {"ftp_base", "ftp://h/dir/", "g", kRejected},
    {"ftp_base_absolute_link", "ftp://h/dir/", "http://x/", kRejected},
};

// Tests are named after their rows, so two rows with one name would clash.
INSTANTIATE_TEST_SUITE_P(Table, ModernLinkResolverTest, ::testing::ValuesIn(kResolveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModernLinkResolverTest, BaseHrefReplacesTheBase) {
    CModernLinkResolver resolver("http://h/dir/page.html");
    // "../other/#x" goes up from /dir/ to /other/, and its fragment is dropped before it becomes
    // the base.
    EXPECT_TRUE(resolver.SetBase("../other/#x"));
    EXPECT_EQ(resolver.GetBase(), "http://h/other/");
    EXPECT_EQ(resolver.Resolve("g").value_or(kRejected), "http://h/other/g");
    // An empty link means the base itself, which is now the replaced one and not the page's
    // address.
    EXPECT_EQ(resolver.Resolve("").value_or(kRejected), "http://h/other/");
}

TEST(ModernLinkResolverTest, UnusableBaseHrefKeepsTheBase) {
    CModernLinkResolver resolver("http://h/dir/page.html");
    // A base that is not http is turned down as a whole: the call returns false, and links still
    // resolve against the page's address.
    EXPECT_FALSE(resolver.SetBase("mailto:a@b"));
    EXPECT_EQ(resolver.GetBase(), "http://h/dir/page.html");
    EXPECT_EQ(resolver.Resolve("g").value_or(kRejected), "http://h/dir/g");
}

struct ReferenceCase {
    const char* name;
    std::string value;
    std::string decoded;
};

class CharacterReferencesTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(CharacterReferencesTest, DecodesWhatAUrlCanHold) {
    EXPECT_EQ(DecodeCharacterReferences(GetParam().value), GetParam().decoded);
}

// Names count by exact case, so "&Amp;" stays while "&amp;" is decoded. Numbers come out as UTF-8:
// "&#x1F600;" takes four bytes, and the surrogate D800 is replaced by U+FFFD, the bytes EF BF BD.
// What cannot be decoded is left as written, such as "&#;" without digits, an unknown name or a
// lone '&' at the very end.
const ReferenceCase kReferenceCases[] = {
    {"plain", "a/b?c=d", "a/b?c=d"},
    {"named", "&amp;&quot;&lt;&gt;&apos;", "&\"<>'"},
    {"nbsp", "&nbsp;", "\xC2\xA0"},
    {"case_sensitive", "&Amp;&amp;", "&Amp;&"},
    {"decimal_leading_zeros", "&#0000065;", "A"},
    {"hex_four_bytes", "&#x1F600;", "\xF0\x9F\x98\x80"},
    {"surrogate", "&#xD800;", "\xEF\xBF\xBD"},
    {"no_digits", "&#;&#x;", "&#;&#x;"},
    {"amp_at_end", "a&", "a&"},
    {"long_name_kept", "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;", "&aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;"},
};

// The prefix Table is used twice in this file; the fixture's name keeps the two sets of tests
// apart.
INSTANTIATE_TEST_SUITE_P(Table, CharacterReferencesTest, ::testing::ValuesIn(kReferenceCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
