/*
 * Builds the form from its generated layout and ties editPause to m_nPause, with limits 10 and
 * 30000.
 */
#include "SetPauseDlg.h"

#include "DataExchange.h"
#include "ui_SetPauseDlg.h"

CSetPauseDlg::CSetPauseDlg(QWidget* pParent)
    : CKelvaneDialog(pParent), m_ui(std::make_unique<Ui::SetPauseDlg>()) {
    m_ui->setupUi(this);
    FinishLayout();
}

CSetPauseDlg::~CSetPauseDlg() = default;

void CSetPauseDlg::DoDataExchange(CDataExchange& dx) {
    dx.UIntField(m_ui->editPause, m_nPause, 10, 30000);
}
