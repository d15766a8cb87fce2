#pragma once

#include <algorithm>
#include <cstdint>

// A rectangle in client coordinates; right and bottom lie just outside it.
struct CRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    // Widths in 64 bits: the edges may lie anywhere in the 32-bit range.
    std::int64_t Width() const { return std::int64_t{right} - left; }
    std::int64_t Height() const { return std::int64_t{bottom} - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const CRect&) const = default;
};

struct CPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const CPoint&) const = default;
};

// The common part of a and b; an empty result gives false and dst all zeros. dst may be a or b.
inline bool IntersectRect(CRect& dst, const CRect& a, const CRect& b) {
    if (a.IsEmpty() || b.IsEmpty() || a.left >= b.right || b.left >= a.right || a.top >= b.bottom ||
        b.top >= a.bottom) {
        dst = CRect{};
        return false;
    }
    dst = CRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    return true;
}

// The left and top edges belong to the rectangle, the right and bottom edges do not.
inline bool PtInRect(const CRect& rect, CPoint pt) {
    return rect.left <= pt.x && pt.x < rect.right && rect.top <= pt.y && pt.y < rect.bottom;
}
