#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

// Lets a dialog laid out in fixed places be resized: its designed size becomes its minimum, one
// control grows with it, and the controls right of that control or below it keep their distance
// from the right or bottom edge.
class CGrowingLayout : public QObject {
    Q_OBJECT

public:
    // Call once the form's layout is in pixels; the layout lives as the form's child.
    static CGrowingLayout* Apply(QWidget* pForm, QWidget* pGrowing);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CGrowingLayout(QWidget* pForm, QWidget* pGrowing);
    void Relayout();

    struct SPlacement {
        QPointer<QWidget> pWidget;
        QRect rectDesigned;
        bool bGrows = false;
        bool bFollowsRight = false;
        bool bFollowsBottom = false;
    };

    QWidget* m_pForm;
    QSize m_sizeDesigned;
    std::vector<SPlacement> m_placements;
};
