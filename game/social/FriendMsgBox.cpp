/*
 * Composes and sends one message per opening of a shared pop-up. show clears the old content and
 * builds the paper, text field and buttons for one addressee; sendClick checks the text, sends it
 * and closes the composer on success. Two things guard the late reply: sending_, which blocks a
 * second send and the close button, and the opening's ticket, which tells whether the composer is
 * still the one that sent. clearOpening drops the field, and the other methods take a null field
 * as nothing to type in.
 */
#include "game/social/FriendMsgBox.h"

#include <fmt/format.h>

#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/TapCell.h"

namespace {

ZTLayer* msgBoxPromptLayer(ZTLayer* fallback) {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : fallback;
}

}  // namespace

MsgBox* MsgBox::sharedMsgBox() { return sharedPopUp<MsgBox>(); }

bool MsgBox::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("MainHorn", "Common_Sheet.plist");
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

void MsgBox::show(const nlohmann::json& addressee, ZTLayer* layer) {
    if (!layer) return;
    // The one instance may still stand on the layer of an earlier opening, so it leaves that
    // before it is added to the new one below.
    leaveLastLayer();
    ui::loadSheet("FriendOptionBG", "Friend_Sheet.plist");
    // The paper and the close button are drawn from the item pop-up's and the bars' sheets.
    ui::loadSheet("AlertBBG", "ItemIntro_Sheet.plist");
    ui::loadSheet("CloseButtonOff", "CommonBar_Sheet.plist");
    parentLayer_ = layer;
    // Kept as a member because sendClick reads f_uid from it long after show has returned.
    thisDataDict_ = addressee;
    removeAllChildrenWithCleanup(true);

    ZTSprite* background = ui::addSprite(this, "AlertBBG", CGPointZero);
    background->setScaleY(0.76f);
    ui::addOutlinedLabel(this, fmt::format("给{}留言", ztJsonString(ztJsonMember(addressee, "f_nick"))),
                         {.size = 16, .colour = {172, 36, 1}, .box = {200, 30}}, CGPointMake(0, 92),
                         {.width = 1, .colour = {255, 255, 255}});
    // Held beside the field because ztTouchBegan tests touches against this sprite's box.
    msgInputBG_ = ui::addSprite(this, "AlertBBGMask", CGPointMake(0, 12));
    msgInput_ = ZTTextInput::textFieldWithSprite(msgInputBG_.get(), "仙友～近日可好！", CGSizeMake(220, 160),
                                                 ui::kGameFont, 14, 0);
    msgInput_->setMaxLength(kMaxLength);
    msgInput_->setHoldColor(ztColor3B{172, 36, 1});
    msgInput_->setRealColor(ztColor3B{133, 21, 1});
    addChild(msgInput_.get(), 1);
    ui::addButton(this, {.normal = "CloseButtonOff", .pressed = "CloseButtonOn", .priority = kTouchPriority},
                  CGPointMake(-50, -76), this, ZT_SELECTOR(MsgBox, closeClick));
    ui::addButton(this, {.normal = "sendButtonOff", .pressed = "sendButtonOn", .priority = kTouchPriority},
                  CGPointMake(50, -76), this, ZT_SELECTOR(MsgBox, sendClick));
    ui::logPageView(this, kPageName);

    const Helper* helper = Helper::sharedHelper();
    setPosition(CGPointMake(helper->winSizeW(), helper->winSizeH() + 108));
    layer->addChild(this, kZOrder);
    opened();
}

void MsgBox::clearOpening() {
    // Both references go along with the children. From here on sendClick returns at once and
    // ztTouchBegan claims every touch.
    msgInput_ = nullptr;
    msgInputBG_ = nullptr;
    removeAllChildrenWithCleanup(true);
}

void MsgBox::sendClick(ZTObject*) {
    if (sending_ || !msgInput_) return;
    const std::string text = msgInput_->getText();
    const std::uint32_t length = ZTTextInput::lenghtWithString(text);
    // The limit itself passes: 140 characters are sent, 141 are refused, and so is an empty text.
    // The field's own maximum does not replace this test.
    if (text.empty() || length > kMaxLength) {
        FoundationUI::shared().showToast(kLengthText, msgBoxPromptLayer(this));
        return;
    }
    sending_ = true;
    // Marks the opening this message belongs to, so the reply can be checked against it.
    const PopUpOpenings::Ticket ticket = opening();
    Ref<MsgBox> self(this);
    // A call that could not be sent never answers: the composer stays open, ready to send or close.
    sending_ = GameCall::send(
        msgBoxPromptLayer(this), kPath,
        {{"friend_id", ztJsonString(ztJsonMember(thisDataDict_, "f_uid"))}, {"content", text}},
        [self, ticket](const nlohmann::json& payload) {
            // Cleared before the checks, so a null or outdated reply also frees the composer.
            // sending_ is not tied to an opening: a composer opened anew during a call cannot send
            // until that call has ended.
            self->sending_ = false;
            if (payload.is_null() || !self->stillOpen(ticket)) return;
            // Shown on the root layer when there is one, so closing the composer next does not
            // take the toast with it.
            FoundationUI::shared().showToast(kSentText, msgBoxPromptLayer(self.get()));
            self->close();
        },
        {.action = kAction, .replyWhenDealtWith = true}, [self] { self->sending_ = false; });
}

void MsgBox::closeClick(ZTObject*) { closeUnlessSending(); }

void MsgBox::closeUnlessSending() {
    if (sending_) return;
    close();
}

bool MsgBox::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // The field is unmarked first, so a touch beside it leaves it unclicked. Only a touch inside
    // the background marks it again and returns false, which lets the touch go on to the field.
    if (msgInput_) {
        msgInput_->setClicked(false);
        if (msgInputBG_ && ui::touchInBox(msgInputBG_.get(), touch, false)) {
            msgInput_->setClicked(true);
            return false;
        }
    }
    return true;
}
