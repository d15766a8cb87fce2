#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "CollageLayout.h"

class QImage;

// Saves the collage as it shows: the frame's pixels as a PNG file and, if asked, an HTML page
// beside it (same base name, ".html") that shows the PNG with an image map whose regions open
// each picture's page.
class CCollageSaver {
public:
    // The page showing the picture file strPictureName (its UTF-8 name, in the same folder) at its size,
    // with one rectangle per picture whose page is a web address: its rectangle cut to the frame,
    // topmost picture first, since a browser follows the first region under the pointer. Every
    // address is HTML-escaped; its bytes that cannot stand raw in a URL are percent-encoded.
    static std::string ImageMapPage(const std::string& strPictureName, int nWidth, int nHeight,
                                    const CCollageLayout::ImageArray& images);
    // & < > " and ' as character references, for text and quoted attribute values alike.
    static std::string EscapeHTML(std::string_view text);
    // The path of the links page that goes with the picture file strPath.
    static QString LinksPagePath(const QString& strPath);
    // Writes the frame as PNG to strPath and, given the pictures, the links page beside it; each
    // file is replaced whole or not at all. False with a text for the user in strError.
    static bool Save(const QString& strPath, const QImage& frame, const CCollageLayout::ImageArray* pImages,
                     QString& strError);
};
