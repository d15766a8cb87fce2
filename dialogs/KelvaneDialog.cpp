#include "KelvaneDialog.h"

#include "DataExchange.h"
#include "DialogUnits.h"
#include "ElidedToolTipDelegate.h"
#include "GrowingLayout.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QShowEvent>

CKelvaneDialog::CKelvaneDialog(QWidget* pParent) : QDialog(pParent) {}

CKelvaneDialog::~CKelvaneDialog() = default;

void CKelvaneDialog::FinishLayout() {
    CDialogUnits::ApplyToForm(this);
    // No context help button and no resizing: a fixed frame with a caption and a close box.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void CKelvaneDialog::MakeResizable(QAbstractItemView* pList) {
    CGrowingLayout::Apply(this, pList);
    pList->setItemDelegate(new CElidedToolTipDelegate(pList));
    // The grip comes after the layout, which must not move it: the dialog keeps it in its corner.
    setSizeGripEnabled(true);
}

bool CKelvaneDialog::UpdateData(bool bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(dx);
    return !dx.Failed();
}

void CKelvaneDialog::DoDataExchange(CDataExchange&) {}

void CKelvaneDialog::OnInitDialog() {
    UpdateData(false);
    // The focus starts on the first control of the tab order; a field starts with its text
    // selected, so that what is typed replaces it.
    QWidget* pFirst = FirstTabStop();
    if (!pFirst)
        return;
    pFirst->setFocus(Qt::TabFocusReason);
    if (auto* pEdit = qobject_cast<QLineEdit*>(pFirst))
        pEdit->selectAll();
}

QWidget* CKelvaneDialog::FirstTabStop() const {
    for (QWidget* pWidget = nextInFocusChain(); pWidget && pWidget != this;
         pWidget = pWidget->nextInFocusChain()) {
        if (isAncestorOf(pWidget) && (pWidget->focusPolicy() & Qt::TabFocus) && pWidget->isEnabledTo(this) &&
            pWidget->isVisibleTo(this))
            return pWidget;
    }
    return nullptr;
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
