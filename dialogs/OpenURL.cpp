#include "OpenURL.h"

#include "HttpRequestURL.h"

#include <QDesktopServices>
#include <QUrl>

void OpenURL(const std::string& strURL) {
    // The same encoding as on the request line: what Qt would encode itself in a web address
    // comes out the same, and every byte of the page's own code page reaches the browser.
    const std::string strEncoded = EncodeRequestURL(strURL);
    const QUrl url(QString::fromLatin1(strEncoded.data(), static_cast<qsizetype>(strEncoded.size())),
                   QUrl::TolerantMode);
    // Only web and mail addresses leave the program: the desktop would take a relative text
    // (a host name from a crawled page, say) for a local file, and other schemes can run things.
    const QString strScheme = url.scheme().toLower();
    if (!url.isValid() || (strScheme != "http" && strScheme != "https" && strScheme != "mailto"))
        return;
    QDesktopServices::openUrl(url);
}
