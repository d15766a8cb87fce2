#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "CollageImage.h"
#include "Geometry.h"

class CCrawlSession;

// The collage's layout over the picture array, free of any window: array order is drawing
// order (the last on top). Random choices come from the calling thread's Rand().
class CCollageLayout {
public:
    using ImageArray = std::vector<std::unique_ptr<CCollageImage>>;
    // Starts the image loading thread on the crawler; the thread records itself in g_pImageThread.
    using ImageThreadStarter = std::function<void(CCrawlSession*)>;

    // One tick: places the finished picture waiting in g_pFinishedImage, if any, or else removes a
    // random picture when a load was refused for the pictures' memory budget; then starts the next
    // load when the workers may run, no load is under way and pictures are known. With
    // bSkipOnScreen, an index whose address is on screen already is drawn again, up to five draws
    // in all; when every draw is on screen, no load starts this tick.
    static void AdvanceCollage(ImageArray& images, int nImages, const CRect& rectClient,
                               CCrawlSession& crawler, const ImageThreadStarter& startImageThread,
                               bool bSkipOnScreen = false);

    // Draws a tick may make under bSkipOnScreen.
    static constexpr int kMaxIndexDraws = 5;

    // Makes room for the new picture (all pictures go when there are more than nImages, one random
    // picture when there are exactly nImages), places it and puts it on top.
    static void AddImage(ImageArray& images, std::unique_ptr<CCollageImage> pNew, int nImages,
                         const CRect& rectClient);

    // Lays the new picture, which must not be in the array, against the oldest picture with a free
    // side, or centres it when the array is empty; a picture that would not show at all goes to the
    // centre or a corner.
    static void PlaceImage(const ImageArray& images, CCollageImage& newImage, const CRect& rectClient);

    // The topmost picture containing the point, or null.
    static CCollageImage* ImageAt(const ImageArray& images, std::int32_t x, std::int32_t y);
};
