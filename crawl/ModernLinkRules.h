#pragma once

#include <string_view>

// What a resolved link is taken for in the modern web mode. Both look at the last segment of the
// address's path, not its query, with letters compared without regard to case.

// A page: not a picture, media, archive, program or style/script/feed file by its ending.
bool IsModernPageLink(std::string_view resolvedURL);
// An anchor that points at a picture directly: .gif .jpg .jpeg .png or .webp.
bool IsModernPictureLink(std::string_view resolvedURL);
