#include "KelvaneDialog.h"

#include "DataExchange.h"
#include "DialogUnits.h"

#include <QPushButton>
#include <QShowEvent>

CKelvaneDialog::CKelvaneDialog(QWidget* pParent) : QDialog(pParent) {}

CKelvaneDialog::~CKelvaneDialog() = default;

void CKelvaneDialog::FinishLayout() {
    CDialogUnits::ApplyToForm(this);
    // No context help button and no resizing: a fixed frame with a caption and a close box.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

bool CKelvaneDialog::UpdateData(bool bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CKelvaneDialog::DoDataExchange(CDataExchange&) {}

void CKelvaneDialog::OnInitDialog() {
    UpdateData(false);
    for (QPushButton* pButton : findChildren<QPushButton*>()) {
        if (pButton->isDefault()) {
            pButton->setFocus(Qt::OtherFocusReason);
            break;
        }
    }
}

void CKelvaneDialog::showEvent(QShowEvent* pEvent) {
    if (!pEvent->spontaneous())
        OnInitDialog();
    QDialog::showEvent(pEvent);
}

void CKelvaneDialog::accept() {
    if (UpdateData(true))
        QDialog::accept();
}
