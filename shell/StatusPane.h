#pragma once

#include <QLabel>
#include <QString>

class QResizeEvent;

// A pane of the status bar. It takes the width the bar gives it and asks for no more than
// its frame tells it: a text too long for it is elided in the middle and shown whole as the
// tooltip, so that no status text can change the size of the window. A kept start of the
// text is never elided.
class CStatusPane : public QLabel {
    Q_OBJECT

public:
    explicit CStatusPane(QWidget* pParent = nullptr);

    void SetFullText(const QString& strText, qsizetype nKeptLength = 0);
    QString FullText() const { return m_strFullText; }
    // The pane widths that show the whole text, and the kept start alone.
    int FullTextWidth() const;
    int KeptTextWidth() const;
    // The width the pane asks of the bar; it takes less when the bar has less.
    void SetWantedWidth(int nWidth);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Resized();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Elide();
    int PaneWidth(const QString& strText) const;

    QString m_strFullText;
    qsizetype m_nKeptLength = 0;
    int m_nWantedWidth = 0;
};
