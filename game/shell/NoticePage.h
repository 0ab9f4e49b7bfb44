#pragma once
// The announcement page as the notice shows it: the zone's HTML page turned
// into plain text and a list of its links. There is no web view here, so the
// page is read with libxml2's HTML parser (forgiving, as browsers are) and
// shown as text in a scrolling panel; links are listed under the text and
// opened outside the game.
//
// The page comes from the network: any bytes give a result (possibly empty),
// nothing is fetched while parsing, and the text and the link list are capped.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct NoticeLink {
    std::string text;  // what the page shows for it ("" when nothing)
    std::string url;   // absolute when the page's address was given
};

struct NoticePage {
    std::string text;  // paragraphs separated by blank lines; a link's text followed by "[n]"
    std::vector<NoticeLink> links;  // in page order; link n is links[n - 1]
};

// Pages longer than this are read up to it only.
inline constexpr std::size_t kNoticeMaxPageBytes = 1024 * 1024;
// At most this much text (cut at a character boundary) and this many links.
inline constexpr std::size_t kNoticeMaxTextBytes = 16 * 1024;
inline constexpr std::size_t kNoticeMaxLinks = 64;

// The text and links of the page. `baseURL` (the page's own address) makes a
// relative link absolute; empty leaves it as written.
NoticePage noticePageFromHTML(std::string_view html, const std::string& baseURL = {});

// Whether a link may be handed to the desktop: its scheme is "http", "https"
// or "mailto" (any case), with something after it, and it holds no control
// character. Everything else (javascript:, file:, data:, relative paths...) is
// never opened outside the game.
bool noticeLinkMayOpen(std::string_view url);
