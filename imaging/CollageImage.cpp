#include "CollageImage.h"

namespace {

// x + n with the wrap-around of 32-bit integer arithmetic.
std::int32_t Add32(std::int32_t nValue, std::uint32_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nValue) + n);
}

} // namespace

CCollageImage::~CCollageImage() {
    // A neighbour's link that points to some other picture is not ours to clear.
    if (left != nullptr && left->right == this) {
        left->right = nullptr;
    }
    if (right != nullptr && right->left == this) {
        right->left = nullptr;
    }
    if (above != nullptr && above->below == this) {
        above->below = nullptr;
    }
    if (below != nullptr && below->above == this) {
        below->above = nullptr;
    }
    // The pixels go before their bytes return to the budget.
    Create(0, 0);
}

bool CCollageImage::ReserveBitmapBytes(std::uint32_t nWidth, std::uint32_t nHeight) {
    m_bitmapBytes = CBitmapBudget::ForPictures().Reserve(CBitmapBudget::BytesFor(nWidth, nHeight));
    return static_cast<bool>(m_bitmapBytes);
}

CRect CCollageImage::GetRect() const {
    return CRect{x, y, Add32(x, w), Add32(y, h)};
}

CPoint CCollageImage::GetCenter() const {
    return CPoint{Add32(x, w / 2), Add32(y, h / 2)};
}

bool CCollageImage::HitTest(std::int32_t px, std::int32_t py) const {
    return PtInRect(GetRect(), CPoint{px, py});
}
