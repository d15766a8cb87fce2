#include "CurrentImagesDlg.h"

#include "OpenURL.h"
#include "QtText.h"
#include "ui_CurrentImagesDlg.h"

#include <QEvent>
#include <QMouseEvent>

namespace {

// Each item keeps the URL's own bytes beside the text it shows.
constexpr int kURLRole = Qt::UserRole;

} // namespace

CCurrentImagesDlg::CCurrentImagesDlg(QWidget* pParent)
    : CKelvaneDialog(pParent), m_ui(std::make_unique<Ui::CurrentImagesDlg>()) {
    m_ui->setupUi(this);
    FinishLayout();
    MakeResizable(m_ui->listImages);
    connect(m_ui->radioCurrent, &QRadioButton::clicked, this, &CCurrentImagesDlg::OnCurrent);
    m_ui->listImages->viewport()->installEventFilter(this);
}

CCurrentImagesDlg::~CCurrentImagesDlg() = default;

void CCurrentImagesDlg::OnInitDialog() {
    CKelvaneDialog::OnInitDialog();
    OnCurrent();
}

void CCurrentImagesDlg::OnCurrent() {
    setWindowTitle(QStringLiteral("Current Images..."));
    m_ui->radioCurrent->setChecked(true);
    FillImageList();
}

void CCurrentImagesDlg::FillImageList() {
    if (!m_fnImageURLs)
        return;
    m_ui->listImages->clear();
    for (const std::string& strURL : m_fnImageURLs()) {
        auto* pItem = new QListWidgetItem(ToQString(strURL), m_ui->listImages);
        pItem->setData(kURLRole, QByteArray::fromStdString(strURL));
    }
}

void CCurrentImagesDlg::OnDblclkImageList() {
    const QList<QListWidgetItem*> selected = m_ui->listImages->selectedItems();
    if (selected.isEmpty())
        return;
    const std::string strURL = selected.first()->data(kURLRole).toByteArray().toStdString();
    if (!strURL.empty())
        OpenURL(strURL);
}

bool CCurrentImagesDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // Only the left button's double-click opens, as in the view; the list's own handling of
    // the double-click goes on afterwards.
    if (pWatched == m_ui->listImages->viewport() && pEvent->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
        OnDblclkImageList();
    return CKelvaneDialog::eventFilter(pWatched, pEvent);
}
