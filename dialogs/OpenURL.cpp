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
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(encoded), QUrl::TolerantMode));
}
