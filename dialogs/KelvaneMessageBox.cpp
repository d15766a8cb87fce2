#include "KelvaneMessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

CKelvaneMessageBox::Observer& TheObserver() {
    static CKelvaneMessageBox::Observer observer;
    return observer;
}

} // namespace

void CKelvaneMessageBox::Show(QWidget* pParent, const QString& strText) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kelvane"), strText, QMessageBox::Ok, pParent);
    box.setTextFormat(Qt::PlainText);
    if (TheObserver()) {
        QPointer<QMessageBox> pBox(&box);
        QTimer::singleShot(0, &box, [pBox] {
            if (pBox)
                TheObserver()(*pBox);
        });
    }
    box.exec();
}

void CKelvaneMessageBox::SetObserver(Observer observer) {
    TheObserver() = std::move(observer);
}
