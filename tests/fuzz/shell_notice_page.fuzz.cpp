// The notice page's reader: whatever bytes a zone answers for its page (any
// HTML, broken markup, deep nesting, any encoding), it answers text and links
// within their caps, the text ends on a whole UTF-8 character, and the link
// policy answers for every link without crashing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/shell/NoticePage.h"
#include "tests/fuzz/FuzzSeeds.h"

namespace {

FuzzSeed seed(const std::string& text) { return FuzzSeed(text.begin(), text.end()); }

bool endsOnWholeCharacter(const std::string& text) {
    std::size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return lead == text.size();
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    return text.size() - (lead - 1) >= length;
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
    if (!endsOnWholeCharacter(page.text)) __builtin_trap();
    for (const NoticeLink& link : page.links) {
        if (link.url.empty()) __builtin_trap();
        (void)noticeLinkMayOpen(link.url);
    }
    (void)noticeLinkMayOpen(html);
    return 0;
}
