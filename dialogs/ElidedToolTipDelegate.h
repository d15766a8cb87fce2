#pragma once

#include <QStyledItemDelegate>

// Shows an item's whole text as its tooltip when the view shows it cut short: elided, or reaching
// past the visible part of the view. An item shown whole has no tooltip.
class CElidedToolTipDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CElidedToolTipDelegate(QObject* pParent = nullptr);

    bool helpEvent(QHelpEvent* pEvent, QAbstractItemView* pView, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Whether the item's text needs more room than the view shows of it.
    bool IsCutShort(const QAbstractItemView* pView, const QStyleOptionViewItem& option,
                    const QModelIndex& index) const;
};
