#pragma once

#include <QMenu>
#include <QString>

#include <functional>
#include <string>

class CCollageImage;

// A picture's own menu: open or copy its page's or its own address, or block its server. It keeps
// copies of what it needs, since the collage goes on changing while it is open.
class CPictureMenu : public QMenu {
    Q_OBJECT

public:
    // Blocks the server of the given host, from the collage, the store and every later fetch.
    using BlockServer = std::function<void(const std::string& strHost)>;

    CPictureMenu(const CCollageImage& image, BlockServer fnBlockServer, QWidget* pParent = nullptr);

    // "Picture: URL\nPage: URL\nW x H", what hovering over the picture shows.
    static QString ToolTipText(const CCollageImage& image);

    const std::string& GetHost() const { return m_strHost; }

private:
    static void CopyToClipboard(const std::string& strText);

    std::string m_strImageURL;
    std::string m_strPageURL;
    std::string m_strHost; // the picture's server; empty when its address does not parse
    BlockServer m_fnBlockServer;
};
