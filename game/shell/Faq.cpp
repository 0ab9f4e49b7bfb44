/*
 * Runs an animated icon that toggles a scrolling text pop-up. A touch that begins on the icon sets
 * isDown_, and its end calls showIntro, which opens or closes according to introRunning_. The
 * pop-up is built anew at each opening and hangs on the root layer instead of under the icon, so
 * the icon has to close it explicitly when it leaves the stage. running_ covers the icon's own
 * life from initFaq to closeFaq, and registered_ pairs the touch registration with its removal.
 */
#include "game/shell/Faq.h"

#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/TapCell.h"

namespace {

constexpr float kIconScale = 0.8f;
constexpr ztColor3B kTextColour{135, 72, 18};
// The scrolling area: its size and where its lower-left corner stands in the pop-up.
constexpr float kScrollSide = 180;
// With a side of 180 the area reaches from here to x 84 and y 89, so it lies around the pop-up's
// centre.
constexpr CGPoint kScrollAt{-96, -91};

ZTTouchDispatcher* dispatcher() { return ZTDirector::sharedDirector()->touchDispatcher(); }

}  // namespace

Faq* Faq::loadFaq(int introId, ZTLayer* layer, ZTObject* commander) {
    return ztCreate<Faq>(ZT_INIT(initFaq, introId, layer, commander));
}

bool Faq::initFaq(int introId, ZTLayer*, ZTObject*) {
    if (!ZTNode::init()) return false;
    introID_ = introId;
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // The first icon loads the sheet and the animation together; later icons find FAQ01 in the
    // cache and skip both.
    if (!frames->checkSpriteFrameByName("FAQ01")) {
        frames->addSpriteFramesWithFile("FAQ_AniSheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("FAQ.plist");
    }
    faqSprite_ = ui::addSprite(this, "FAQ01", CGPointZero);
    faqSprite_->setScale(kIconScale);
    // Without the animation in the cache the icon still works, as a still picture.
    if (ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName("FAQ")) {
        faqSprite_->runAction(ZTRepeatForever::actionWithAction(ZTAnimate::actionWithAnimation(animation)));
    }
    setZOrder(kZOrder);
    // Set here and not on entering the stage, so closeFaq also works on an icon that was never
    // added to a layer.
    running_ = true;
    return true;
}

std::string Faq::introText(const std::string& stored) {
    std::string text;
    text.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The stored characters a, \, n, b come out as a, line break, b. A backslash before
        // another character, or as the last one, is copied as it is; the length test keeps the
        // look ahead inside the string.
        if (stored[i] == '\\' && i + 1 < stored.size() && stored[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += stored[i];
        }
    }
    return text;
}

void Faq::showIntro() {
    if (introRunning_) {
        closeIntro();
    } else {
        openIntro();
    }
}

void Faq::openIntro() {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    // Leaves before introRunning_ is set, so the next tap tries to open again instead of closing a
    // pop-up that does not exist.
    if (!root) return;
    introRunning_ = true;
    const Helper* helper = Helper::sharedHelper();
    introLayer_ = ZTLayer::node();
    ZTLayer* popUp = introLayer_.get();
    popUp->setAnchorPoint(CGPointZero);
    popUp->setPosition(helper->cp(0, 0));
    popUp->setZOrder(kZOrder);

    ui::addSprite(popUp, "FAQBG", CGPointZero)->setScale(0.8f);
    ui::addLabel(popUp, "攻略", {.size = 16, .colour = kTextColour, .box = {100, 50}}, CGPointMake(0, 109));

    // The shared list scroller, taken from wherever it stood before.
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithWH(popUp, kScrollSide, kScrollSide);
    scroller->setPosition(kScrollAt);
    scroller->setContentWH(kScrollSide, kScrollSide);
    scroller->setTypeUsed(2);
    scroller->onlyScroll();

    const std::string stored = ztJsonString(ztJsonMember(SqlMan::sharedSqlMan()->getFAQData(introID_), "f_intro"));
    // Left and top aligned in a box twice the content's height, centred on the
    // content's bottom edge: the first line stands at the content's top and
    // whatever runs past its bottom is never scrolled into view.
    introLabel_ = ZTLabelTTF::labelWithString(introText(stored), "Helvetica-Bold", 12, CGSizeMake(168, 1000),
                                              kZTTextAlignmentLeft, kZTVerticalTextAlignmentTop);
    introLabel_->setColor(kTextColour);
    // The 168 by 1000 box spans x 12 to 180 and y -500 to 500 around this point, and its top meets
    // kContentHeight. A change of that height needs the box height changed with it.
    introLabel_->setPosition(CGPointMake(96, 0));
    VKScrollView* view = scroller->scrollView();
    view->addChild(introLabel_.get());
    scroller->setContentHeight(kContentHeight, true);
    view->setBounces(false);

    closeItem_ = ui::addButton(popUp, {.normal = "CloseButtonOff", .pressed = "CloseButtonOn", .priority = kTouchPriority},
                               CGPointMake(-32, helper->is4Inch() ? -167 : -159), this, ZT_SELECTOR(Faq, close));
    // The menu is window-sized and scales about the window's middle: scaled
    // by 0.8 it shows the button centred below the text, 111 points below
    // the pop-up's centre on both windows (hence the two places).
    ui::menuOf(closeItem_.get())->setScale(0.8f);

    root->addChild(popUp, kZOrder);
    popUp->setScale(0.01f);
    popUp->runAction(ZTSequence::actions(
        {ZTScaleTo::actionWithDuration(0.2f, 1.1f), ZTScaleTo::actionWithDuration(0.2f, 1.0f)}));
}

void Faq::closeIntro() {
    introRunning_ = false;
    // The member is emptied before the removal while the local reference keeps the layer alive
    // through both calls below; a nested call finds introRunning_ false and no layer.
    Ref<ZTLayer> popUp = std::move(introLayer_);
    introLabel_ = nullptr;
    closeItem_ = nullptr;
    if (!popUp) return;
    popUp->removeAllChildrenWithCleanup(true);
    popUp->removeFromParentAndCleanup(true);
}

void Faq::close(ZTObject*) {
    if (introRunning_) closeIntro();
}

void Faq::closeFaq() {
    if (!running_) return;
    // The removal from the parent may drop the last other reference, and it can run onExit on this
    // object, so the icon is held until the end.
    Ref<Faq> keep(this);
    running_ = false;
    if (introRunning_) closeIntro();
    removeAllChildrenWithCleanup(true);
    removeFromParentAndCleanup(true);
}

void Faq::onEnter() {
    // registered_ allows one registration at a time, and onExit removes only what was added here.
    if (!registered_) {
        dispatcher()->addTargetedDelegate(this, kTouchPriority, false);
        registered_ = true;
    }
    ZTNode::onEnter();
}

void Faq::onExit() {
    // The pop-up is a child of the root layer, so it would stay on the screen if it were not
    // closed here.
    if (introRunning_) closeIntro();
    if (registered_) {
        dispatcher()->removeDelegate(this);
        registered_ = false;
    }
    // A press whose end does not arrive before the icon leaves must not count as a tap when the
    // icon comes back.
    isDown_ = false;
    ZTNode::onExit();
}

bool Faq::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (faqSprite_ && ui::touchInBox(faqSprite_.get(), touch, false)) {
        // The return value is true off the icon as well, so this flag alone tells ztTouchEnded
        // that a press began on the icon.
        isDown_ = true;
        faqSprite_->runAction(ZTScaleTo::actionWithDuration(0.1f, 0.66f));
    }
    return true;
}

void Faq::ztTouchEnded(ZTTouch*, ZTEvent*) {
    if (!isDown_) return;
    Ref<Faq> keep(this);
    // Springs from the pressed 0.66 past the resting size to 0.82 and settles at 0.8, which has to
    // equal kIconScale or the icon changes size after its first tap.
    faqSprite_->runAction(
        ZTSequence::actions({ZTScaleTo::actionWithDuration(0.08f, 0.82f), ZTScaleTo::actionWithDuration(0.05f, 0.8f)}));
    isDown_ = false;
    showIntro();
}
