#include "KelvaneView.h"

#include "BlockedHosts.h"
#include "CollagePainter.h"
#include "CollageSaver.h"
#include "KelvaneMessageBox.h"
#include "PictureMenu.h"
#include "QtText.h"
#include "SaveCollageDlg.h"
#include "Trace.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QToolTip>

#include <algorithm>

std::string CKelvaneView::BlockedHostsPath() {
    return FileNameToStdString(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/Kelvane/blocked-hosts"));
}

std::unique_ptr<CPictureMenu> CKelvaneView::MakePictureMenu(std::int32_t x, std::int32_t y) {
    const CCollageImage* pImage = ImageAt(x, y);
    if (pImage == nullptr)
        return nullptr;
    return std::make_unique<CPictureMenu>(
        *pImage, [this](const std::string& strHost) { BlockServer(strHost); }, this);
}

int CKelvaneView::BlockServer(const std::string& strHost) {
    const std::string strRule = CBlockedHosts::NormalizeRule(strHost);
    if (strRule.empty())
        return 0;
    // Known to the crawler first, so that no picture of the host arrives after the sweep.
    m_crawler.BlockServer(strRule);
    if (!CBlockedHosts::AppendToFile(BlockedHostsPath(), strRule))
        Trace("Could not write the file of blocked servers.\n");
    const auto nBefore = m_images.size();
    // Each picture's destructor unlinks it from its neighbours, whose freed sides take new pictures.
    std::erase_if(m_images, [&](const std::unique_ptr<CCollageImage>& pImage) {
        return pImage != nullptr &&
               CBlockedHosts::RuleCovers(strRule, CBlockedHosts::HostOfURL(pImage->imageURL));
    });
    const auto nRemoved = static_cast<int>(nBefore - m_images.size());
    // Every paint composes the whole collage, so the freed rectangles show the background.
    if (nRemoved > 0)
        update();
    return nRemoved;
}

QImage CKelvaneView::RenderFrame() const {
    QImage frame(width(), height(), QImage::Format_RGB32);
    if (frame.isNull())
        return frame;
    QPainter painter(&frame);
    CCollagePainter::Compose(painter, ClientRect(), m_crBackground, m_images);
    return frame;
}

bool CKelvaneView::SaveCollage(const QString& strPath, bool bLinks, QString& strError) const {
    return CCollageSaver::Save(strPath, RenderFrame(), bLinks ? &m_images : nullptr, strError);
}

void CKelvaneView::OnSaveCollageAs() {
    CSaveCollageDlg dlg(window());
    // The dialog comes back as it was last accepted, for the rest of the run.
    if (!m_strSavePath.isEmpty())
        dlg.selectFile(m_strSavePath);
    dlg.SetSaveLinks(m_bSaveLinks);
    if (dlg.exec() != QDialog::Accepted)
        return;
    m_strSavePath = dlg.GetPath();
    m_bSaveLinks = dlg.GetSaveLinks();
    // The collage of this moment: it went on changing while the dialog was open.
    QString strError;
    if (!SaveCollage(dlg.GetPath(), dlg.GetSaveLinks(), strError))
        CKelvaneMessageBox::Show(window(), strError);
}

void CKelvaneView::contextMenuEvent(QContextMenuEvent* pEvent) {
    const std::unique_ptr<CPictureMenu> pMenu = MakePictureMenu(pEvent->pos().x(), pEvent->pos().y());
    if (!pMenu) {
        pEvent->ignore();
        return;
    }
    pMenu->exec(pEvent->globalPos());
}

bool CKelvaneView::event(QEvent* pEvent) {
    if (pEvent->type() != QEvent::ToolTip)
        return QWidget::event(pEvent);
    auto* pHelp = static_cast<QHelpEvent*>(pEvent);
    const CCollageImage* pImage = ImageAt(pHelp->pos().x(), pHelp->pos().y());
    if (pImage == nullptr) {
        QToolTip::hideText();
        pEvent->ignore();
        return true;
    }
    // The tip goes when the pointer leaves the picture's rectangle.
    const CRect rect = pImage->GetRect();
    const QRect rectTip(rect.left, rect.top, static_cast<int>(pImage->w), static_cast<int>(pImage->h));
    QToolTip::showText(pHelp->globalPos(), CPictureMenu::ToolTipText(*pImage), this, rectTip);
    return true;
}
