#pragma once

#include <functional>

class QMessageBox;
class QString;
class QWidget;

// Every message the dialogs show goes through here: a modal box with the caption "Kelvane",
// one OK button and the warning icon.
class CKelvaneMessageBox {
public:
    // Called with the box once it is up; the observer may read it and must close it.
    using Observer = std::function<void(QMessageBox& box)>;

    static void Show(QWidget* pParent, const QString& strText);
    static void SetObserver(Observer observer);
};
