#pragma once

#include "KelvaneDialog.h"

#include <memory>

namespace Ui {
class SetNumberImagesDlg;
}

// CSetNumberImagesDlg: sets the number of pictures in the collage (1 to 100).
class CSetNumberImagesDlg : public CKelvaneDialog {
    Q_OBJECT

public:
    explicit CSetNumberImagesDlg(QWidget* pParent = nullptr);
    ~CSetNumberImagesDlg() override;

    int m_nImages = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;

private:
    std::unique_ptr<Ui::SetNumberImagesDlg> m_ui;
};
