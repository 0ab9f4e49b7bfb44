/*
 * Puts a modal sign-in panel on the running scene and links its two fields and two buttons to the
 * channel kit. showOver creates the panel, initWithKit builds its children, and onEnter registers
 * it for touches and kit notices until onExit. submit hands the typed name and password to the
 * kit, whose answer comes back through channelKitNotice and either closes the panel or changes its
 * message line. giveUp closes the panel first and then tells the kit.
 */
#include "app/KitPanel.h"

#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/core/transitions/ZTTransition.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItemLabel.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/labels/ZTTextInput.h"
#include "platform/kit/StandInChannelKit.h"
#include "platform/log/Log.h"

namespace {

constexpr float kWidth = 260;
constexpr float kHeight = 200;
constexpr float kFieldWidth = 200;
constexpr float kFieldHeight = 28;

}  // namespace

void KitLoginPanel::showOver(platform::StandInChannelKit* kit) {
    ZTScene* scene = ZTDirector::sharedDirector()->runningScene();
    // During a transition the panel goes on the scene that stays.
    if (auto* transition = dynamic_cast<ZTTransitionScene*>(scene)) scene = transition->inScene();
    if (!scene || !kit) return;
    // The tag allows one panel per scene: a second call while one is open changes nothing, and the
    // text already typed stays.
    if (scene->getChildByTag(kTag)) return;
    if (KitLoginPanel* panel = ztCreate<KitLoginPanel>(ZT_INIT(initWithKit, kit))) {
        scene->addChild(panel, kZOrder, kTag);
        platform::log::gameLog.debug("channel kit: the login panel is shown");
    }
}

bool KitLoginPanel::initWithKit(platform::StandInChannelKit* kit) {
    if (!ZTLayer::init()) return false;
    kit_ = kit;
    const CGSize win = ZTDirector::sharedDirector()->winSize();
    const CGPoint centre = CGPointMake(win.width / 2, win.height / 2);

    // Children of equal z-order draw in the order they are added, so this dimming layer comes
    // first, then the box, then what stands on it.
    addChild(ZTLayerColor::layerWithColor(ztColor4B{0, 0, 0, 140}, win.width, win.height));
    ZTLayerColor* box = ZTLayerColor::layerWithColor(ztColor4B{250, 248, 240, 255}, kWidth, kHeight);
    // A layer is placed by its lower left corner, the labels by their centre. In a 320 x 480
    // window the centre is (160, 240) and the box starts at (30, 140).
    box->setPosition(CGPointMake(centre.x - kWidth / 2, centre.y - kHeight / 2));
    addChild(box);

    ZTLabelTTF* title = ZTLabelTTF::labelWithString("渠道帐号登录", "Helvetica-Bold", 16);
    title->setColor(ztColor3B{40, 40, 40});
    title->setPosition(CGPointMake(centre.x, centre.y + 78));
    addChild(title);

    // Two fields: each a white backdrop and the text node over it.
    auto field = [&](float y, const char* holder, bool password) {
        ZTLayerColor* backdrop = ZTLayerColor::layerWithColor(ztColor4B{255, 255, 255, 255}, kFieldWidth, kFieldHeight);
        backdrop->setPosition(CGPointMake(centre.x - kFieldWidth / 2, y - kFieldHeight / 2));
        addChild(backdrop);
        ZTSprite* area = ZTSprite::spriteWithTexture(nullptr);
        area->setTextureRect(CGRect{CGPointZero, CGSizeMake(kFieldWidth, kFieldHeight)});
        area->setPosition(CGPointMake(centre.x, y));
        area->setVisible(false);  // the field's touch area only
        addChild(area);
        ZTTextInput* input = ZTTextInput::textFieldWithSprite(area, holder, CGSizeMake(kFieldWidth - 8, kFieldHeight),
                                                              "Helvetica", 14, 1);
        input->setMaxLength(32);
        input->setPassword(password);
        input->setHoldColor(ztColor3B{150, 150, 150});
        input->setRealColor(ztColor3B{20, 20, 20});
        addChild(input);
        return input;
    };
    // Heights are offsets from the centre. With fields 28 points high, this one covers +26 to +54
    // and the next -10 to +18, which leaves 8 points between them; the message at -26 and the
    // buttons at -62 still fit in the box, which ends at -100.
    name_ = field(centre.y + 40, "帐号", false);
    password_ = field(centre.y + 4, "密码", true);

    // Starts empty and is the one place for feedback: submit and channelKitNotice both write to
    // it, each replacing the text before.
    message_ = ZTLabelTTF::labelWithString("", "Helvetica", 11);
    message_->setColor(ztColor3B{200, 30, 30});
    message_->setPosition(CGPointMake(centre.x, centre.y - 26));
    addChild(message_);

    auto button = [this](const char* text, const ZTMenuSelector& selector) {
        ZTLabelTTF* label = ZTLabelTTF::labelWithString(text, "Helvetica-Bold", 16);
        label->setColor(ztColor3B{30, 90, 170});
        return ZTMenuItemLabel::itemWithLabel(label, this, selector);
    };
    ZTMenu* menu = ZTMenu::menuWithItems({button("登录", ZT_SELECTOR(KitLoginPanel, submit)),
                                          button("取消", ZT_SELECTOR(KitLoginPanel, giveUp))});
    // At fixed places, so that a script can tap them: 55 points left and right of the centre.
    menu->setPosition(CGPointZero);
    // The items come back in the order they were passed above, so the index tells which button is
    // which. With the menu at the origin, their positions are in the panel's own points: 105 and
    // 215 across in a window 320 wide.
    ZTMenuItem* ok = dynamic_cast<ZTMenuItem*>(menu->children()->objectAtIndex(0));
    ZTMenuItem* cancel = dynamic_cast<ZTMenuItem*>(menu->children()->objectAtIndex(1));
    if (ok) ok->setPosition(CGPointMake(centre.x - 55, centre.y - 62));
    if (cancel) cancel->setPosition(CGPointMake(centre.x + 55, centre.y - 62));
    // Lower numbers are served first. At -132 the buttons get a touch before the panel, which at
    // -130 would swallow it and leave them dead.
    menu->setTouchPriority(kTouchPriority - 2);
    addChild(menu);
    return true;
}

void KitLoginPanel::submit(ZTObject* /*sender*/) {
    // Further taps are ignored while the kit is still working on a request, so one sign-in runs at
    // a time.
    if (!kit_ || kit_->isBusy()) return;
    // The name alone is checked here; the password goes to the kit as typed.
    if (name_->getText().empty()) {
        message_->setString("请输入帐号");
        return;
    }
    // Written before submitLogin, so that an error reported during that call would replace this
    // text and not be overwritten by it.
    message_->setString("登录中...");
    name_->setClicked(false);
    password_->setClicked(false);
    kit_->submitLogin(name_->getText(), password_->getText());
}

void KitLoginPanel::giveUp(ZTObject* /*sender*/) {
    // Leaving the parent may drop the last reference, and kit_ is still read after that.
    Ref<KitLoginPanel> keep(this);
    // Going off stage runs onExit, which takes the panel off the kit's listeners, so it no longer
    // hears what giveUpLogin may announce.
    removeFromParentAndCleanup(true);
    if (kit_) kit_->giveUpLogin();
}

void KitLoginPanel::onEnter() {
    // Both registrations are undone in onExit. Keep them paired, or the dispatcher or the kit
    // would go on calling a panel that has left the stage.
    ZTDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, kTouchPriority, true);
    if (kit_) kit_->addListener(this);
    ZTLayer::onEnter();
}

void KitLoginPanel::onExit() {
    ZTDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    if (kit_) kit_->removeListener(this);
    ZTLayer::onExit();
}

// Claiming the touch, together with the swallow flag passed in onEnter, is what keeps it from the
// game below.
bool KitLoginPanel::ztTouchBegan(ZTTouch* /*touch*/, ZTEvent* /*event*/) { return true; }

void KitLoginPanel::channelKitNotice(const platform::ChannelKitNotice& notice) {
    // The panel may remove itself below; this keeps it alive until the method returns.
    Ref<KitLoginPanel> keep(this);
    switch (notice.event) {
        case platform::ChannelKitEvent::LoginResult:
        case platform::ChannelKitEvent::RegistrationResult:
            // A result event does not close the panel by itself: the kit must also say it is
            // logged in. Otherwise the panel stays open for another try.
            if (kit_ && kit_->isLogined()) removeFromParentAndCleanup(true);
            break;
        case platform::ChannelKitEvent::Error:
            // The kit's own reason is preferred; the fixed text stands in when it gives none.
            message_->setString(notice.message.empty() ? std::string("登录失败") : notice.message);
            break;
        default:
            break;
    }
}
