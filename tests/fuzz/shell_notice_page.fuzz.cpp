// The notice page's reader: whatever bytes a zone answers for its page (any
// HTML, broken markup, deep nesting, any encoding), it answers text and links
// within their caps, all of it UTF-8 (bad bytes replaced), and the link
// policy answers for every link without crashing.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/shell/NoticePage.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

FuzzSeed seed(const std::string& text) { return FuzzSeed(text.begin(), text.end()); }

// Whether the text is UTF-8 through and through (the JSON writer refuses anything else).
bool isUTF8(const std::string& text) {
    try {
        (void)nlohmann::json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace

// Pages of the shapes a zone serves.
std::vector<FuzzSeed> fuzzSeeds() {
    return {
        seed("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>公告</title>"
             "<style>p{color:red}</style><script>alert(1)</script></head><body>"
             "<h1>新版本上线</h1><p>亲爱的玩家：<br>今日 <b>10:00</b> 维护。</p>"
             "<ul><li>活动一</li><li><a href=\"https://example.test/a?x=1&amp;y=2\">详情</a></li></ul>"
             "<pre>  line one\n  line two</pre><a href=\"mailto:help@example.test\">客服</a>"
             "<a href=\"javascript:void(0)\">x</a><a href=\"more.html\">更多</a></body></html>"),
        seed("<table><tr><td>a</td><td><a href='http://x/;$(id)'>b</a></td></tr></table>"),
        seed("<div><div><div><p>unclosed <a href=x>link <a href=y>nested"),
    };
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const NoticePage page = noticePageFromHTML(html, "http://s1.game.kwomb.test/notice.html?ver=3");
    if (page.text.size() > kNoticeMaxTextBytes || page.links.size() > kNoticeMaxLinks) __builtin_trap();
    if (!isUTF8(page.text)) __builtin_trap();
    for (const NoticeLink& link : page.links) {
        if (link.url.empty() || !isUTF8(link.text) || !isUTF8(link.url)) __builtin_trap();
        (void)noticeLinkMayOpen(link.url);
    }
    (void)noticeLinkMayOpen(html);
    return 0;
}
