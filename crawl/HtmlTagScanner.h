#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

// One start tag of a line: its name and its attributes in the order written, as views into the
// line (values without their quotes, character references not decoded).
struct CHtmlTag {
    std::string_view name;
    std::vector<std::pair<std::string_view, std::string_view>> attributes;

    // Letters compared without regard to case.
    bool Is(std::string_view tagName) const;
    // The first attribute of that name, as in HTML; false when the tag has none.
    bool Find(std::string_view attributeName, std::string_view& value) const;
};

// Shows every start tag of a line, in order, to visit. Values are in double quotes, single
// quotes, or unquoted up to a space or '>'; a quote still open at the end of the line ends the
// scan of that line, and a tag the line ends in is shown with the attributes read so far.
// Each byte is looked at a bounded number of times, so the work is linear in the line.
class CHtmlTagScanner {
public:
    void Scan(std::string_view line, const std::function<void(const CHtmlTag&)>& visit);

private:
    void Keep(std::string_view name, std::string_view value);

    CHtmlTag m_tag; // reused, so a long line of tags does not allocate for each
};
