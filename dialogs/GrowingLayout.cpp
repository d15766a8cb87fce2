#include "GrowingLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

CGrowingLayout* CGrowingLayout::Apply(QWidget* pForm, QWidget* pGrowing) {
    return new CGrowingLayout(pForm, pGrowing);
}

CGrowingLayout::CGrowingLayout(QWidget* pForm, QWidget* pGrowing)
    : QObject(pForm), m_pForm(pForm), m_sizeDesigned(pForm->size()) {
    const QRect rectGrowing = pGrowing->geometry();
    for (QWidget* pChild : pForm->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        SPlacement placement;
        placement.pWidget = pChild;
        placement.rectDesigned = pChild->geometry();
        placement.bGrows = pChild == pGrowing;
        placement.bFollowsRight = !placement.bGrows && placement.rectDesigned.left() >= rectGrowing.right();
        placement.bFollowsBottom = !placement.bGrows && placement.rectDesigned.top() >= rectGrowing.bottom();
        m_placements.push_back(placement);
    }
    pForm->setMinimumSize(m_sizeDesigned);
    pForm->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    pForm->installEventFilter(this);
}

bool CGrowingLayout::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == m_pForm && pEvent->type() == QEvent::Resize)
        Relayout();
    return QObject::eventFilter(pWatched, pEvent);
}

void CGrowingLayout::Relayout() {
    const int nGrowX = std::max(0, m_pForm->width() - m_sizeDesigned.width());
    const int nGrowY = std::max(0, m_pForm->height() - m_sizeDesigned.height());
    for (const SPlacement& placement : m_placements) {
        if (!placement.pWidget)
            continue;
        QRect rect = placement.rectDesigned;
        if (placement.bGrows)
            rect.setSize(rect.size() + QSize(nGrowX, nGrowY));
        if (placement.bFollowsRight)
            rect.translate(nGrowX, 0);
        if (placement.bFollowsBottom)
            rect.translate(0, nGrowY);
        placement.pWidget->setGeometry(rect);
    }
}
