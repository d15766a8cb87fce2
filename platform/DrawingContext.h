#pragma once

// The view's reference drawing surface, lent to the image loading thread. Pictures are built
// compatible with it: 32-bit pixels, 0xffRRGGBB, one row after another. The loader refuses
// to build a picture without one, which is how a view that has not painted yet holds loads back.
class CDrawingContext {
public:
    CDrawingContext() = default;
    CDrawingContext(const CDrawingContext&) = delete;
    CDrawingContext& operator=(const CDrawingContext&) = delete;
    virtual ~CDrawingContext() = default;

    static constexpr int kBitsPerPixel = 32;
};
