/*
 * Builds the form from its generated layout and ties the number field to m_nImages, passing 1 to
 * 100 as its limits.
 */
#include "SetNumberImagesDlg.h"

#include "DataExchange.h"
#include "ui_SetNumberImagesDlg.h"

CSetNumberImagesDlg::CSetNumberImagesDlg(QWidget* pParent)
    : CKelvaneDialog(pParent), m_ui(std::make_unique<Ui::SetNumberImagesDlg>()) {
    m_ui->setupUi(this);
    FinishLayout();
}

CSetNumberImagesDlg::~CSetNumberImagesDlg() = default;

void CSetNumberImagesDlg::DoDataExchange(CDataExchange& dx) {
    dx.IntField(m_ui->editNumber, m_nImages, 1, 100);
}
