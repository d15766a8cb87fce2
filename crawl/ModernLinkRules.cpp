/*
 * Sorts resolved addresses by the ending of their last path segment, compared with two fixed
 * lists.
 */
#include "ModernLinkRules.h"

#include <algorithm>

namespace {

// Endings must be in lower case, as only the address's letters are lowered in the comparison.
constexpr std::string_view kNotPageEndings[] = {
    ".gif", ".jpg", ".jpeg", ".png", ".webp", ".avif", ".svg",  ".ico", ".bmp", ".tif",  ".tiff", ".mp3",
    ".mp4", ".m4a", ".m4v",  ".mov", ".mpg",  ".mpeg", ".webm", ".ogg", ".ogv", ".wav",  ".avi",  ".ram",
    ".pdf", ".zip", ".gz",   ".tgz", ".exe",  ".dmg",  ".iso",  ".css", ".js",  ".json", ".xml",  ".rss",
};

// Each of these also stands in the list above; the page parser asks for a picture only once an
// address is no page.
constexpr std::string_view kPictureEndings[] = {".gif", ".jpg", ".jpeg", ".png", ".webp"};

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The last segment of the path of an absolute address with an authority, without its query.
std::string_view LastSegment(std::string_view url) {
    const std::size_t nAuthority = url.find("//");
    if (nAuthority == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(nAuthority + 2);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t nPath = rest.find('/');
    // A bare host has no segment, so the ending of a host name never counts as a file's.
    if (nPath == std::string_view::npos)
        return {};
    return rest.substr(rest.rfind('/') + 1);
}

template <std::size_t N> bool EndsInOneOf(std::string_view segment, const std::string_view (&endings)[N]) {
    return std::any_of(std::begin(endings), std::end(endings), [segment](std::string_view ending) {
        return segment.size() >= ending.size() &&
               std::equal(ending.begin(), ending.end(),
                          segment.end() - static_cast<std::ptrdiff_t>(ending.size()),
                          [](char a, char b) { return a == LowerAscii(b); });
    });
}

} // namespace

bool IsModernPageLink(std::string_view resolvedURL) {
    return !EndsInOneOf(LastSegment(resolvedURL), kNotPageEndings);
}

bool IsModernPictureLink(std::string_view resolvedURL) {
    return EndsInOneOf(LastSegment(resolvedURL), kPictureEndings);
}
