/*
 * Builds the menu and the tooltip for one picture. Entries that lack the address they need stay
 * visible but disabled, and blocking is handed to the caller's callback, so the menu itself never
 * touches the collage or the crawler.
 */
#include "PictureMenu.h"

#include "BlockedHosts.h"
#include "CollageImage.h"
#include "OpenURL.h"
#include "QtText.h"

#include <QClipboard>
#include <QGuiApplication>

CPictureMenu::CPictureMenu(const CCollageImage& image, BlockServer fnBlockServer, QWidget* pParent)
    : QMenu(pParent), m_strImageURL(image.imageURL), m_strPageURL(image.pageURL),
      m_strHost(CBlockedHosts::HostOfURL(image.imageURL)), m_fnBlockServer(std::move(fnBlockServer)) {
    const bool bHasPage = !m_strPageURL.empty();
    const bool bHasPicture = !m_strImageURL.empty();
    addAction(QStringLiteral("Open Page"), this, [this] { OpenURL(m_strPageURL); })->setEnabled(bHasPage);
    addAction(QStringLiteral("Open Picture"), this, [this] {
        OpenURL(m_strImageURL);
    })->setEnabled(bHasPicture);
    addSeparator();
    addAction(QStringLiteral("Copy Page Address"), this, [this] {
        CopyToClipboard(m_strPageURL);
    })->setEnabled(bHasPage);
    addAction(QStringLiteral("Copy Picture Address"), this, [this] {
        CopyToClipboard(m_strImageURL);
    })->setEnabled(bHasPicture);
    addSeparator();
    addAction(QStringLiteral("Block This Server"), this, [this] {
        // Calling an empty std::function would throw, so a menu made without a callback ignores
        // the click.
        if (m_fnBlockServer)
            m_fnBlockServer(m_strHost);
    })->setEnabled(!m_strHost.empty());
}

QString CPictureMenu::ToolTipText(const CCollageImage& image) {
    // Joined, not formatted: an address may hold "%1" of its own.
    return QStringLiteral("Picture: ") + ToQString(image.imageURL) + QStringLiteral("\nPage: ") +
           ToQString(image.pageURL) + QLatin1Char('\n') + QString::number(image.w) + QStringLiteral(" x ") +
           QString::number(image.h);
}

void CPictureMenu::CopyToClipboard(const std::string& strText) {
    if (QClipboard* pClipboard = QGuiApplication::clipboard())
        pClipboard->setText(ToQString(strText));
}
