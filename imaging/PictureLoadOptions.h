#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "AlphaComposite.h"

class CActivityRecord;

// How one picture is loaded. The defaults are the classic load: the decoder chosen by the
// address's ending, no scaling, no size floor, nothing asked before the request.
struct CPictureLoadOptions {
    // The decoder is chosen by the file's first bytes (GIF, JPEG, PNG, WebP); pictures under
    // kMinModernSide on a side are skipped and those larger than the client are scaled to fit it.
    bool bModern = false;
    // Transparent pixels take this colour (modern only).
    SRgbColour background;
    // Asked with the picture's address before it is requested; false means no request is made.
    // Left empty, every address may be requested.
    std::function<bool(const std::string&)> mayRequest;
    // The collage's client size in pixels; 0 on either side means no scaling.
    std::uint32_t nClientWidth = 0;
    std::uint32_t nClientHeight = 0;
    // Where a failed load tells why in a few words; nowhere when null.
    CActivityRecord* pActivity = nullptr;
};

// Spacers and tracking pixels are smaller than this on a side.
inline constexpr std::uint32_t kMinModernSide = 16;
