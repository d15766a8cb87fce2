#pragma once

#include "KelvaneDialog.h"

#include <memory>

namespace Ui {
class ShutdownNoticeDlg;
}

// CShutdownNoticeDlg: the caption-less notice shown while the program waits for its workers to end.
class CShutdownNoticeDlg : public CKelvaneDialog {
    Q_OBJECT

public:
    explicit CShutdownNoticeDlg(QWidget* pParent = nullptr);
    ~CShutdownNoticeDlg() override;

    // Shows the notice centred on the screen and paints it before returning, so that it is
    // on screen while the caller blocks without an event loop. Only window-system events
    // are handled meanwhile (no input, no timers), for at most about a second.
    void ShowAndPaint();

    int PaintCount() const { return m_nPaints; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    std::unique_ptr<Ui::ShutdownNoticeDlg> m_ui;
    int m_nPaints = 0;
};
