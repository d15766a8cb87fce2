#include "ShutdownNoticeDlg.h"

#include "ui_ShutdownNoticeDlg.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QThread>
#include <QWindow>

CShutdownNoticeDlg::CShutdownNoticeDlg(QWidget* pParent)
    : CKelvaneDialog(pParent), m_ui(std::make_unique<Ui::ShutdownNoticeDlg>()) {
    m_ui->setupUi(this);
    FinishLayout();
    // A pop-up with a frame of its own and no caption; it never takes the focus.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    setWindowTitle(QString());
    setFocusPolicy(Qt::NoFocus);
}

CShutdownNoticeDlg::~CShutdownNoticeDlg() = default;

void CShutdownNoticeDlg::ShowAndPaint() {
    if (const QScreen* pScreen = screen())
        move(pScreen->geometry().center() - rect().center());
    show();
    // The window system must have mapped the window before a paint reaches the screen.
    const QEventLoop::ProcessEventsFlags flags =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;
    QElapsedTimer elapsed;
    elapsed.start();
    while ((windowHandle() == nullptr || !windowHandle()->isExposed()) && elapsed.elapsed() < 1000) {
        QCoreApplication::processEvents(flags);
        if (windowHandle() == nullptr || !windowHandle()->isExposed())
            QThread::msleep(1);
    }
    repaint();
    // Delivers the flushed picture to the window system before the caller blocks.
    QCoreApplication::processEvents(flags);
}

void CShutdownNoticeDlg::paintEvent(QPaintEvent* pEvent) {
    ++m_nPaints;
    CKelvaneDialog::paintEvent(pEvent);
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = 2;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Raised;
    option.frameShape = QFrame::Panel;
    style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
}
