#pragma once

#include <QLabel>
#include <QString>

class QResizeEvent;

// The status bar's pane. It takes the width the bar gives it and never asks for more: a
// text too long for it is elided in the middle and shown whole as the tooltip, so that no
// status text can change the size of the window.
class CStatusPane : public QLabel {
    Q_OBJECT

public:
    explicit CStatusPane(QWidget* pParent = nullptr);

    void SetFullText(const QString& strText);
    QString FullText() const { return m_strFullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Elide();

    QString m_strFullText;
};
