#pragma once

#include "KelvaneDialog.h"

#include <functional>
#include <memory>
#include <string>

class CCrawlSession;

namespace Ui {
class ServerListingDlg;
}

// CServerListingDlg: the crawler's store as a tree, one branch per host with its "Unvisited URLs",
// "Visited URLs" and "Image URLs". Filled once, when the dialog opens, from a copy of the
// store taken under its lock; the crawl goes on meanwhile and the tree does not follow it.
// A double-click opens the selected item when it is an http or HTTP address; "Block Server"
// blocks the server of the selected item and takes it off the tree.
class CServerListingDlg : public CKelvaneDialog {
    Q_OBJECT

public:
    explicit CServerListingDlg(QWidget* pParent = nullptr);
    ~CServerListingDlg() override;

    // The view's crawler; not owned. Null gives an empty tree.
    const CCrawlSession* m_pCrawler = nullptr;
    // Blocks a server, given its host; the button stays grey while it is not set.
    std::function<void(const std::string& strHost)> m_fnBlockServer;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OnDblclkTree();
    void OnBlockServer();
    void OnSelectionChanged();

    std::unique_ptr<Ui::ServerListingDlg> m_ui;
};
