#include "AboutDlg.h"

#include "BuildSettings.h"
#include "DialogUnits.h"
#include "OpenURL.h"
#include "ui_AboutDlg.h"

#include <QEvent>
#include <QIcon>
#include <QMouseEvent>

namespace {

// A press, double-click or release of the left mouse button.
bool IsLeftButtonEvent(const QEvent& event) {
    const QEvent::Type nType = event.type();
    return (nType == QEvent::MouseButtonPress || nType == QEvent::MouseButtonDblClick ||
            nType == QEvent::MouseButtonRelease) &&
           static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : CKelvaneDialog(pParent), m_ui(std::make_unique<Ui::AboutDlg>()) {
    m_ui->setupUi(this);
    m_ui->labelVersion->setText(m_ui->labelVersion->text().arg(QStringLiteral(KELVANE_VERSION_TEXT)));
    m_ui->labelMode->setText(m_ui->labelMode->text().arg(QStringLiteral(KELVANE_DEFAULT_MODE_TEXT)));
    m_ui->labelContact->setText(QStringLiteral("%1 (%2)").arg(QStringLiteral(KELVANE_CONTACT_NAME),
                                                              QStringLiteral(KELVANE_CONTACT_ADDRESS)));
    FinishLayout();

    // The contact is a setting of the build and may be longer than the line the layout
    // gives it: the line then reaches to the right margin, and the box widens if need be.
    const CDialogUnits units(font());
    QLabel* pContact = m_ui->labelContact;
    const int nNeeded = pContact->fontMetrics().horizontalAdvance(pContact->text()) + 2;
    if (nNeeded > pContact->width()) {
        const int nRight = width() - units.ToPixelsX(7);
        pContact->resize(std::max(nNeeded, nRight - pContact->x()), pContact->height());
        if (pContact->geometry().right() >= nRight)
            setFixedWidth(pContact->geometry().right() + 1 + units.ToPixelsX(7));
    }

    // Without the program's icon in the build the place stays empty.
    const QIcon icon(QStringLiteral(":/icons/kelvane.png"));
    if (!icon.isNull()) {
        // An icon shows at its own size, 32 pixels, as a static icon control does.
        m_ui->labelIcon->resize(32, 32);
        m_ui->labelIcon->setPixmap(icon.pixmap(32, 32));
    }

    pContact->setCursor(Qt::PointingHandCursor);
    pContact->installEventFilter(this);
    OnCtlColor();
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::OnCtlColor() {
    // Every static text that names the contact is drawn in blue; the others keep the
    // platform's colours.
    const QString strName = QStringLiteral(KELVANE_CONTACT_NAME);
    for (QLabel* pLabel : findChildren<QLabel*>()) {
        if (!pLabel->text().contains(strName, Qt::CaseSensitive))
            continue;
        QPalette palette = pLabel->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        pLabel->setPalette(palette);
    }
}

void CAboutDlg::OnContactClicked() {
    OpenURL(std::string("mailto:") + KELVANE_CONTACT_ADDRESS);
}

bool CAboutDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == m_ui->labelContact && IsLeftButtonEvent(*pEvent)) {
        switch (pEvent->type()) {
        case QEvent::MouseButtonPress:
            m_bSecondClick = false;
            break;
        case QEvent::MouseButtonDblClick:
            m_bSecondClick = true;
            break;
        default: {
            // The second click of a double-click is not a new click: its release opens nothing.
            const QPoint point = static_cast<QMouseEvent*>(pEvent)->position().toPoint();
            if (!m_bSecondClick && m_ui->labelContact->rect().contains(point))
                OnContactClicked();
            m_bSecondClick = false;
            break;
        }
        }
    }
    return CKelvaneDialog::eventFilter(pWatched, pEvent);
}
