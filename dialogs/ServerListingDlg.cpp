#include "ServerListingDlg.h"

#include "BlockedHosts.h"
#include "CrawlSession.h"
#include "OpenURL.h"
#include "QtText.h"
#include "ui_ServerListingDlg.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

namespace {

constexpr int kTextRole = Qt::UserRole; // the item's own bytes

QTreeWidgetItem* AddItem(QTreeWidgetItem* pParent, const std::string& strText) {
    auto* pItem = new QTreeWidgetItem(pParent, QStringList(ToQString(strText)));
    pItem->setData(0, kTextRole, QByteArray::fromStdString(strText));
    return pItem;
}

void AddGroup(QTreeWidgetItem* pHost, const char* pszLabel, const std::vector<std::string>& urls) {
    QTreeWidgetItem* pGroup = AddItem(pHost, pszLabel);
    for (const std::string& strURL : urls)
        AddItem(pGroup, strURL);
}

} // namespace

CServerListingDlg::CServerListingDlg(QWidget* pParent)
    : CKelvaneDialog(pParent), m_ui(std::make_unique<Ui::ServerListingDlg>()) {
    m_ui->setupUi(this);
    FinishLayout();
    // The one column is as wide as its widest shown item, so a long address is never cut
    // short: the tree scrolls sideways to show the rest of it.
    QHeaderView* pHeader = m_ui->treeServers->header();
    pHeader->setStretchLastSection(false);
    pHeader->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_ui->treeServers->viewport()->installEventFilter(this);
    MakeResizable(m_ui->treeServers);
    // Return closes the dialog, as with OK, even when Block Server has the focus: a block is
    // kept across runs, so it takes a click of its own.
    m_ui->buttonBlock->setAutoDefault(false);
    connect(m_ui->buttonBlock, &QPushButton::clicked, this, &CServerListingDlg::OnBlockServer);
    connect(m_ui->treeServers, &QTreeWidget::itemSelectionChanged, this,
            &CServerListingDlg::OnSelectionChanged);
}

CServerListingDlg::~CServerListingDlg() = default;

void CServerListingDlg::OnInitDialog() {
    CKelvaneDialog::OnInitDialog();
    QTreeWidget* pTree = m_ui->treeServers;
    pTree->clear();
    if (m_pCrawler == nullptr)
        return;
    // The copy is taken under the store's lock, so no entry changes or vanishes mid-walk.
    const std::vector<CServerEntry> servers = m_pCrawler->CopyServers();
    QList<QTreeWidgetItem*> hosts;
    hosts.reserve(static_cast<qsizetype>(servers.size()));
    for (const CServerEntry& server : servers) {
        auto* pHost = new QTreeWidgetItem(QStringList(ToQString(server.m_strHost)));
        pHost->setData(0, kTextRole, QByteArray::fromStdString(server.m_strHost));
        AddGroup(pHost, "Unvisited URLs", server.m_Unvisited);
        AddGroup(pHost, "Visited URLs", server.m_Visited);
        AddGroup(pHost, "Image URLs", server.m_ImageURLs);
        hosts.append(pHost);
    }
    pTree->addTopLevelItems(hosts);
    OnSelectionChanged();
}

void CServerListingDlg::OnSelectionChanged() {
    m_ui->buttonBlock->setEnabled(m_fnBlockServer && !m_ui->treeServers->selectedItems().isEmpty());
}

void CServerListingDlg::OnBlockServer() {
    const QList<QTreeWidgetItem*> selected = m_ui->treeServers->selectedItems();
    if (selected.isEmpty() || !m_fnBlockServer)
        return;
    // Any item of a branch stands for its host.
    QTreeWidgetItem* pHost = selected.first();
    while (pHost->parent() != nullptr)
        pHost = pHost->parent();
    const std::string strRule =
        CBlockedHosts::NormalizeRule(pHost->data(0, kTextRole).toByteArray().toStdString());
    if (strRule.empty())
        return;
    m_fnBlockServer(strRule);
    // The blocked branches leave the tree as they left the store.
    QTreeWidget* pTree = m_ui->treeServers;
    for (int i = pTree->topLevelItemCount() - 1; i >= 0; --i) {
        const std::string strHost = pTree->topLevelItem(i)->data(0, kTextRole).toByteArray().toStdString();
        if (CBlockedHosts::RuleCovers(strRule, strHost))
            delete pTree->takeTopLevelItem(i);
    }
    // Nothing stays chosen, so that a second click cannot block the branch that slid into place.
    pTree->clearSelection();
    pTree->setCurrentItem(nullptr);
    OnSelectionChanged();
}

void CServerListingDlg::OnDblclkTree() {
    const QList<QTreeWidgetItem*> selected = m_ui->treeServers->selectedItems();
    if (selected.isEmpty())
        return;
    const std::string strText = selected.first()->data(0, kTextRole).toByteArray().toStdString();
    if (strText.starts_with("http") || strText.starts_with("HTTP"))
        OpenURL(strText);
}

bool CServerListingDlg::eventFilter(QObject* pWatched, QEvent* pEvent) {
    // Only the left button's double-click opens, as in the view. Not consumed: the tree still
    // expands or collapses the item as usual.
    if (pWatched == m_ui->treeServers->viewport() && pEvent->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
        OnDblclkTree();
    return CKelvaneDialog::eventFilter(pWatched, pEvent);
}
