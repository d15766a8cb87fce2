#pragma once

#include "KelvaneDialog.h"

#include <memory>

namespace Ui {
class AboutDlg;
}

// Dialog 100: the program's icon, version, default mode and contact. The contact line is blue
// and opens a new mail message to the contact address when clicked.
class CAboutDlg : public CKelvaneDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* pParent = nullptr);
    ~CAboutDlg() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnCtlColor();
    void OnContactClicked();

    std::unique_ptr<Ui::AboutDlg> m_ui;
    // The contact's left button went down as the second click of a double-click.
    bool m_bSecondClick = false;
};
