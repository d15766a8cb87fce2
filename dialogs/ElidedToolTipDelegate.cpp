#include "ElidedToolTipDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

CElidedToolTipDelegate::CElidedToolTipDelegate(QObject* pParent) : QStyledItemDelegate(pParent) {}

bool CElidedToolTipDelegate::IsCutShort(const QAbstractItemView* pView, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    const QRect rectShown = option.rect.intersected(pView->viewport()->rect());
    return sizeHint(option, index).width() > rectShown.width();
}

bool CElidedToolTipDelegate::helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView,
                                       const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (pEvent == nullptr || pView == nullptr || pEvent->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(pEvent, pView, option, index);
    const QString strText = index.data(Qt::DisplayRole).toString();
    if (strText.isEmpty() || !IsCutShort(pView, option, index)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(pEvent->globalPos(), strText, pView->viewport(), option.rect);
    return true;
}
