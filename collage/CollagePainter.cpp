/*
 * Paints one frame of the collage by filling the client rectangle and then copying the visible
 * part of each picture over it. Every picture is cut to the rectangle in its own coordinates
 * first, and the same offset then selects the matching part of its pixel buffer. Pictures are
 * neither scaled nor changed.
 */
#include "CollagePainter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>

// The painter must already be active, and it is left in source composition mode afterwards.
void CCollagePainter::Compose(QPainter& painter, const CRect& rectClient, const QColor& crBackground,
                              const CCollageLayout::ImageArray& images) {
    const QRect rectFrame(rectClient.left, rectClient.top, static_cast<int>(rectClient.Width()),
                          static_cast<int>(rectClient.Height()));
    if (rectFrame.isEmpty()) {
        return;
    }
    // Pictures are opaque: copying them is the same as blending them, and faster.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rectFrame, crBackground);
    for (const auto& pImage : images) {
        if (pImage == nullptr || !pImage->HasBitmap()) {
            continue;
        }
        // Clip here, in 64 bits, so that no coordinate far off screen reaches the painter.
        const std::int64_t nWidth = std::min(pImage->w, pImage->Width());
        const std::int64_t nHeight = std::min(pImage->h, pImage->Height());
        const std::int64_t nLeft = std::max<std::int64_t>(pImage->x, rectClient.left);
        const std::int64_t nTop = std::max<std::int64_t>(pImage->y, rectClient.top);
        const std::int64_t nRight =
            std::min<std::int64_t>(std::int64_t{pImage->x} + nWidth, rectClient.right);
        const std::int64_t nBottom =
            std::min<std::int64_t>(std::int64_t{pImage->y} + nHeight, rectClient.bottom);
        // Drops pictures wholly outside the rectangle as well as those without area.
        if (nLeft >= nRight || nTop >= nBottom) {
            continue;
        }
        // A read-only view of the picture's own buffer: no copy.
        const QImage source(reinterpret_cast<const uchar*>(pImage->Bits()), static_cast<int>(pImage->Width()),
                            static_cast<int>(pImage->Height()),
                            static_cast<qsizetype>(pImage->BytesPerLine()), QImage::Format_RGB32);
        // With the rectangle starting at 0, a picture at x = -50 and 200 wide is drawn at 0 from
        // source column 50, 150 columns wide.
        painter.drawImage(QPoint(static_cast<int>(nLeft), static_cast<int>(nTop)), source,
                          QRect(static_cast<int>(nLeft - pImage->x), static_cast<int>(nTop - pImage->y),
                                static_cast<int>(nRight - nLeft), static_cast<int>(nBottom - nTop)));
    }
}
