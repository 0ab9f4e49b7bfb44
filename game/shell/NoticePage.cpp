/*
 * Turns the bytes of an HTML page into plain text with numbered links, and decides by scheme which
 * links may leave the game. The bytes are capped and made valid UTF-8, libxml2 builds a tree, and
 * a loop with its own stack visits it, feeding a TextBuilder and filling the link list on the way.
 * The builder holds breaks and collapsible spaces back until the next visible character, so none
 * of them trail at the end.
 */
#include "game/shell/NoticePage.h"

#include <libxml/HTMLparser.h>
#include <libxml/uri.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
// The strings that xmlNodeGetContent, xmlGetProp and xmlBuildURI return belong to the caller and
// must go back through xmlFree, not delete.
struct XmlFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

std::string_view nameOf(const xmlNode* node) {
    return node->name ? std::string_view(reinterpret_cast<const char*>(node->name)) : std::string_view();
}

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements whose content is never shown.
bool isHidden(std::string_view name) {
    return isOneOf(name, {"head", "script", "style", "noscript", "template", "title", "iframe", "object", "svg"});
}

// Elements that start and end a paragraph of their own.
bool isBlock(std::string_view name) {
    return isOneOf(name, {"p",       "div",    "section", "article", "header", "footer", "h1",  "h2",
                          "h3",      "h4",     "h5",      "h6",      "ul",     "ol",     "li",  "table",
                          "tr",      "blockquote", "pre", "hr",      "dl",     "dt",     "dd",  "center",
                          "address", "form",   "nav",     "main",    "aside",  "figure", "body"});
}

// Cuts the text to at most `max` bytes without ending inside a UTF-8 sequence.
void cutUTF8(std::string& text, std::size_t max) {
    if (text.size() > max) text.resize(max);
    // Steps back over continuation bytes (10xxxxxx) to the last lead byte, then drops that
    // character if it is incomplete. "•" is E2 80 A2: cut after two bytes, E2 promises three and
    // two are there, so both go.
    std::size_t lead = text.size();
    while (lead > 0 && (static_cast<unsigned char>(text[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return;
    const auto first = static_cast<unsigned char>(text[lead - 1]);
    const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (text.size() - (lead - 1) < length) text.resize(lead - 1);
}

// The text with U+FFFD in place of every byte that is not UTF-8 (the JSON
// library's writer does the replacing): the parser passes bad bytes through,
// and the text drawing wants whole characters.
std::string validUTF8(std::string_view bytes) {
    // Writing the string as JSON replaces the bad bytes, and parsing it back undoes the quoting
    // and escapes. One bad byte can become three (EF BF BD), so the result may be longer than the
    // input.
    const std::string quoted =
        nlohmann::json(std::string(bytes)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return nlohmann::json::parse(quoted).get<std::string>();
}

// ASCII white space only: a no-break space (C2 A0 in UTF-8) counts as text and is kept.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

// The text of a page, built as the tree is walked: runs of white space become
// one space, paragraphs are separated by one blank line.
class TextBuilder {
public:
    void words(std::string_view text, bool preformatted) {
        for (char c : text) {
            if (full()) return;
            if (!preformatted && isSpace(c)) {
                pendingSpace_ = true;
                continue;
            }
            if (preformatted && c == '\n') {
                lineBreak();
                continue;
            }
            if (c == '\r') continue;
            // Held-back breaks come out first; a pending space is then dropped, because out_ ends
            // in a newline.
            flushBreaks();
            if (pendingSpace_ && !out_.empty() && out_.back() != '\n') out_ += ' ';
            pendingSpace_ = false;
            out_ += c;
        }
    }
    void lineBreak() {
        pendingSpace_ = false;
        // max protects a pending paragraph: after paragraph() breaks_ is 2, and a line break
        // leaves it at 2. Two line breaks in a row still make one.
        if (!out_.empty()) breaks_ = std::max(breaks_, 1);
    }
    void paragraph() {
        pendingSpace_ = false;
        if (!out_.empty()) breaks_ = 2;
    }
    // Tested before each byte, but one byte can bring two newlines with it, so out_ may pass the
    // cap by two; take() cuts it back.
    bool full() const { return out_.size() >= kNoticeMaxTextBytes; }

    std::string take() {
        cutUTF8(out_, kNoticeMaxTextBytes);
        return std::move(out_);
    }

private:
    void flushBreaks() {
        if (breaks_ > 0 && !out_.empty()) out_.append(static_cast<std::size_t>(breaks_), '\n');
        breaks_ = 0;
    }

    std::string out_;
    int breaks_ = 0;
    bool pendingSpace_ = false;
};

// A link's text on one line, at most 200 bytes.
std::string linkText(std::string_view text) {
    TextBuilder builder;
    // The first 4096 bytes may end inside a character; take() drops such a broken tail.
    builder.words(text.substr(0, 4096), false);
    std::string line = trimmed(builder.take());
    cutUTF8(line, 200);
    return line;
}

std::string textContent(xmlNode* node) {
    std::unique_ptr<xmlChar, XmlFree> content(xmlNodeGetContent(node));
    return content ? std::string(reinterpret_cast<const char*>(content.get())) : std::string();
}

std::string absoluteURL(const std::string& href, const std::string& baseURL) {
    if (baseURL.empty()) return href;
    // For example, "news/1.html" on a page at "/a/notice.html" resolves to "/a/news/1.html".
    std::unique_ptr<xmlChar, XmlFree> built(
        xmlBuildURI(reinterpret_cast<const xmlChar*>(href.c_str()), reinterpret_cast<const xmlChar*>(baseURL.c_str())));
    // A reference the resolver cannot use stays as written.
    if (!built || !*built) return href;
    return std::string(reinterpret_cast<const char*>(built.get()));
}

}  // namespace

NoticePage noticePageFromHTML(std::string_view html, const std::string& baseURL) {
    NoticePage page;
    html = html.substr(0, std::min(html.size(), kNoticeMaxPageBytes));
    if (html.empty()) return page;
    // Forgiving, silent and offline; the page is read as UTF-8 whatever it declares.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
    // A page cut at the byte limit may end in part of a character; that tail becomes U+FFFD here.
    // Even at three times the limit the size fits an int.
    const std::string source = validUTF8(html);
    std::unique_ptr<xmlDoc, DocFree> doc(
        htmlReadMemory(source.data(), static_cast<int>(source.size()), nullptr, "UTF-8", options));
    if (!doc) return page;
    xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root) return page;

    // Walked without recursion: the parser caps the depth, the walk does not rely on it.
    TextBuilder text;
    // An element is stacked twice: once to enter it and once, with leaving set, to close it after
    // its children.
    struct Step {
        xmlNode* node;
        bool leaving;
        bool preformatted;
        std::size_t linkNumber;  // leaving a listed link: its number
    };
    std::vector<Step> stack{{root, false, false, 0}};
    while (!stack.empty() && !text.full()) {
        const Step step = stack.back();
        stack.pop_back();
        xmlNode* node = step.node;
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content) text.words(reinterpret_cast<const char*>(node->content), step.preformatted);
            continue;
        }
        if (node->type != XML_ELEMENT_NODE) continue;
        const std::string_view name = nameOf(node);
        // li and tr are in isBlock too, so this case is tested first: list items A and B come out
        // as "• A", one newline and "• B", with no blank line between.
        const bool listItem = name == "li" || name == "tr";
        if (step.leaving) {
            if (step.linkNumber > 0) text.words(" [" + std::to_string(step.linkNumber) + "]", false);
            if (listItem) {
                text.lineBreak();
            } else if (isBlock(name)) {
                text.paragraph();
            }
            continue;
        }
        if (isHidden(name)) continue;
        if (name == "br") {
            text.lineBreak();
            continue;
        }
        if (listItem) {
            text.lineBreak();
        } else if (isBlock(name)) {
            text.paragraph();
        }
        if (name == "li") text.words("• ", true);

        std::size_t linkNumber = 0;
        // Past the link cap, or without a usable href, an anchor's text still shows but gets no
        // number.
        if (name == "a" && page.links.size() < kNoticeMaxLinks) {
            std::unique_ptr<xmlChar, XmlFree> href(xmlGetProp(node, reinterpret_cast<const xmlChar*>("href")));
            const std::string target = href ? trimmed(reinterpret_cast<const char*>(href.get())) : std::string();
            if (!target.empty()) {
                page.links.push_back({linkText(textContent(node)), absoluteURL(target, baseURL)});
                // Taken after the push, so numbers start at 1 and 0 is free to mean that no link
                // was listed.
                linkNumber = page.links.size();
            }
        }
        // Left after its children.
        stack.push_back({node, true, step.preformatted, linkNumber});
        const bool pre = step.preformatted || name == "pre";
        const std::size_t first = stack.size();
        for (xmlNode* child = node->children; child; child = child->next) stack.push_back({child, false, pre, 0});
        // The last entry is popped first: children A and B end up as B, A above their parent's
        // leaving step, so A, B and then the closing are handled in page order.
        std::reverse(stack.begin() + static_cast<std::ptrdiff_t>(first), stack.end());
    }
    page.text = validUTF8(trimmed(text.take()));
    // Replacement characters may have lengthened the text past the cap, so it is cut again.
    cutUTF8(page.text, kNoticeMaxTextBytes);
    for (NoticeLink& link : page.links) {
        link.text = validUTF8(link.text);
        link.url = validUTF8(link.url);
    }
    return page;
}

bool noticeLinkMayOpen(std::string_view url) {
    for (char c : url) {
        // As unsigned char, bytes from 0x80 up are not mistaken for negative values below 0x20, so
        // UTF-8 text passes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    const std::size_t colon = url.find(':');
    // "mailto:" alone is refused here; a leading colon gives an empty scheme, which matches none
    // below.
    if (colon == std::string_view::npos || colon + 1 >= url.size()) return false;
    std::string scheme(url.substr(0, colon));
    // Lowers ASCII letters only, whatever the locale: "HTTPS" becomes "https".
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return scheme == "http" || scheme == "https" || scheme == "mailto";
}
