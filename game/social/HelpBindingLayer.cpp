/*
 * Binds the account to an address and password typed into two fields, then locks itself. init
 * builds the fields and the button and ends with soulbound, which locks the page at once for a
 * bound account. Otherwise bindingAccount sends both texts, and requestFinished stores the address
 * and calls soulbound again. Whether the page locks rests on KWUC isBinding alone, not on which
 * method asked.
 */
#include "game/social/HelpBindingLayer.h"

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/labels/ZTTextInput.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr ztColor3B kHelpBindingTextColour{47, 27, 16};
constexpr ztColor3B kHelpBindingHoldColour{132, 102, 78};
constexpr const char* kHelpBindingInputFont = "Helvetica-Bold";

// Gives null when the field cannot be made. The background is already on the page by then, so the
// caller has to give up the whole page, as init does.
ZTTextInput* helpBindingInput(ZTNode* page, CGPoint at, const char* holder, std::uint32_t maxLength) {
    ZTSprite* background = ui::addSprite(page, "PPInputBG", at);
    ZTTextInput* input =
        ZTTextInput::textFieldWithSprite(background, holder, CGSizeMake(180, 20), kHelpBindingInputFont, 14, 1);
    if (!input) return nullptr;
    input->setMaxLength(maxLength);
    input->setHoldColor(kHelpBindingHoldColour);
    input->setRealColor(kHelpBindingTextColour);
    // The field draws its text over the background where that stands; the node itself stays at the origin.
    page->addChild(input);
    return input;
}

// A note of the page: the game's font, left- and top-aligned in its box.
ZTLabelTTF* helpBindingNote(ZTNode* page, const std::string& text, float size, CGSize box, CGPoint at) {
    ZTLabelTTF* label = ZTLabelTTF::labelWithString(text, ui::kGameFont, size, box, kZTTextAlignmentLeft,
                                                    kZTVerticalTextAlignmentTop);
    label->setColor(kHelpBindingTextColour);
    label->setPosition(at);
    page->addChild(label);
    return label;
}

}  // namespace

HelpBindingLayer* HelpBindingLayer::layer() { return ztCreate<HelpBindingLayer>(ZT_INIT(init)); }

bool HelpBindingLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("HelpMainTitle", "Help_Sheet.plist");
    // Has to come before helpBindingInput, whose background sprite is a frame of this sheet.
    ui::loadSheet("PPInputBG", "PassPort_Sheet.plist");
    setTouchEnabled(true);
    ui::logPageView(this, "HelpBindingLayer");
    const Helper* helper = Helper::sharedHelper();
    ui::addSprite(this, "CommonNavBG", helper->cp(0, 134));
    ui::addSprite(this, "HelpBindingTitle", helper->cp(0, 135));
    ui::addButton(this, {"CommonReturnButtonOff", "CommonReturnButtonOn"}, helper->cp(-105, 140), this,
                  ZT_SELECTOR(HelpBindingLayer, returnLayer));

    emailInput_ = helpBindingInput(this, helper->cpYF(18, 25, 0), "请输入帐号(Email)", kEmailMaxLength);
    passwordInput_ = helpBindingInput(this, helper->cpYF(18, -24, 0), "请输入密码", kPasswordMaxLength);
    // soulbound and bindingAccount use both fields without a null check, so the page must not come
    // to life with one missing.
    if (!emailInput_ || !passwordInput_) return false;
    passwordInput_->setPassword(true);

    // The panel frames both fields and the button: it lies under them.
    ui::addSprite(this, "PPBindingWindow", helper->cpYF(0, -30, 0), -1);
    ZTMenuItemImage* confirm = ui::addButton(this, {"ConfirmButtonOff", "ConfirmButtonOn"}, helper->cpYF(0, -70, 0),
                                             this, ZT_SELECTOR(HelpBindingLayer, bindingAccount));
    // The menu around the button is kept rather than the button, because soulbound hides the menu
    // as a whole.
    bindingMenu_ = ui::menuOf(confirm);

    helpBindingNote(this, "提醒:", 14, CGSizeMake(100, 30), helper->cpYF(-70, -110, 0));
    helpBindingNote(this, "1、每个初始帐号只能被绑定一次!\n2、绑定帐号无需单独注册\n3、下次游戏请使用绑定的帐号登录", 12,
                    CGSizeMake(200, 160), helper->cpYF(20, -176, 0));
    // Stays at the end: for a bound account it needs the fields and the menu in place, and its
    // mask has to be added after the panel, which has the same z order of -1, to cover it.
    soulbound();
    return true;
}

void HelpBindingLayer::soulbound() {
    // bound_ lets the lock happen once; a second pass would add another mask and another text.
    // While isBinding is false nothing changes, and the player can edit the fields and confirm
    // again.
    if (bound_ || !KWUC::sharedKWUC()->isBinding()) return;
    bound_ = true;
    bindingMenu_->setVisible(false);
    emailInput_->setIsEnabled(false);
    passwordInput_->setIsEnabled(false);
    const Helper* helper = Helper::sharedHelper();
    ui::addSprite(this, "PPBindingWindowMask", helper->cpYF(0, -30, 0), -1);
    // Wide enough for the whole sentence on one line.
    helpBindingNote(this, kBoundText, 16, CGSizeMake(160, 30), helper->cpYF(0, -10, 0));
}

void HelpBindingLayer::bindingAccount(ZTObject* /*sender*/) {
    const std::string& email = emailInput_->realString();
    const std::string& password = passwordInput_->realString();
    if (email.empty() || password.empty()) {
        // Either text missing ends the tap here, before any request is made.
        CloudTip::load(this, this)->show(kEmptyText);
        return;
    }
    // The fields keep their texts while the call runs, and requestFinished depends on that: it
    // takes the address from the field, not from the reply.
    GameCall::call(this, kPath, {{"email", email}, {"password", password}, {"os", "0"}},
                   &HelpBindingLayer::requestFinished,
                   {.action = "binding", .host = Settings::shared().accountHost});
}

void HelpBindingLayer::requestFinished(const nlohmann::json& /*payload*/) {
    // Any reply CryptMan accepts is a binding; the password goes no further.
    const std::string email = emailInput_->realString();
    // The account row is written first, and KWUC hears of the address only if that worked, so the
    // running game does not take on an address the device failed to store. userReg gets an empty
    // second argument in place of the password.
    if (UserMan::sharedUserMan()->userReg(email, {})) KWUC::sharedKWUC()->setUserEmail(email);
    soulbound();
}

void HelpBindingLayer::returnLayer(ZTObject* /*sender*/) {
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER", ZTString::stringWithString("HelpMainLayer"));
}
