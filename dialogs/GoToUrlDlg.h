#pragma once

#include "KelvaneDialog.h"

#include <memory>
#include <string>

namespace Ui {
class GoToUrlDlg;
}

// CGoToUrlDlg: the address the crawl goes to next, and whether the store starts afresh.
class CGoToUrlDlg : public CKelvaneDialog {
    Q_OBJECT

public:
    static constexpr int kMaxURLChars = 512;

    explicit CGoToUrlDlg(QWidget* pParent = nullptr);
    ~CGoToUrlDlg() override;

    std::string m_strURL = "http://";
    int m_bRestart = 0; // 0 clear, 1 checked (2 is shown as indeterminate)

public slots:
    // Refuses a text that is not an absolute URL before any exchange takes place.
    void accept() override;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    std::unique_ptr<Ui::GoToUrlDlg> m_ui;
};
