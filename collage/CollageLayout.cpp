#include "CollageLayout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "BitmapBudget.h"
#include "CrawlSession.h"
#include "ImageThread.h"
#include "Random.h"
#include "SharedGlobals.h"

namespace {

// Coordinates follow 32-bit integer arithmetic, wrapping as the picture's own rectangle does.
std::int32_t Add32(std::int32_t nValue, std::uint32_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nValue) + n);
}

std::int32_t Sub32(std::int32_t nValue, std::uint32_t n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nValue) - n);
}

// The client centre, each half truncated toward zero.
CPoint CenterPoint(const CRect& rect) {
    return CPoint{static_cast<std::int32_t>((std::int64_t{rect.left} + rect.right) / 2),
                  static_cast<std::int32_t>((std::int64_t{rect.top} + rect.bottom) / 2)};
}

void CentreOn(CCollageImage& image, CPoint center) {
    image.x = Sub32(center.x, image.w / 2);
    image.y = Sub32(center.y, image.h / 2);
}

enum class ESide { Left, Right, Above, Below };

void LayAgainst(CCollageImage& neighbour, ESide side, CCollageImage& image) {
    const CPoint center = neighbour.GetCenter();
    switch (side) {
    case ESide::Left:
        image.x = Sub32(neighbour.x, image.w);
        image.y = Sub32(center.y, image.h / 2);
        neighbour.left = &image;
        image.right = &neighbour;
        break;
    case ESide::Right:
        image.x = Add32(neighbour.x, neighbour.w);
        image.y = Sub32(center.y, image.h / 2);
        neighbour.right = &image;
        image.left = &neighbour;
        break;
    case ESide::Above:
        image.x = Sub32(center.x, image.w / 2);
        image.y = Sub32(neighbour.y, image.h);
        neighbour.above = &image;
        image.below = &neighbour;
        break;
    case ESide::Below:
        image.x = Sub32(center.x, image.w / 2);
        image.y = Add32(neighbour.y, neighbour.h);
        neighbour.below = &image;
        image.above = &neighbour;
        break;
    }
}

// Picks one of the neighbour's free sides (left, right, above, below in that order); false,
// with no draw, when all four are taken.
bool PickFreeSide(const CCollageImage& neighbour, ESide& side) {
    std::array<ESide, 4> freeSides{};
    int nFree = 0;
    if (neighbour.left == nullptr) {
        freeSides[nFree++] = ESide::Left;
    }
    if (neighbour.right == nullptr) {
        freeSides[nFree++] = ESide::Right;
    }
    if (neighbour.above == nullptr) {
        freeSides[nFree++] = ESide::Above;
    }
    if (neighbour.below == nullptr) {
        freeSides[nFree++] = ESide::Below;
    }
    if (nFree == 0) {
        return false;
    }
    side = freeSides[Rand() % nFree];
    return true;
}

bool IsOnScreen(const CCollageLayout::ImageArray& images, CCrawlSession& crawler, int nIndex) {
    std::string strImageURL;
    std::string strPageURL;
    crawler.GetImageURL(nIndex, strImageURL, strPageURL);
    return std::any_of(images.begin(), images.end(), [&](const std::unique_ptr<CCollageImage>& pImage) {
        return pImage != nullptr && pImage->imageURL == strImageURL;
    });
}

// The index of the next load: one draw, or under bSkipOnScreen up to kMaxIndexDraws until one is
// not on screen; -1 when all of them were.
int DrawIndex(const CCollageLayout::ImageArray& images, CCrawlSession& crawler, int nKnown,
              bool bSkipOnScreen) {
    int nIndex = Rand() % nKnown;
    if (!bSkipOnScreen)
        return nIndex;
    for (int nDraw = 1; IsOnScreen(images, crawler, nIndex); ++nDraw) {
        if (nDraw == CCollageLayout::kMaxIndexDraws)
            return -1;
        nIndex = Rand() % nKnown;
    }
    return nIndex;
}

} // namespace

void CCollageLayout::AdvanceCollage(ImageArray& images, int nImages, const CRect& rectClient,
                                    CCrawlSession& crawler, const ImageThreadStarter& startImageThread,
                                    bool bSkipOnScreen) {
    // Only this thread empties the slot, and the loader fills it only while it is empty.
    if (std::unique_ptr<CCollageImage> pFinished = g_pFinishedImage.Take()) {
        // A picture whose server was blocked while it loaded is dropped.
        if (!crawler.IsBlockedURL(pFinished->imageURL))
            AddImage(images, std::move(pFinished), nImages, rectClient);
    } else if (CBitmapBudget::ForPictures().TakeRoomWanted() && !images.empty()) {
        // A picture was refused because those on screen hold the memory budget: one random picture
        // makes room, or once the budget is full the collage would never change again.
        images.erase(images.begin() + Rand() % static_cast<std::int64_t>(images.size()));
    }
    if (g_bRunning.load(std::memory_order_acquire) && g_pFinishedImage.IsEmpty() &&
        g_pImageThread.load(std::memory_order_acquire) == nullptr &&
        g_pSharedDC.load(std::memory_order_acquire) != nullptr) {
        const int nKnown = crawler.GetImageCount();
        const int nIndex = nKnown > 0 ? DrawIndex(images, crawler, nKnown, bSkipOnScreen) : -1;
        if (nIndex >= 0) {
            g_nImageIndex.store(nIndex, std::memory_order_release);
            startImageThread(&crawler);
        }
    }
}

void CCollageLayout::AddImage(ImageArray& images, std::unique_ptr<CCollageImage> pNew, int nImages,
                              const CRect& rectClient) {
    const auto nCount = static_cast<std::int64_t>(images.size());
    if (nCount > 0 && nCount > nImages) {
        // The number was lowered: the collage starts over from the new picture.
        images.clear();
    } else if (nCount > 0 && nCount == nImages) {
        images.erase(images.begin() + Rand() % nCount);
    }
    PlaceImage(images, *pNew, rectClient);
    images.push_back(std::move(pNew));
}

void CCollageLayout::PlaceImage(const ImageArray& images, CCollageImage& newImage, const CRect& rectClient) {
    if (images.empty()) {
        CentreOn(newImage, CenterPoint(rectClient));
        return;
    }
    // The oldest picture with a free side takes the new one.
    for (const auto& pImage : images) {
        ESide side{};
        if (pImage != nullptr && PickFreeSide(*pImage, side)) {
            LayAgainst(*pImage, side, newImage);
            break;
        }
    }
    CRect rectVisible;
    if (IntersectRect(rectVisible, newImage.GetRect(), rectClient)) {
        return;
    }
    // Nothing of it would show: the centre or a corner, keeping the links just made.
    switch (Rand() % 5) {
    case 0:
        CentreOn(newImage, CenterPoint(rectClient));
        break;
    case 1:
        newImage.x = 0;
        newImage.y = 0;
        break;
    case 2:
        newImage.x = Sub32(rectClient.right, newImage.w);
        newImage.y = 0;
        break;
    case 3:
        newImage.x = 0;
        newImage.y = Sub32(rectClient.bottom, newImage.h);
        break;
    default:
        newImage.x = Sub32(rectClient.right, newImage.w);
        newImage.y = Sub32(rectClient.bottom, newImage.h);
        break;
    }
}

CCollageImage* CCollageLayout::ImageAt(const ImageArray& images, std::int32_t x, std::int32_t y) {
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        if (*it != nullptr && (*it)->HitTest(x, y)) {
            return it->get();
        }
    }
    return nullptr;
}
