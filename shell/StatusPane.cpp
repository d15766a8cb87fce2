#include "StatusPane.h"

#include <QResizeEvent>

CStatusPane::CStatusPane(QWidget* pParent) : QLabel(pParent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CStatusPane::SetFullText(const QString& strText) {
    m_strFullText = strText;
    setToolTip(strText);
    Elide();
}

QSize CStatusPane::sizeHint() const {
    return {0, QLabel::sizeHint().height()};
}

QSize CStatusPane::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void CStatusPane::resizeEvent(QResizeEvent* pEvent) {
    QLabel::resizeEvent(pEvent);
    Elide();
}

void CStatusPane::Elide() {
    // The label shows only what fits; the whole text stays in m_strFullText.
    setText(fontMetrics().elidedText(m_strFullText, Qt::ElideMiddle, contentsRect().width()));
}
