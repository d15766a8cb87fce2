#pragma once

#include "HtmlTagScanner.h"
#include "ModernLinkResolver.h"

#include <memory>
#include <string>
#include <string_view>

class CCrawlSession;
class CLineSource;

// Reads a page by the modern web rules and files what it finds in the crawler's store: every
// anchor, frame and iframe that is a page, every picture of IMG SRC, DATA-SRC and the first
// SRCSET candidate of IMG and SOURCE, and anchors that point at pictures. Links resolve against
// the page's own address until a BASE HREF replaces it for the rest of the page.
class CModernPageParser {
public:
    CModernPageParser(CCrawlSession& store, std::string strPageURL);

    // 1 if at least one line was read, else 0; stops after the line in progress when the
    // program is switched off. CTransferError from the source passes through.
    int ParsePage(CLineSource* pFile);

private:
    void OnTag(const CHtmlTag& tag);
    void AddPage(std::string_view value, bool bAnchor);
    void AddPicture(std::string_view value);

    CCrawlSession& m_store;
    const std::shared_ptr<const std::string> m_pPageURL;
    CModernLinkResolver m_resolver;
    CHtmlTagScanner m_scanner;
    bool m_bBaseSeen = false;
};
