/*
 * Saves a collage frame as a PNG and, when the pictures are passed along, an HTML page beside it
 * whose image map links each visible picture to the page it came from. Save checks the two paths,
 * writes the picture, then builds the page as a string and writes that. Both files go through
 * QSaveFile, so a failed write leaves an earlier file of that name in place.
 */
#include "CollageSaver.h"

#include "HttpRequestURL.h"
#include "QtText.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>
#include <cstdint>

namespace {

bool IsWebAddress(std::string_view url) {
    const auto startsWith = [url](std::string_view prefix) {
        return url.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(),
                          [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
    };
    return startsWith("http://") || startsWith("https://");
}

// The address is encoded as a URL first and escaped for HTML second, since the escapes belong to
// the attribute and not to the address.
std::string AddressAttribute(std::string_view url) {
    return CCollageSaver::EscapeHTML(EncodeRequestURL(url));
}

bool WriteFile(const QString& strPath, const QByteArray& data) {
    QSaveFile file(strPath);
    // Nothing replaces the target until commit; when an earlier step fails, the destructor
    // discards the temporary file.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

bool WritePNG(const QString& strPath, const QImage& frame) {
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The format is named outright, so the file is a PNG whatever its extension.
    QImageWriter writer(&file, "png");
    return writer.write(frame) && file.commit();
}

} // namespace

// Both kinds of quote are replaced, so the result fits in an attribute as well as in text. One
// pass over the input keeps the added ampersands from being escaped again: "a&b" becomes
// "a&amp;b".
std::string CCollageSaver::EscapeHTML(std::string_view text) {
    std::string strEscaped;
    strEscaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            strEscaped += "&amp;";
            break;
        case '<':
            strEscaped += "&lt;";
            break;
        case '>':
            strEscaped += "&gt;";
            break;
        case '"':
            strEscaped += "&quot;";
            break;
        case '\'':
            strEscaped += "&#39;";
            break;
        default:
            strEscaped += c;
            break;
        }
    }
    return strEscaped;
}

std::string CCollageSaver::ImageMapPage(const std::string& strPictureName, int nWidth, int nHeight,
                                        const CCollageLayout::ImageArray& images) {
    // The file name is a relative URL: every byte but the unreserved ones is percent-encoded.
    const std::string strSource =
        QUrl::toPercentEncoding(
            QString::fromUtf8(strPictureName.data(), static_cast<qsizetype>(strPictureName.size())))
            .toStdString();
    std::string strPage = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                          "<title>Kelvane collage</title>\n</head>\n<body>\n";
    strPage += "<img src=\"" + EscapeHTML(strSource) + "\" width=\"" + std::to_string(nWidth) +
               "\" height=\"" + std::to_string(nHeight) + "\" usemap=\"#collage\" alt=\"Kelvane collage\">\n";
    strPage += "<map name=\"collage\">\n";
    // Where areas overlap, a browser takes the first one listed, so the topmost picture, last in
    // the array, must come first.
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        const CCollageImage* pImage = it->get();
        if (pImage == nullptr || !IsWebAddress(pImage->pageURL))
            continue;
        // Areas are cut to the frame, whose origin is 0,0: a picture at x = -20 and 100 wide
        // covers 0 to 80. The sums use 64 bits so that they can't overflow.
        const std::int64_t nLeft = std::max<std::int64_t>(pImage->x, 0);
        const std::int64_t nTop = std::max<std::int64_t>(pImage->y, 0);
        const std::int64_t nRight = std::min<std::int64_t>(std::int64_t{pImage->x} + pImage->w, nWidth);
        const std::int64_t nBottom = std::min<std::int64_t>(std::int64_t{pImage->y} + pImage->h, nHeight);
        if (nLeft >= nRight || nTop >= nBottom)
            continue;
        strPage += "<area shape=\"rect\" coords=\"" + std::to_string(nLeft) + "," + std::to_string(nTop) +
                   "," + std::to_string(nRight) + "," + std::to_string(nBottom) + "\" href=\"" +
                   AddressAttribute(pImage->pageURL) + "\" alt=\"" + AddressAttribute(pImage->imageURL) +
                   "\">\n";
    }
    strPage += "</map>\n</body>\n</html>\n";
    return strPage;
}

// Only the last suffix is replaced: "trip.day1.png" gives "trip.day1.html" in the same folder.
QString CCollageSaver::LinksPagePath(const QString& strPath) {
    const QFileInfo info(strPath);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".html"));
}

bool CCollageSaver::Save(const QString& strPath, const QImage& frame,
                         const CCollageLayout::ImageArray* pImages, QString& strError) {
    const QString strPagePath = LinksPagePath(strPath);
    // A picture path that itself ends in ".html" maps to the same file. This is refused before
    // anything is written, and only when a page is wanted.
    if (pImages != nullptr &&
        QFileInfo(strPagePath).absoluteFilePath() == QFileInfo(strPath).absoluteFilePath()) {
        strError = QStringLiteral("The collage's links page would replace the picture %1.").arg(strPath);
        return false;
    }
    // The picture is written before the page, so if the page fails, the new picture stays on disk
    // although the result is false.
    if (frame.isNull() || !WritePNG(strPath, frame)) {
        strError = QStringLiteral("Could not save the collage to %1.").arg(strPath);
        return false;
    }
    if (pImages == nullptr)
        return true;
    // The bare file name is enough for the link because the page lies in the picture's folder.
    const std::string strPage =
        ImageMapPage(ToStdString(QFileInfo(strPath).fileName()), frame.width(), frame.height(), *pImages);
    if (!WriteFile(strPagePath, QByteArray::fromStdString(strPage))) {
        strError = QStringLiteral("Could not save the collage's links to %1.").arg(strPagePath);
        return false;
    }
    return true;
}
