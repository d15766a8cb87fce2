#include "OpenURL.h"

#include <QDesktopServices>
#include <QUrl>

void OpenURL(const std::string& strURL) {
    QByteArray encoded;
    encoded.reserve(static_cast<qsizetype>(strURL.size()));
    static const char kHex[] = "0123456789ABCDEF";
    for (const char ch : strURL) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte <= 0x20 || byte >= 0x7F) {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        } else {
            encoded += ch;
        }
    }
    const QUrl url(QString::fromLatin1(encoded), QUrl::TolerantMode);
    // Only web and mail addresses leave the program: the desktop would take a relative text
    // (a host name from a crawled page, say) for a local file, and other schemes can run things.
    const QString strScheme = url.scheme().toLower();
    if (!url.isValid() || (strScheme != "http" && strScheme != "https" && strScheme != "mailto"))
        return;
    QDesktopServices::openUrl(url);
}
