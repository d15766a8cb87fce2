#include "GoToUrlDlg.h"

#include "DataExchange.h"
#include "KelvaneMessageBox.h"
#include "ParseURL.h"
#include "QtText.h"
#include "ui_GoToUrlDlg.h"

CGoToUrlDlg::CGoToUrlDlg(QWidget* pParent)
    : CKelvaneDialog(pParent), m_ui(std::make_unique<Ui::GoToUrlDlg>()) {
    m_ui->setupUi(this);
    FinishLayout();
}

CGoToUrlDlg::~CGoToUrlDlg() = default;

void CGoToUrlDlg::DoDataExchange(CDataExchange& dx) {
    dx.TextField(m_ui->editURL, m_strURL, kMaxURLChars);
    dx.CheckField(m_ui->checkRestart, m_bRestart);
}

void CGoToUrlDlg::accept() {
    // Only whether it parses counts: any scheme is let through, the crawl fetches HTTP only.
    CParsedURL parsed;
    if (!ParseURL(ToStdString(m_ui->editURL->text()), parsed)) {
        CKelvaneMessageBox::Show(
            this, QStringLiteral("Please check that URL is properly formatted (include \"http://\""));
        return;
    }
    CKelvaneDialog::accept();
}
