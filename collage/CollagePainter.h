#pragma once

#include <QColor>

#include "CollageLayout.h"
#include "Geometry.h"

class QPainter;

// Composes the whole collage onto one paint device: the background, then every picture in
// array order, each straight from its own pixel buffer, so a later picture covers an earlier one.
class CCollagePainter {
public:
    static void Compose(QPainter& painter, const CRect& rectClient, const QColor& crBackground,
                        const CCollageLayout::ImageArray& images);
};
