#include "StatusPane.h"

#include <QResizeEvent>

#include <algorithm>

namespace {

// The room, in average characters, below which the rest of a text loses its end, not its middle.
constexpr int kMiddleElideChars = 24;

} // namespace

CStatusPane::CStatusPane(QWidget* pParent) : QLabel(pParent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CStatusPane::SetFullText(const QString& strText, qsizetype nKeptLength) {
    m_strFullText = strText;
    m_nKeptLength = std::clamp<qsizetype>(nKeptLength, 0, strText.size());
    setToolTip(strText);
    Elide();
}

int CStatusPane::PaneWidth(const QString& strText) const {
    // The frame and margins around the text, and a pixel for rounding.
    return fontMetrics().horizontalAdvance(strText) + (width() - contentsRect().width()) + 1;
}

int CStatusPane::FullTextWidth() const {
    return PaneWidth(m_strFullText);
}

int CStatusPane::KeptTextWidth() const {
    return PaneWidth(m_strFullText.left(m_nKeptLength));
}

void CStatusPane::SetWantedWidth(int nWidth) {
    if (nWidth == m_nWantedWidth)
        return;
    m_nWantedWidth = nWidth;
    updateGeometry();
}

QSize CStatusPane::sizeHint() const {
    return {m_nWantedWidth, QLabel::sizeHint().height()};
}

QSize CStatusPane::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void CStatusPane::resizeEvent(QResizeEvent* pEvent) {
    QLabel::resizeEvent(pEvent);
    Elide();
    emit Resized();
}

void CStatusPane::Elide() {
    // The label shows only what fits; the whole text stays in m_strFullText.
    const QFontMetrics metrics = fontMetrics();
    const int nWidth = contentsRect().width();
    if (metrics.horizontalAdvance(m_strFullText) <= nWidth) {
        setText(m_strFullText);
        return;
    }
    const QString strKept = m_strFullText.left(m_nKeptLength);
    const int nRest = std::max(0, nWidth - metrics.horizontalAdvance(strKept));
    // A few letters from each end of the rest say nothing; its start at least says what it is.
    const Qt::TextElideMode mode =
        nRest >= kMiddleElideChars * metrics.averageCharWidth() ? Qt::ElideMiddle : Qt::ElideRight;
    setText(strKept + metrics.elidedText(m_strFullText.mid(m_nKeptLength), mode, nRest));
}
