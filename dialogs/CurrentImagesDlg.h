#pragma once

#include "KelvaneDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class CurrentImagesDlg;
}

// CCurrentImagesDlg: the picture URLs of the collage in drawing order (bottom first). The list is a
// copy; "Current" fills it again from the view's pictures of that moment, and a double-click
// opens the selected URL while the dialog stays open.
class CCurrentImagesDlg : public CKelvaneDialog {
    Q_OBJECT

public:
    // Returns the imageURL of each picture on screen, in drawing order.
    using ImageURLSource = std::function<std::vector<std::string>()>;

    explicit CCurrentImagesDlg(QWidget* pParent = nullptr);
    ~CCurrentImagesDlg() override;

    // Must be set for the list to fill.
    ImageURLSource m_fnImageURLs;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnCurrent();
    void OnDblclkImageList();
    void FillImageList();

    std::unique_ptr<Ui::CurrentImagesDlg> m_ui;
};
