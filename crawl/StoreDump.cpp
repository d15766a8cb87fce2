/*
 * Writes the store as tab-separated lines that each start with their kind, passing URLs and hosts
 * through EscapeField. It works on the copy from CopyServers.
 */
#include "StoreDump.h"

#include "CrawlSession.h"

std::string DumpStore(const CCrawlSession& crawler) {
    std::string out;
    const auto record = [&out](std::string_view kind, std::string_view a) {
        out.append(kind).append("\t").append(EscapeField(a)).append("\n");
    };
    for (const CServerEntry& entry : crawler.CopyServers()) {
        record("host", entry.m_strHost);
        for (const auto& url : entry.m_Unvisited)
            record("unvisited", url);
        for (const auto& url : entry.m_Visited)
            record("visited", url);
        for (std::size_t i = 0; i < entry.m_ImageURLs.size(); ++i)
            out.append("image\t")
                .append(EscapeField(entry.m_ImageURLs[i]))
                .append("\t")
                .append(EscapeField(entry.m_ImagePages[i]))
                .append("\n");
    }
    // The counts are asked for separately, after the copy was taken, so during a running crawl
    // they can differ from the number of lines above.
    out.append("counts\t")
        .append(std::to_string(crawler.GetUnvisitedCount()))
        .append("\t")
        .append(std::to_string(crawler.GetImageCount()))
        .append("\n");
    return out;
}
