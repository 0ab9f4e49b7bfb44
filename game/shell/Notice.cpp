/*
 * Fetches the server's announcement page, turns it into text and links, and shows them in a
 * framed, scrolling panel. show builds the frame hidden and tiny and starts the load; a reply, a
 * failure or the timer ends it and leads to popUp, whose last action calls showPanel to lay out
 * the lines. state_ goes from Loading to Shown or Failed and back to Hidden, and it lets only the
 * first ending of a load count. page_ holds the parsed text and links, which showPanel draws and
 * openLink looks up by number.
 */
#include "game/shell/Notice.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemLabel.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/NoticeOpener.h"
#include "platform/log/Log.h"
#include "platform/text/TextSystem.h"

using platform::log::gameLog;

namespace {

constexpr float kTextSize = 12;
constexpr int kNoticeZ = 90;
// The lower number is offered a touch first: panel -191, links -190, confirm button -189, and last
// the notice itself, which takes what is left.
constexpr int kNoticePriority = -159;
constexpr int kConfirmPriority = -189;
// The panel's scrolling goes first (it does not swallow), then its links.
constexpr int kPanelPriority = -191;
constexpr int kLinkPriority = -190;

// The panel, in the notice's coordinates (its origin is the screen's centre):
// the rectangle the page takes in the window, x 50, y 126 + winSizeHFix from
// the top, 220.5 x 228 points.
constexpr float kPanelWidth = 220.5f;
constexpr float kPanelHeight = 228;
constexpr float kPanelLeft = 50;
constexpr float kPanelTop = 126;
constexpr float kTextInset = 4;
// A paragraph drawn as one label at most this long (one texture each).
constexpr std::size_t kMaxLabelBytes = 1200;

const ztColor3B kNoticeTextColour{63, 23, 13};
const ztColor3B kLinkColour{20, 70, 170};
const ztColor3B kRefusedLinkColour{120, 110, 100};

// The height the text takes at the width, in points.
float textHeight(const std::string& text, float width) {
    // The text is measured in pixels, with font size and width multiplied by the scale, and the
    // result is divided back into points. At scale 2 a measured height of 61 gives 30.5, rounded
    // up to 31, plus 2 is 33.
    const float scale = ztContentScaleFactor();
    const std::optional<platform::Font> font = platform::Font::fontWithName(ui::kGameFont, kTextSize * scale);
    // An empty text or a missing font still gets the height of one line, 16 points.
    if (!font || text.empty()) return kTextSize + 4;
    // The huge height leaves the text unbounded downwards, so that only the width makes it wrap.
    const platform::TextSize size =
        platform::textSystem().measure(text, *font, {width * scale, 1e6f}, platform::LineBreakMode::WordWrap);
    return std::ceil(size.height / scale) + 2;
}

// A paragraph in pieces of at most kMaxLabelBytes, cut at line ends where it can
// and never inside a character.
std::vector<std::string> pieces(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        // 3000 plain letters without a line end give pieces of 1200, 1200 and 600 bytes. With a
        // line end at byte 1100 the first piece has 1100 bytes and the next starts at 1101.
        std::size_t end = std::min(text.size(), start + kMaxLabelBytes);
        if (end < text.size()) {
            const std::size_t newline = text.rfind('\n', end);
            // A line end at the very start is not used, as it would give an empty piece.
            if (newline != std::string::npos && newline > start) {
                // In UTF-8 the bytes inside a character have the form 10xxxxxx, so the cut moves
                // back to the character's first byte. After one letter followed by three-byte
                // characters, byte 1200 is such an inner byte and the cut lands on 1198.
                end = newline;
            } else {
                while (end > start && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
            }
        }
        // Reached when the step back found no first byte at all, as in text that is not valid
        // UTF-8. The full-length cut makes sure that the loop moves on.
        if (end == start) end = std::min(text.size(), start + kMaxLabelBytes);
        out.push_back(text.substr(start, end - start));
        start = end;
        while (start < text.size() && text[start] == '\n') ++start;
    }
    return out;
}

// The links' menu: it takes only touches inside the panel's visible rectangle,
// so a link scrolled out of sight cannot be tapped through the frame.
class NoticeLinkMenu : public ZTMenu {
    ZT_CLASS(NoticeLinkMenu)

public:
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override {
        Ref<VKScrollView> view = panel.lock();
        if (!view) return false;
        // Measured in the view's own space and not in the menu's, because the menu is as tall as
        // the whole content and scrolls with it.
        const CGPoint p = view->convertTouchToNodeSpace(touch);
        const CGSize size = view->viewSize();
        if (p.x < 0 || p.y < 0 || p.x > size.width || p.y > size.height) return false;
        return ZTMenu::ztTouchBegan(touch, event);
    }

    // Weak because the view owns this menu as its child; a strong reference would tie the two in a
    // cycle. Once the view is gone, touches are refused.
    ZTWeak<VKScrollView> panel;

protected:
    ~NoticeLinkMenu() override = default;
};

}  // namespace

Notice* Notice::sharedNotice() {
    static Notice* shared = ztMake<Notice>().detach();  // lives as long as the process
    return shared;
}

bool Notice::init() {
    if (!ZTLayer::init()) return false;
    enableOneByOneTouches(kNoticePriority, true);
    return true;
}

// The request has this object as its delegate, so it is cancelled before the object goes.
Notice::~Notice() { stopLoading(); }

void Notice::show(ZTNode* layer) {
    // Each showing starts from nothing (a notice that is up is taken down).
    stopLoading();
    // This has to come before showPage: taking a notice that is up off the stage runs onExit,
    // which sets state_ to Hidden and would end the new load.
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
    parentLayer_ = layer;
    panel_ = nullptr;
    page_ = {};
    // A pop-up sequence left over from an earlier showing would otherwise reach showPanel during
    // this one.
    stopAllActions();

    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->checkSpriteFrameByName("NoticeBG")) frames->addSpriteFramesWithFile("Notice_Sheet.plist");
    if (!frames->checkSpriteFrameByName("ConfirmButtonOff")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    // The page view rides on a child: it comes anew with the others at each showing.
    ui::logPageView(this, "Notice");
    ui::addSprite(this, "NoticeBG", CGPointZero);
    ui::addLabel(this, "公告", {.size = 22, .colour = {123, 36, 6}, .box = {150, 30}}, CGPointMake(0, 136));
    confirmMenuItem_ = ui::addButton(this, {.normal = "ConfirmButtonOff", .pressed = "ConfirmButtonOn", .priority = kConfirmPriority},
                                     CGPointMake(0, -140), this, ZT_SELECTOR(Notice, close));

    showPage();

    // Stays hidden until popUp shows it, and until then close does nothing, as it tests the
    // visibility.
    setVisible(false);
    setAnchorPoint(CGPointZero);
    setPosition(Helper::sharedHelper()->cp(0, 0));
    setScale(0.01f);
    if (layer) layer->addChild(this, kNoticeZ);
}

void Notice::showPage() {
    stopLoading();
    state_ = State::Loading;
    KWUC* state = KWUC::sharedKWUC();
    pageURL_ = GameHttp::serverURL(state->userServerID(), fmt::format("notice.html?ver={}", state->noticeDate()));
    // The failure goes through the scheduler and is not called directly, so that show can first
    // hide, shrink and add the notice that popUp then animates.
    if (pageURL_.empty()) {
        // No zone to ask: the error shows at once (after the frame's pop-up).
        scheduleOnce(ZT_SELECTOR(Notice, loadTimedOut), 0);
        return;
    }
    request_ = platform::HttpRequest::get(pageURL_);
    // The delegate and the size limit are set before the start, so the whole answer is subject to
    // them.
    request_->setDelegate(this);
    request_->setMaxBodySize(kNoticeMaxPageBytes);
    GameHttp::sharedClient().start(request_);
    // Bounds the whole load. Whichever comes first of reply, failure and timer calls stopLoading,
    // which drops the other two.
    scheduleOnce(ZT_SELECTOR(Notice, loadTimedOut), kLoadTimeout);
}

void Notice::stopLoading() {
    if (request_) request_->cancel();
    // With request_ empty, a late callback of the old request fails the identity test in
    // requestFinished and requestFailed. Calling this with nothing under way does no harm to the
    // state, so every path may call it.
    request_.reset();
    unschedule(ZT_SELECTOR(Notice, loadTimedOut));
}

void Notice::requestFinished(platform::HttpRequest& request) {
    if (request_.get() != &request) return;
    const int status = request.responseStatusCode();
    // An answer with an error status also arrives as finished. Only 200 to 299 counts as a page,
    // so a 404 or a 304 shows the failure text.
    if (status < 200 || status >= 300) {
        loadFailed(fmt::format("status {}", status));
        return;
    }
    stopLoading();
    page_ = noticePageFromHTML(request.responseData(), pageURL_);
    state_ = State::Shown;
    gameLog.debug("notice: page of {} bytes, {} links", page_.text.size(), page_.links.size());
    popUp();
}

void Notice::requestFailed(platform::HttpRequest& request) {
    if (request_.get() != &request) return;
    loadFailed(request.error());
}

void Notice::loadTimedOut(float) {
    // An empty request_ means that showPage had no address and scheduled this call itself.
    loadFailed(request_ ? "no page in time" : "no zone");
}

void Notice::loadFailed(const std::string& why) {
    // A load that has already ended, or a notice that was closed, cannot be turned into a failure
    // afterwards.
    if (state_ != State::Loading) return;
    // Logged before stopLoading, because requestFailed passes the reason straight from the request
    // that stopLoading lets go.
    gameLog.warn("notice: the page could not be shown: {}", why);
    stopLoading();
    state_ = State::Failed;
    page_ = {};
    popUp();
}

void Notice::popUp() {
    // The block is kept by an action of this node, so it holds the notice weakly. The panel comes
    // after 0.1 + 0.2 + 0.2 = 0.5 seconds, when the frame has its final size.
    ZTWeak<Notice> self(this);
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.1f), ZTShow::action(),
                                   ZTScaleTo::actionWithDuration(0.2f, 1.1f), ZTScaleTo::actionWithDuration(0.2f, 1.0f),
                                   ZTCallBlock::actionWithBlock([self] {
                                       if (Ref<Notice> notice = self.lock()) notice->showPanel();
                                   })}));
}

void Notice::showPanel() {
    // The notice may have been closed while the frame was still growing; then there is nothing to
    // lay out.
    if (state_ != State::Shown && state_ != State::Failed) return;
    const float width = kPanelWidth - 2 * kTextInset;
    std::vector<ZTNode*> lines;  // top to bottom
    std::vector<float> heights;
    // Adds to lines and heights together, so one index serves both. The upper left anchor lets the
    // layout below place each line by its top edge.
    auto addLabel = [&](const std::string& text, ztColor3B colour) -> ZTLabelTTF* {
        const float height = textHeight(text, width);
        ZTLabelTTF* label = ZTLabelTTF::labelWithString(text, ui::kGameFont, kTextSize, CGSizeMake(width, height),
                                                        kZTTextAlignmentLeft, kZTVerticalTextAlignmentTop);
        label->setColor(colour);
        label->setAnchorPoint(CGPointMake(0, 1));
        lines.push_back(label);
        heights.push_back(height);
        return label;
    };

    if (state_ == State::Failed) {
        addLabel(kLoadFailedText, kNoticeTextColour);
    } else {
        std::size_t start = 0;
        // Paragraphs are separated by an empty line: "A\n\nB" gives A, then start moves to 3 and
        // gives B. Four line ends in a row leave an empty paragraph between, for which pieces
        // returns nothing, so no label is made.
        while (start < page_.text.size()) {
            std::size_t end = page_.text.find("\n\n", start);
            if (end == std::string::npos) end = page_.text.size();
            for (const std::string& piece : pieces(page_.text.substr(start, end - start)))
                addLabel(piece, kNoticeTextColour);
            start = end + 2;
        }
    }

    // The links under the text, one a line: "[n] text url"; only those that
    // may be opened are buttons.
    NoticeLinkMenu* linkMenu = nullptr;
    std::vector<std::pair<ZTMenuItem*, std::size_t>> linkItems;  // item, index in lines
    for (std::size_t i = 0; i < page_.links.size(); ++i) {
        const NoticeLink& link = page_.links[i];
        // The address is printed once when the link has no text of its own or its text is the
        // address.
        const std::string line = link.text.empty() || link.text == link.url
                                     ? fmt::format("[{}] {}", i + 1, link.url)
                                     : fmt::format("[{}] {}  {}", i + 1, link.text, link.url);
        const bool opens = noticeLinkMayOpen(link.url);
        ZTLabelTTF* label = addLabel(line, opens ? kLinkColour : kRefusedLinkColour);
        // A refused link stays in the list as a plain label in the grey colour, and its number is
        // still used up.
        if (!opens) continue;
        // The item now draws the label, so it takes the label's place in lines. The height pushed
        // with the label stays, which keeps the two lists in step.
        lines.pop_back();
        // Counts from 1 like the printed number, as openLink expects.
        const std::size_t number = i + 1;
        ZTWeak<Notice> self(this);
        ZTMenuItemLabel* item = ZTMenuItemLabel::itemWithLabel(label, [self, number](ZTMenuItem*) {
            if (Ref<Notice> notice = self.lock()) notice->openLink(number);
        });
        item->setAnchorPoint(CGPointMake(0, 1));
        lines.push_back(item);
        linkItems.emplace_back(item, lines.size() - 1);
    }

    float total = 0;
    for (float h : heights) total += h + 4;
    // At least the panel's height, so a short text starts at the top. Lines of 33 and 16 points
    // need 37 + 20 = 57, the content stays 228, and their tops stand at 228 and 191. A total of
    // 500 gives a content offset of 228 - 500 = -272, which brings the first line into view.
    const float contentHeight = std::max(total, kPanelHeight);
    VKScrollView* view = VKScrollView::viewWithViewSize(CGSizeMake(kPanelWidth, kPanelHeight));
    view->setScrollType(VKScrollView::kVertical);
    view->setContentSize(CGSizeMake(kPanelWidth, contentHeight));
    view->setTouchPriority(kPanelPriority);
    if (!linkItems.empty()) {
        linkMenu = ztCreate<NoticeLinkMenu>(ZT_INIT(init));
        linkMenu->panel = view;
        linkMenu->setTouchPriority(kLinkPriority);
        // Placed at zero with the content's size, so that a line's position means the same in the
        // menu as in the content beside it.
        linkMenu->setPosition(CGPointZero);
        linkMenu->setContentSize(CGSizeMake(kPanelWidth, contentHeight));
    }
    float y = contentHeight;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        lines[i]->setPosition(CGPointMake(kTextInset, y));
        const bool isLink = std::any_of(linkItems.begin(), linkItems.end(), [&](const auto& l) { return l.second == i; });
        if (isLink) {
            linkMenu->addChild(lines[i]);
        } else {
            view->addChild(lines[i]);
        }
        // The gap of 4 has to match the one added to total above, or the last lines run past the
        // content's bottom.
        y -= heights[i] + 4;
    }
    if (linkMenu) view->addChild(linkMenu);
    // The top of the text first.
    view->setContentOffset(CGPointMake(0, kPanelHeight - contentHeight));

    // The window rectangle of the page, from the screen's centre.
    const Helper* helper = Helper::sharedHelper();
    // Turns a distance from the window's top into a height above its centre. With winSizeH 240 and
    // winSizeHFix 0 the top is 240 - 126 = 114 and the view's y is 114 - 228 = -114.
    const float top = helper->winSizeH() - (kPanelTop + helper->winSizeHFix());
    view->setPosition(CGPointMake(kPanelLeft - helper->winSizeW(), top - kPanelHeight));
    panel_ = view;
    addChild(view, 1);
}

bool Notice::openLink(std::size_t number) {
    // Zero is refused before the subtraction, which would wrap around on an unsigned number. After
    // a failed load page_ has no links, so every number is refused.
    if (number == 0 || number > page_.links.size()) return false;
    return NoticeOpener::open(page_.links[number - 1].url);
}

void Notice::close(ZTObject*) {
    if (!isVisible()) return;
    // Held to the end, because the removal below makes the parent let go of the notice.
    Ref<Notice> keep(this);
    setVisible(false);
    KWUC::sharedKWUC()->setShowNotice(0);
    stopLoading();
    // Set before the removal, so that onExit finds the showing already ended and skips its own
    // clearing.
    state_ = State::Hidden;
    panel_ = nullptr;
    SoundController::sharedSoundController()->buttonClickSound();
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

// Ends the showing when the notice leaves the stage without close, for example together with its
// parent.
void Notice::onExit() {
    ZTLayer::onExit();
    // Leaving the screen ends the showing; what is left is cleared by the next show.
    if (state_ != State::Hidden) {
        setVisible(false);
        KWUC::sharedKWUC()->setShowNotice(0);
        stopLoading();
        // A pop-up sequence still waiting would otherwise be able to make the notice visible
        // again.
        stopAllActions();
        state_ = State::Hidden;
    }
}

bool Notice::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // Every touch but those inside the confirm button, which its menu was offered first.
    if (ZTMenuItem* confirm = confirmMenuItem_.get()) {
        const CGPoint p = confirm->convertTouchToNodeSpace(touch);
        const CGSize size = confirm->contentSize();
        // The comparisons are strict, so a touch exactly on the button's edge counts as outside
        // and is taken by the notice.
        if (p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height) return false;
    }
    return true;
}
