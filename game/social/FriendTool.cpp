/*
 * Fills the friend panel for one record, sends its requests and applies the replies. show resets
 * the shared instance, draws the background and the bare buttons at once and asks for the energy
 * state; the captions and the permission to send or accept come only when showPage handles that
 * reply. Every request carries the ticket of its opening and an action tag, and requestFinished
 * branches on the tag to update the labels and tell the screen. canSend_, canRec_ and isSend_
 * decide whether a tap leads to a request.
 */
#include "game/social/FriendTool.h"

#include <fmt/format.h>

#include <optional>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/TopBar.h"
#include "game/social/FriendLayer.h"
#include "game/social/FriendMsgBox.h"

namespace {

const ztColor3B kFriendToolPlain{243, 231, 207};
const ztColor3B kFriendToolGreen{0, 255, 0};
constexpr const char* kFriendToolFont = "Helvetica-Bold";

// Calls, toasts, the deletion alert and the composer are all given the root layer; the panel
// stands in only while there is no root.
ZTLayer* friendToolRequestLayer(ZTLayer* fallback) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : fallback;
}

// The panel's texts hang from the top of their boxes.
ZTLabelTTF* friendToolLabel(ZTNode* parent, const std::string& text, const ui::TextStyle& style, CGPoint position) {
    ZTLabelTTF* label = ui::addLabel(parent, text, style, position);
    label->setVerticalAlignment(kZTVerticalTextAlignmentTop);
    return label;
}

// The box is 50 high and the text hangs from its top, so a caption is placed about 16 points below
// the line it belongs to: the send line is at 22.5, its text at 6.
ui::TextStyle friendToolText(float size, ztColor3B colour, float width = 120,
                             ztHAlignment align = kZTTextAlignmentCenter) {
    return {.font = kFriendToolFont, .size = size, .colour = colour, .box = {width, 50}, .align = align};
}

}  // namespace

FriendTool* FriendTool::sharedFriendTool() { return sharedPopUp<FriendTool>(); }

bool FriendTool::init() {
    if (!ZTLayer::init()) return false;
    // Registered as the panel enters, before its menus: they are asked first.
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

void FriendTool::show(const CardRecordRef& record, ZTLayer* layer) {
    // A null record or layer leaves the current opening as it is, since nothing has been touched
    // yet.
    if (!record || !layer) return;
    // Comes before the rest, so that the panel is off its old layer by the time addChild puts it
    // on the new one.
    leaveLastLayer();
    ui::loadSheet("MainHorn", "Common_Sheet.plist");
    ui::loadSheet("FriendOptionBG", "Friend_Sheet.plist");
    // The round close button is drawn from the welcome sheet.
    ui::loadSheet("CloseButtonCircle", "Welcome_Sheet.plist");
    parentLayer_ = layer;
    thisCardDict_ = record;
    // The instance is shared, so the last friend's permissions are wiped here. Until the reply
    // arrives, taps on send and accept do nothing.
    canSend_ = canRec_ = isSend_ = false;
    removeAllChildrenWithCleanup(true);

    ZTSprite* background = ui::addSprite(this, "FriendOptionBG", CGPointZero);
    const CGSize size = background->contentSize();
    using Click = void (FriendTool::*)(ZTObject*);
    // In the order of kLineY, top to bottom; a line and its handler are matched by index alone.
    static constexpr Click clicks[5] = {&FriendTool::sendClick, &FriendTool::recClick, &FriendTool::msgClick,
                                        &FriendTool::delClick, &FriendTool::closeClick};
    for (int k = 0; k < 5; ++k) {
        const Click click = clicks[k];
        ui::addButton(this, {.normal = "FriendOptionLineOff", .pressed = "FriendOptionLineOn", .pressAnimation = false},
                      CGPointMake(0, kLineY[k]),
                      [this, click](ZTMenuItem* sender) { (this->*click)(sender); });
    }
    // The background is centred on the origin, so half its size is its top right corner and the
    // button sits 6 points in from it.
    ui::addButton(this, {.normal = "CloseButtonCircle", .pressed = "CloseButtonCircle",
                         .priority = kCloseButtonPriority},
                  CGPointMake(size.width / 2 - 6, size.height / 2 - 6), this, ZT_SELECTOR(FriendTool, closeClick));
    ui::logPageView(this, kPageName);

    const Helper* helper = Helper::sharedHelper();
    setPosition(CGPointMake(helper->winSizeW(), helper->winSizeH()));
    layer->addChild(this, kZOrder);
    // Goes before request, which takes its ticket from opening(); the reply is later checked
    // against that ticket.
    opened();
    request(kMorePath, "friend", false);
}

void FriendTool::clearOpening() {
    // Both point at children without owning them, so they are cleared together with the children.
    sendBtnLabel_ = recBtnLabel_ = nullptr;
    removeAllChildrenWithCleanup(true);
}

std::string FriendTool::friendId() const {
    return thisCardDict_ ? ztJsonString(ztJsonMember(*thisCardDict_, "f_uid")) : std::string();
}

void FriendTool::request(const char* path, const char* action, bool overlay) {
    const PopUpOpenings::Ticket ticket = opening();
    // Held by the callback, so the panel exists when the reply comes; whether it is still the same
    // opening is a separate question, answered by the ticket. The tag is a string of its own
    // because the callback runs after this method has returned.
    Ref<FriendTool> self(this);
    const std::string tag = action;
    GameCall::send(
        friendToolRequestLayer(this), path, {{"friend_id", friendId()}},
        [self, ticket, tag](const nlohmann::json& payload) {
            if (self->stillOpen(ticket)) self->requestFinished(tag, payload);
        },
        {.loading = overlay ? GameCallOptions::Loading::Animated : GameCallOptions::Loading::None, .action = tag});
}

// Needs thisCardDict_ set, as it is dereferenced unchecked. Name, level, rank and strength come
// from the record that show was given; the payload supplies only the energy state.
void FriendTool::showPage(const nlohmann::json& payload) {
    const nlohmann::json& card = *thisCardDict_;
    friendToolLabel(this, ztJsonString(ztJsonMember(card, "f_nick")),
                 friendToolText(14, kFriendToolPlain, 120, kZTTextAlignmentLeft), CGPointMake(33, 74));
    if (MiniCard* mini = MiniCard::loadCardWithDict(card)) {
        mini->setPosition(CGPointMake(-60, 70));
        addChild(mini);
    }
    const ui::TextStyle small = friendToolText(10, kFriendToolPlain, 120, kZTTextAlignmentLeft);
    friendToolLabel(this, fmt::format("等级：{}", ztJsonString(ztJsonMember(card, "f_player_level"))), small,
                 CGPointMake(34, 56));
    friendToolLabel(this, fmt::format("仙阶：{}", ztJsonString(ztJsonMember(card, "f_ranking"))), small,
                 CGPointMake(34, 42));
    friendToolLabel(this, fmt::format("实力：{}", ztJsonString(ztJsonMember(card, "f_pve_strength"))), small,
                 CGPointMake(34, 28));

    canSend_ = true;
    isSend_ = false;
    // 1 means energy already went to this friend today: sending is barred, and isSend_ lets
    // recClick past its last check.
    if (ztJsonInt(ztJsonMember(payload, "f_give_energy")) == 1) {
        canSend_ = false;
        isSend_ = true;
        sendBtnLabel_ = friendToolLabel(this, "今日已请教", friendToolText(14, kFriendToolPlain), CGPointMake(0, 6));
    } else {
        sendBtnLabel_ = friendToolLabel(this, "谈经论道", friendToolText(14, kFriendToolGreen), CGPointMake(0, 6));
    }

    canRec_ = true;
    // 1 is already accepted, and the text names the points (5 gives 今日论道获得5点精力值); 2 is nothing to
    // accept. Any other value leaves accepting open.
    const int received = ztJsonInt(ztJsonMember(payload, "f_rec_energy"));
    if (received == 1) {
        canRec_ = false;
        recBtnLabel_ = friendToolLabel(
            this,
            fmt::format("今日论道获得{}点精力值", ztJsonString(ztJsonMember(payload, "f_last_rec_energy_points"))),
            friendToolText(12, kFriendToolPlain, 150), CGPointMake(0, -20));
    } else if (received == 2) {
        canRec_ = false;
        recBtnLabel_ = friendToolLabel(this, "没有论道请求", friendToolText(14, kFriendToolPlain, 150), CGPointMake(0, -20));
    } else {
        recBtnLabel_ = friendToolLabel(this, "接受论道", friendToolText(14, kFriendToolGreen, 150), CGPointMake(0, -20));
    }
    friendToolLabel(this, "飞剑传书", friendToolText(14, kFriendToolPlain), CGPointMake(0, -48));
    friendToolLabel(this, "割袍断义", friendToolText(14, kFriendToolPlain), CGPointMake(0, -75));
    friendToolLabel(this, "关闭", friendToolText(14, kFriendToolPlain), CGPointMake(0, -105));
}

void FriendTool::requestFinished(const std::string& action, const nlohmann::json& payload) {
    // Locked for the whole method, so the screen survives its own callbacks. If it is gone or does
    // not listen, the panel still updates itself.
    Ref<ZTLayer> screen = parentLayer_.lock();
    auto* listener = dynamic_cast<FriendToolListener*>(screen.get());
    if (action == "friend") {
        showPage(payload);
    } else if (action == "send") {
        if (sendBtnLabel_) {
            sendBtnLabel_->setString("今日已请教");
            sendBtnLabel_->setColor(kFriendToolPlain);
        }
        // From here on recClick no longer answers with the not-sent toast, without a new
        // "friend/more".
        isSend_ = true;
        if (listener && thisCardDict_) listener->setSendTag(*thisCardDict_);
    } else if (action == "rec") {
        if (recBtnLabel_) {
            recBtnLabel_->setString(
                fmt::format("今日论道获得{}点精力值", ztJsonString(ztJsonMember(payload, "f_rec_energy_points"))));
            recBtnLabel_->setColor(kFriendToolPlain);
            recBtnLabel_->setFontSize(12);
        }
        // A reply without a usable energy figure leaves the top bar as it was.
        if (const std::optional<int> energy = ztJsonFigureOf(payload, "f_energy")) {
            TopBar::sharedTopBar()->setPlayerEnergy(*energy);
        }
        if (listener && thisCardDict_) listener->setRecTag(*thisCardDict_);
    } else if (action == "del") {
        // Keeps the panel referenced while the screen reloads and close takes the panel down.
        Ref<FriendTool> keep(this);
        if (listener) listener->reloadPage();
        close();
    }
}

void FriendTool::closeClick(ZTObject*) { close(); }

void FriendTool::sendClick(ZTObject*) {
    if (!canSend_) return;
    request(kSendPath, "send", true);
}

void FriendTool::recClick(ZTObject*) {
    if (!canRec_) return;
    const KWUC* state = KWUC::sharedKWUC();
    ZTLayer* layer = friendToolRequestLayer(this);
    // Checked before the sent test, so a player at 50 of 50 who has also sent nothing sees the
    // full text. Energy above the cap is refused as well.
    if (state->userEnergy() >= state->userMaxEnergy()) {
        FoundationUI::shared().showToast(kFullText, layer);
        return;
    }
    if (!isSend_) {
        FoundationUI::shared().showToast(kNotSentText, layer);
        return;
    }
    request(kRecPath, "rec", true);
}

void FriendTool::msgClick(ZTObject*) {
    if (!thisCardDict_) return;
    // Built as a separate object before close, with the two values copied out of the record.
    const nlohmann::json addressee = {{"f_uid", ztJsonMember(*thisCardDict_, "f_uid")},
                                      {"f_nick", ztJsonMember(*thisCardDict_, "f_nick")}};
    Ref<FriendTool> keep(this);
    MsgBox::sharedMsgBox()->show(addressee, friendToolRequestLayer(this));
    close();
}

void FriendTool::delClick(ZTObject*) {
    AlertOptions options;
    options.twoButtons = true;
    FoundationUI::shared().showAlert(std::string(kDelQuestion), friendToolRequestLayer(this), this, options);
}

void FriendTool::zTAClose(ZTAlert*) {
    // The alert does not belong to the panel, so the panel may have closed while the question
    // stood; the answer counts only while it is running.
    if (!running()) return;
    request(kDelPath, "del", true);
}

bool FriendTool::ztTouchBegan(ZTTouch*, ZTEvent*) { return true; }
