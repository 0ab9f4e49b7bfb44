/*
 * Builds the home screen: the team's cards with their levels and totals, six buttons, and petals
 * that drift across behind them. Taps build nothing here; each posts a screen name under
 * kLoadLayer for an observer to act on. The petals run in a loop of their own: waitingForYou() has
 * planPetals() draw a batch, launches it and schedules itself for the next. The news notifier is
 * opened one second after building and closed again in onExit().
 */
#include "game/entry/MainLayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionLook.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimation.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/TeamSlots.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/ScreenServices.h"
#include "platform/random/Random.h"

using nlohmann::json;

namespace {

constexpr ztColor3B kTextColour{55, 33, 9};
constexpr int kHomeZOrder = 11;
// The page name home reports to the analytics kit (the announcement page's name).
constexpr const char* kPageName = "Notice";
constexpr float kNotifierDelay = 1.0f;
// A batch without petals has no last start time to wait for, so the next draw comes after this
// short pause instead of at once.
constexpr float kEmptyBatchRearm = 0.1f;

constexpr float kCardY = 86.5f;
constexpr float kLevelY = 49;
constexpr float kTotalsY = 27.8f;



// The name is the whole message, so it must match what the observer of kLoadLayer knows.
void postLoadLayer(const char* name) {
    ZTNotificationCenter::defaultCenter().postNotificationName(MainLayer::kLoadLayer, ZTString::stringWithString(name));
}

// The level under a card and the team's totals.
const ui::TextStyle kLevelText{.size = 9, .colour = kTextColour};
const ui::TextStyle kTotalText{.size = 9, .colour = kTextColour, .box = {150, 30}};

}  // namespace



// ---- Petals ----------------------------------------------------------------------------

ztBezierConfig MainLayer::Petal::flight() const {
    // The points are positions in the petal layer, as ZTBezierTo takes them, not offsets from the
    // start. With flightD 50 and flightE 100 the petal bends by (100, 10) and (10, 30) and ends at
    // (-200, 40).
    ztBezierConfig config;
    config.endPosition = CGPointMake(-200, 0.8f * flightD);
    config.controlPoint_1 = CGPointMake(flightE, 0.2f * flightD);
    config.controlPoint_2 = CGPointMake(0.1f * flightE, 0.6f * flightD);
    return config;
}

// All chance comes from draw, called once for the count and then nine times per petal in a fixed
// order. The same numbers therefore give the same batch, and moving a line that draws changes
// every value after it.
MainLayer::PetalBatch MainLayer::planPetals(const std::function<std::uint32_t()>& draw) {
    PetalBatch batch;
    // From 0 to 59 petals.
    const std::uint32_t count = draw() % 60;
    float t = 0.1f;
    for (std::uint32_t i = 0; i < count; ++i) {
        Petal petal;
        // Whole steps of 1.72 from -131 up to 185.48.
        petal.startX = float(draw() % 185) * 1.72f - 131;
        // The clamp makes the sizes uneven: draws 0 and 1 give 0.3, 2 to 4 give 0.424, 0.636 and
        // 0.848, and 5 to 7 all give 1.
        petal.scale = std::clamp(float(draw() % 8) * 0.212f, 0.3f, 1.0f);
        petal.flipX = draw() % 8 == 0;
        petal.flipY = draw() % 8 == 0;
        // One petal in eight flutters at more than double speed.
        petal.frameDelay = draw() % 8 == 0 ? 0.04f : 0.09f;
        // Runs from -33 to 99.84, so the end height of the flight, 0.8 of it, may lie below zero.
        petal.flightD = float(draw() % 83) * 1.62f - 33;
        petal.flightE = float(draw() % 184) * 2.12f;
        // From 0 to 18.2 seconds.
        petal.flightTime = float(draw() % 183) * 0.1f;
        static constexpr float kStagger[] = {0.05f, 0.212f, 0.424f};
        // The waits add up, so petals start one after another. Steps of 0.05, 0.212 and 0.424 from
        // the initial 0.1 give waits of 0.15, 0.362 and 0.786.
        t += kStagger[draw() % 3];
        petal.wait = t;
        batch.petals.push_back(petal);
    }
    // The next batch is drawn as the last petal of this one sets off, 0.786 s in the example
    // above, so the rain has no gap between batches.
    batch.rearm = count == 0 ? kEmptyBatchRearm : t;
    return batch;
}

// ---- Building --------------------------------------------------------------------------

bool MainLayer::init() {
    if (!ZTLayer::init()) return false;
    // Has to be set before waitingForYou() at the end of init(), which draws the first batch from
    // it.
    draw_ = platform::random32;
    // The art is loaded by the root scene from home's row of the screen table.
    setTouchEnabled(true);
    SoundController::sharedSoundController()->playBackGroundMusic(false);
    ui::logPageView(this, kPageName);

    const Helper* helper = Helper::sharedHelper();
    ui::addSprite(this, "MainCenterBG", helper->cp(0, -96, 0, 45));

    // Added after the background and before the formation art, so among children of equal z order
    // the petals draw over the one and under the other. The local reference ends with init();
    // after that the parent keeps the layer alive and petalLayer_ only points to it.
    Ref<ZTLayer> petals = ztMake<ZTLayer>();
    petalLayer_ = petals.get();
    petalLayer_->setAnchorPoint(CGPointZero);
    petalLayer_->setPosition(CGPointZero);
    addChild(petalLayer_);

    ui::addSprite(this, "MainFormation", helper->cp(0, 84.5f));
    ui::addSprite(this, "MainFormationTitle", helper->cp(-100, 143));

    // The five buttons on the plate move 32 points up from their 4-inch place; the email button does not.
    ui::addButton(this, {"MainHeroButton", "MainHeroButtonOn"}, helper->cp(-115, -70, 0, 32), this,
                  ZT_SELECTOR(MainLayer, heroMenuClick));
    ui::addButton(this, {"MainUpgradeButton", "MainUpgradeButtonOn"}, helper->cp(-60, -130, 0, 32), this,
                  ZT_SELECTOR(MainLayer, upgradeMenuClick));
    ui::addButton(this, {"MainChangeButton", "MainChangeButtonOn"}, helper->cp(0, -110, 0, 32), this,
                  ZT_SELECTOR(MainLayer, changeMenuClick));
    ui::addButton(this, {"MainBoxButton", "MainBoxButtonOn"}, helper->cp(60, -80, 0, 32), this,
                  ZT_SELECTOR(MainLayer, boxMenuClick));
    ui::addButton(this, {"MainHelpButton", "MainHelpButtonOn"}, helper->cp(115, -100, 0, 32), this,
                  ZT_SELECTOR(MainLayer, helpMenuClick));
    ui::addButton(this, {"MainEmailOff", "MainEmailOn"}, helper->cp(127, 145), this,
                  ZT_SELECTOR(MainLayer, emailMenuClick));

    showMyCards();

    KWUC* kwuc = KWUC::sharedKWUC();
    // The notice is held back while needTeach is 1, even when showNotice asks for it.
    if (kwuc->showNotice() != 0 && kwuc->needTeach() != 1) ScreenServices::shared().showNotice(kwuc->rootLayer());

    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(kNotifierDelay),
                                   ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(MainLayer, makeNewsNotifier))}));
    // Called directly to launch the first batch without a delay; it schedules every later one
    // itself.
    waitingForYou(0);
    setZOrder(kHomeZOrder);
    return true;
}

void MainLayer::showMyCards() {
    SqlMan* sql = SqlMan::sharedSqlMan();
    const Helper* helper = Helper::sharedHelper();
    const json team = sql->getPveTeam();
    for (const json& row : team) {
        // The row's f_order, not its position in the result, decides the place on the plate.
        const float x = teamslots::slotX(ztJsonInt(ztJsonMember(row, "f_order")));
        // The card opens no detail pop-up: a tap asks for the picker of its place.
        SmallCard* card = teamslots::slotCard(row);
        // A row without a card is left out entirely, its level text included.
        if (!card) continue;
        card->setPosition(helper->cp(x, kCardY));
        addChild(card);
        // Makes this layer the receiver of the card's tap, smallCardClick().
        card->setParentLayer(this);
        // A place whose f_system_card_id is below 1 shows its card without a level.
        if (ztJsonInt(ztJsonMember(row, "f_system_card_id")) >= 1) {
            ui::addLabel(this, "Lv " + ztJsonString(ztJsonMember(row, "f_level")), kLevelText, helper->cp(x, kLevelY));
        }
    }

    // An unreadable database gives no totals: they show as 0.
    const teamslots::Totals totals = teamslots::totals(0);
    ui::addLabel(this, totals.lp, kTotalText, helper->cp(-40, kTotalsY));
    ui::addLabel(this, totals.ap, kTotalText, helper->cp(82, kTotalsY));
}

// ---- Taps ------------------------------------------------------------------------------

void MainLayer::heroMenuClick(ZTObject* /*sender*/) { postLoadLayer("HeroLayer"); }
void MainLayer::upgradeMenuClick(ZTObject* /*sender*/) { postLoadLayer("UpgradeLayer"); }
void MainLayer::changeMenuClick(ZTObject* /*sender*/) { postLoadLayer("StrengthenLayer"); }
void MainLayer::boxMenuClick(ZTObject* /*sender*/) { postLoadLayer("PackageLayer"); }
void MainLayer::helpMenuClick(ZTObject* /*sender*/) { postLoadLayer("HelpMainLayer"); }
void MainLayer::emailMenuClick(ZTObject* /*sender*/) { postLoadLayer("MessageLayer"); }

void MainLayer::smallCardClick(SmallCard* card) {
    if (!card) return;
    // A card without a dictionary counts as not master and asks for the slave picker.
    const bool master = card->thisCardDict() && ztJsonInt(ztJsonMember(*card->thisCardDict(), "f_is_master")) >= 1;
    postLoadLayer(master ? "selectPveMaster" : "selectPveSlave");
}

// ---- News notifier ---------------------------------------------------------------------

void MainLayer::makeNewsNotifier() {
    KWUC* kwuc = KWUC::sharedKWUC();
    // onExit() tests the same two flags before closing; change both together.
    if (!kwuc->wingSaberMain() || kwuc->wingSaberMsg()) return;
    mainWingSaber_ = ScreenServices::shared().showNewsNotifier(kwuc->rootLayer(), kwuc->wingSaberMsgNum());
}

// ---- Falling petals --------------------------------------------------------------------

void MainLayer::waitingForYou(float /*dt*/) {
    // The interval differs from batch to batch, so the timer is removed and set anew with the
    // current one.
    unschedule(ZT_SELECTOR(MainLayer, waitingForYou));
    const PetalBatch batch = planPetals(draw_);
    for (const Petal& petal : batch.petals) launchPetal(petal);
    schedule(ZT_SELECTOR(MainLayer, waitingForYou), batch.rearm);
}

void MainLayer::launchPetal(const Petal& petal) {
    // The whole batch is created at once; each sprite stays at its start point until its own wait
    // is over.
    ZTSprite* sprite = ui::addSprite(petalLayer_, "petal01", Helper::sharedHelper()->cp(petal.startX, kPetalStartY));
    sprite->setScale(petal.scale);
    if (petal.flipX) sprite->setFlipX(true);
    if (petal.flipY) sprite->setFlipY(true);

    // The flutter: the cached animation at this petal's pace (each animate
    // takes the pace when it is made), for ever.
    if (ZTAnimation* flutter = ZTAnimationCache::sharedAnimationCache()->animationByName("Petal")) {
        // The animation is shared by all petals, so the pace must be set right before the animate
        // is made from it. If "Petal" is not cached, the petal flies without flutter.
        flutter->setDelayPerUnit(petal.frameDelay);
        sprite->runAction(ZTRepeatForever::actionWithAction(ZTAnimate::actionWithAnimation(flutter)));
    }
    // The second delay keeps the sprite for as long again as wait and flight took. With a wait of
    // 2 s and a flight of 5 s it arrives at 7 s and is removed at 14 s.
    sprite->runAction(ZTSequence::actions({
        ZTDelayTime::actionWithDuration(petal.wait),
        ZTBezierTo::actionWithDuration(petal.flightTime, petal.flight()),
        ZTDelayTime::actionWithDuration(petal.flightTime + petal.wait),
        ZTCallBlockN::actionWithBlock([](ZTNode* node) {
            // The flutter repeats for ever and would not end by itself.
            node->stopAllActions();
            node->removeFromParentAndCleanup(true);
        }),
    }));
    // A separate action, so the fade runs alongside the flight and not after it.
    sprite->runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(petal.fadeDelay()), ZTFadeOut::actionWithDuration(petal.fadeTime())}));
}

// ---- Lifecycle -------------------------------------------------------------------------

void MainLayer::onEnterTransitionDidFinish() {
    ZTLayer::onEnterTransitionDidFinish();
    // Asked only once the transition is over, when home is fully in place.
    ScreenServices::shared().checkTutorial();
}

void MainLayer::onExit() {
    KWUC* kwuc = KWUC::sharedKWUC();
    if (kwuc->wingSaberMain() && !kwuc->wingSaberMsg()) {
        // Holds the notifier while it is being closed. It is null when home is left before the
        // one-second delay has run, and then there is nothing to close.
        Ref<ZTNode> notifier(mainWingSaber_.get());
        if (notifier) ScreenServices::shared().closeNewsNotifier(notifier.get());
    }
    ZTLayer::onExit();
}
