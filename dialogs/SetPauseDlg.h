#pragma once

#include "KelvaneDialog.h"

#include <memory>

namespace Ui {
class SetPauseDlg;
}

// CSetPauseDlg: sets the pause between picture loads, in milliseconds (10 to 30000).
class CSetPauseDlg : public CKelvaneDialog {
    Q_OBJECT

public:
    explicit CSetPauseDlg(QWidget* pParent = nullptr);
    ~CSetPauseDlg() override;

    unsigned m_nPause = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    std::unique_ptr<Ui::SetPauseDlg> m_ui;
};
