/*
 * Plays the opening story as a series of numbered steps on one sprite, each started by a tap. The
 * table in steps() says what a step shows and sounds; runStep starts it and queues a timeline that
 * ends in waitForTap, which lets the next touch through to playAni. Two flags steer the flow:
 * canBeNext_ is true only when a tap may advance the story, and leaving_, once set, stops taps and
 * skips for good. The last step and the skip button both end in leaveForRoot.
 */
#include "game/entry/BeginLayer.h"

#include <fmt/format.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/hock/HockScreens.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

using Sound = void (SoundController::*)();
// None leaves the track that is playing alone.
enum class Music { None, A, B };

// A sound at a time from the start of its step.
struct TimedSound {
    // Seconds from the start of the step, not from the sound before it. Times must not decrease,
    // and none may lie after the step's tapAfter, because runStep turns the differences into
    // delays.
    float at;
    Sound sound;
};

// One step of the story. Where a picture has two names, the first is camp Z's
// (variant 1) and the second camp S's; an empty second name means both camps
// show the first.
struct Step {
    const char* onceZ = nullptr;     // an animation played once
    const char* onceS = nullptr;
    const char* repeatZ = nullptr;   // an animation repeated for ever
    const char* repeatS = nullptr;
    const char* stillZ = nullptr;    // a still frame
    const char* stillS = nullptr;
    Music music = Music::None;
    std::vector<Sound> sounds;       // at the start
    std::vector<TimedSound> later;   // in order of time
    // Seconds from the start of the step until a tap is taken; after the last step, until the
    // story ends.
    float tapAfter = 0.3f;
};

// The table is built on the first call and kept for the rest of the run, so references into it
// stay valid.
const std::vector<Step>& steps() {
    using S = SoundController;
    static const std::vector<Step> kSteps = [] {
        // Indexed by step number: entry 0 stays blank, and kLastStep must be at least 23, the
        // highest number filled in below.
        std::vector<Step> list(BeginLayer::kLastStep + 1);
        auto once = [&](int n, const char* z, const char* s = nullptr) {
            list[n].onceZ = z;
            list[n].onceS = s;
        };
        auto repeat = [&](int n, const char* z, const char* s = nullptr) {
            list[n].repeatZ = z;
            list[n].repeatS = s;
        };
        auto still = [&](int n, const char* z, const char* s = nullptr) {
            list[n].stillZ = z;
            list[n].stillS = s;
        };
        once(1, "BeginAni02");
        repeat(1, "BeginAni03");
        list[1].sounds = {&S::monsterDie, &S::monsterDie, &S::monsterDie, &S::monsterDie};
        list[1].tapAfter = 1.0f;
        once(2, "BeginAni04");
        once(3, "BeginAni05");
        repeat(3, "BeginAni06");
        list[3].music = Music::B;
        list[3].tapAfter = 1.0f;
        once(4, "BeginAni07");
        list[4].music = Music::A;
        list[4].sounds = {&S::hit};
        list[4].later = {{0.6f, &S::ourDie}};
        list[4].tapAfter = 0.9f;
        once(5, "BeginAni08", "BeginAni22");
        list[5].sounds = {&S::skillEffect12};
        once(6, "BeginAni09");
        list[6].sounds = {&S::skillEffect03};
        once(7, "BeginAni10");
        once(8, "BeginAni11", "BeginAni19");
        list[8].sounds = {&S::fightFlip};
        repeat(9, "BeginAni12", "BeginAni20");
        list[9].sounds = {&S::eatCardSound};
        still(10, "Begin10_01", "Begin10_02");
        still(11, "Begin11_01", "Begin11_02");
        repeat(12, "BeginAni13", "BeginAni21");
        list[12].sounds = {&S::skillLaser};
        repeat(13, "BeginAni14");
        // The laser sounds at 0.3, 0.8 and 1.1 s, and the tap is taken at 1.7 s. Step 12 also has
        // one at its start, step 13 does not.
        for (int n : {12, 13}) {
            list[n].later = {{0.3f, &S::skillLaser}, {0.8f, &S::skillLaser}, {1.1f, &S::skillLaser}};
            list[n].tapAfter = 1.7f;
        }
        still(14, "Begin14_01");
        still(15, "Begin15_01", "Begin15_02");
        still(16, "Begin16_01", "Begin16_02");
        still(17, "Begin17_01");
        still(18, "Begin18_01");
        list[18].sounds = {&S::weaponHit};
        still(19, "Begin19_01");
        // The stills of steps 10 and 11 are not in this range and keep the default of 0.3 s.
        for (int n = 14; n <= 19; ++n) list[n].tapAfter = 0.6f;
        once(20, "BeginAni15");
        once(21, "BeginAni16");
        list[21].sounds = {&S::levelUpSound};
        once(22, "BeginAni17");
        once(23, "BeginAni18");
        list[23].sounds = {&S::fightInto};
        list[23].tapAfter = 0.2f;
        return list;
    }();
    return kSteps;
}

// Step 5 shows "BeginAni22" for variant 2 and "BeginAni08" for variant 1; step 6 has one name, so
// both see "BeginAni09". A step with no name at all gives null, which the callers skip.
const char* pick(int variant, const char* z, const char* s) { return variant == 2 && s ? s : z; }

// The animation of the cache as an action played once (nothing when the cache lacks it).
ZTActionInterval* animate(const char* name) {
    if (!name) return nullptr;
    ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name);
    return animation ? ZTAnimate::actionWithAnimation(animation) : nullptr;
}

void playSounds(const std::vector<Sound>& sounds) {
    SoundController* sound = SoundController::sharedSoundController();
    for (Sound s : sounds) (sound->*s)();
}

void loadStoryArt() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for the whole set: when it is cached, neither sheets nor animations are
    // loaded again.
    if (frames->checkSpriteFrameByName("Begin01_01")) return;
    for (int i = 1; i <= 11; ++i) frames->addSpriteFramesWithFile(fmt::format("Begin{:02}Sprite_Sheet.plist", i));
    ZTAnimationCache* animations = ZTAnimationCache::sharedAnimationCache();
    for (int i = 1; i <= 22; ++i) animations->addAnimationsWithFile(fmt::format("BeginAni{:02}.plist", i));
}

}  // namespace

ZTScene* BeginLayer::sceneWithVariant(int variant) {
    ZTScene* scene = ZTScene::node();
    // If the layer cannot be made the scene comes back empty, not null.
    if (BeginLayer* layer = ztCreate<BeginLayer>(ZT_INIT(init, variant))) scene->addChild(layer);
    return scene;
}

ZTScene* BeginLayer::sceneWithXZ() { return sceneWithVariant(1); }

ZTScene* BeginLayer::sceneWithYS() { return sceneWithVariant(2); }

bool BeginLayer::init(int variant) {
    if (!ZTLayer::init()) return false;
    setTouchEnabled(true);
    ui::logPageView(this, "BeginLayer");
    userCamp_ = variant;
    SoundController::sharedSoundController()->playBeginABackGroundMusic(true);
    loadStoryArt();

    const Helper* helper = Helper::sharedHelper();
    if (ZTSprite* black = ZTSprite::spriteWithFile("BlackBG.png")) {
        black->setScale(5);
        black->setPosition(CGPointZero);
        addChild(black);
    } else {
        // Without the package image the screen is still black behind the story.
        addChild(ZTLayerColor::layerWithColor(ztColor4B{0, 0, 0, 255}));
    }

    canBeNext_ = false;
    beginSkipMenu_ = ui::menuOf(ui::addButton(this, {"BeginSkip"}, helper->cpYF(96, 168, 0), this,
                                              ZT_SELECTOR(BeginLayer, beginSkipClick)));
    // Skip and go button stay hidden while a step plays; waitForTap brings both up and playAni
    // hides them again.
    beginSkipMenu_->setVisible(false);

    beginGoBtn_ = ui::addSprite(this, "BeginGoBtn", helper->cpYF(98, -160, 0));
    beginGoBtn_->setVisible(false);
    beginGoBtn_->setScale(1);

    beginSprite_ = ui::addSprite(this, "Begin01_01", helper->cpYF(0, 0, 0));

    // The opening: its animation runs beside the wait, so the tap is taken 1.1 s from the start.
    beginSprite_->runAction(ZTSequence::actions(
        {ZTDelayTime::actionWithDuration(0.1f), ZTCallBlock::actionWithBlock([this] {
             if (ZTActionInterval* first = animate("BeginAni01")) beginSprite_->runAction(first);
             SoundController::sharedSoundController()->skillEffect14();
         }),
         ZTDelayTime::actionWithDuration(1.0f), ZTCallBlock::actionWithBlock([this] { waitForTap(); })}));
    // The step the next tap will run. The opening above is not in the table.
    step_ = 1;
    return true;
}

void BeginLayer::waitForTap() {
    canBeNext_ = true;
    showGo();
}

void BeginLayer::showGo() {
    const Helper* helper = Helper::sharedHelper();
    beginGoBtn_->setVisible(true);
    helper->spriteScaleAni(this, beginGoBtn_, 0, false);
    // Opacity and scale are put back between the two helper calls, so the second one starts from
    // the same look at every step.
    beginGoBtn_->setOpacity(255);
    beginGoBtn_->setScale(1);
    helper->spriteScaleAni(this, beginGoBtn_, 0, true);
    beginSkipMenu_->setVisible(true);
}

void BeginLayer::playAni() {
    // Closed before the step starts, so a quick second tap cannot jump over it; the step's own
    // timeline opens it again.
    canBeNext_ = false;
    beginSkipMenu_->setVisible(false);
    beginGoBtn_->setVisible(false);
    beginGoBtn_->stopAllActions();
    // ztTouchesEnded hid the sprite just before this call.
    beginSprite_->setVisible(true);
    if (step_ >= 1 && step_ <= kLastStep) runStep(step_);
    ++step_;
}

void BeginLayer::runStep(int n) {
    const Step& step = steps()[static_cast<std::size_t>(n)];
    const char* still = pick(userCamp_, step.stillZ, step.stillS);
    // A frame the cache lacks leaves the previous picture in place, and the step still runs its
    // sounds and timing.
    if (still && ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName(still)) {
        beginSprite_->setDisplayFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(still));
    }
    if (ZTActionInterval* once = animate(pick(userCamp_, step.onceZ, step.onceS))) beginSprite_->runAction(once);
    if (ZTActionInterval* loop = animate(pick(userCamp_, step.repeatZ, step.repeatS))) {
        beginSprite_->runAction(ZTRepeatForever::actionWithAction(loop));
    }
    // The last step ends on the black background. The sprite is only hidden, not removed, because
    // its closing timeline still has to run on it.
    if (n == kLastStep) beginSprite_->setVisible(false);

    SoundController* sound = SoundController::sharedSoundController();
    if (step.music == Music::A) sound->playBeginABackGroundMusic(true);
    if (step.music == Music::B) sound->playBeginBBackGroundMusic(true);
    playSounds(step.sounds);

    // The timed sounds, then the wait for a tap (or, after the last step, the end).
    std::vector<ZTFiniteTimeAction*> timeline;
    // The time the timeline has covered so far. Step 4 has a sound at 0.6 and tapAfter 0.9: wait
    // 0.6 s, play it, wait 0.3 s, then take the tap.
    float now = 0;
    for (const TimedSound& later : step.later) {
        timeline.push_back(ZTDelayTime::actionWithDuration(later.at - now));
        const Sound which = later.sound;
        timeline.push_back(ZTCallBlock::actionWithBlock([which] { (SoundController::sharedSoundController()->*which)(); }));
        now = later.at;
    }
    timeline.push_back(ZTDelayTime::actionWithDuration(step.tapAfter - now));
    // The last step needs no tap: it leaves by itself when its wait is over.
    if (n == kLastStep) {
        timeline.push_back(ZTCallBlock::actionWithBlock([this] {
            canBeNext_ = true;
            leaveForRoot();
        }));
    } else {
        timeline.push_back(ZTCallBlock::actionWithBlock([this] { waitForTap(); }));
    }
    // The timeline shares the sprite with the animations, so stopAllActions would cut it off too.
    // A tap is only taken once the timeline has reached its end, so no timed sound is lost.
    beginSprite_->runAction(ZTSequence::actionWithArray(std::span<ZTFiniteTimeAction* const>(timeline)));
}

void BeginLayer::ztTouchesEnded(const ZTTouchSet& /*touches*/, ZTEvent* /*event*/) {
    if (!canBeNext_ || leaving_) return;
    // A repeating animation never ends by itself; without this, the loop of step 3 would go on
    // changing the picture during step 4.
    beginSprite_->stopAllActions();
    beginSprite_->setVisible(false);
    playAni();
}

void BeginLayer::beginSkipClick(ZTObject* /*sender*/) {
    if (leaving_) return;
    canBeNext_ = true;
    // Set before leaving, so that the choice of screen is in place when the root scene comes up.
    KWUC::sharedKWUC()->setDefaultLayer("MainLayer");
    leaveForRoot();
}

void BeginLayer::leaveForRoot() {
    // Only the first call gets through, so the music and the fade are started once.
    if (leaving_) return;
    leaving_ = true;
    SoundController::sharedSoundController()->playBeginCBackGroundMusic(true);
    // The fade takes every touch while it runs; until it starts, `leaving_` keeps the story still.
    HockScreens::shared().fadeToRootScene(kEndFadeSeconds);
}
