/*
 * Builds a finished battle's result screen from the fight reply held in KWUC, then brings it up to
 * date from a second reply. In init the experience panel comes first because it settles fightWin_,
 * which the friend and prize panels branch on; getPlayerBase comes last because its reply works on
 * the labels, bar and buttons made before it. updatePlayerData animates the bar from expPre_, the
 * percentage drawn at the start. Drop entries become views through prizeView, and prizeList_ holds
 * them from makePrizeLayer until onExit. closeClick acts on the tick that makeFriendLayer sets and
 * ztTouchBegan flips, and returnListLayer leaves through a root scene.
 */
#include "game/battle/scenes/FightEndLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/CardView.h"
#include "game/cards/MiniCard.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Log.h"

namespace {

using nlohmann::json;

constexpr ztColor3B kWhite{255, 255, 255};
constexpr ztColor3B kBlack{0, 0, 0};
constexpr ztColor3B kStageColour{246, 226, 180};
constexpr ztColor3B kStageOutline{93, 68, 11};
constexpr ztColor3B kExpOutline{71, 43, 9};
constexpr ztColor3B kGold{255, 199, 43};
constexpr ztColor3B kGoldOutline{86, 47, 1};
constexpr ztColor3B kGainColour{243, 242, 213};
constexpr ztColor3B kTitleColour{238, 219, 22};
constexpr ztColor3B kFriendLevel{239, 221, 87};
constexpr ztColor3B kGreen{146, 207, 69};
constexpr float kPrizeScale = 0.85f;
// A friend who earned this many trial points or more is offered no friend request.
constexpr int kNoRequestScore = 10;

CGPoint at(float x, float y, float oy) { return Helper::sharedHelper()->cp(x, y, 0, oy); }

// Fills four fields by name; the other fields of TextStyle keep their defaults.
ui::TextStyle style(float size, CGSize box, ztHAlignment align, ztColor3B colour) {
    return {.size = size, .colour = colour, .box = box, .align = align};
}

// A label over its outline, both at z; noAlpha: the hard outline, else the soft one.
ZTLabelTTF* addStroked(ZTNode* parent, const std::string& text, const ui::TextStyle& textStyle, CGPoint position,
                       ztColor3B outline, bool noAlpha, int z = 0, ZTRenderTexture** stroke = nullptr) {
    ZTLabelTTF* label = ui::makeLabel(text, textStyle);
    label->setPosition(position);
    const Helper* helper = Helper::sharedHelper();
    ZTRenderTexture* made = noAlpha ? helper->createStrokeNoAlpha(label, 1.0f, outline)
                                    : helper->createStroke(label, 1.0f, outline);
    // The outline has to end up under the label. With z 1 it goes to 0; with z 0 both share 0 and
    // the outline is added first. A null outline is skipped and the label is still shown.
    if (made) parent->addChild(made, z == 0 ? 0 : z - 1);
    parent->addChild(label, z);
    // Written even when no outline was made, so the caller's pointer is then null and not stale.
    if (stroke) *stroke = made;
    return label;
}

// Swaps the picture when the frame is in the cache; with a null sprite or an unknown frame name
// the sprite stays as it was.
void showFrame(ZTSprite* sprite, const std::string& frame) {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (sprite && frames->checkSpriteFrameByName(frame)) sprite->setDisplayFrame(frames->spriteFrameByName(frame));
}

// Fades a node's opacity from one value to another: for the prize views and
// the level-up panel, which pass their opacity on to their children without
// having a colour of their own (so the engine's fades refuse them).
class OpacityFade : public ZTActionInterval {
    ZT_CLASS(OpacityFade)

public:
    static OpacityFade* fade(float duration, std::uint8_t from, std::uint8_t to) {
        return ztCreate<OpacityFade>(ZT_INIT(initFade, duration, from, to));
    }
    bool initFade(float duration, std::uint8_t from, std::uint8_t to) {
        from_ = from;
        to_ = to;
        return initWithDuration(duration);
    }
    // Builds a new action from the stored duration and end values, so the copy starts afresh and
    // takes no progress from this one.
    OpacityFade* copy() const override { return fade(duration_, from_, to_); }
    void update(float t) override {
        // Linear between the two ends: from 255 to 0 at t 0.25 gives 191.25, stored as 191. The
        // clamp comes before the cast because converting a float outside 0 to 255 to an 8-bit
        // integer is undefined.
        const auto value = static_cast<std::uint8_t>(std::clamp(from_ + (to_ - from_) * t, 0.0f, 255.0f));
        // The target's type is looked up on each step, as the two classes are reached through
        // their own setOpacity. A target that is neither a CardView nor a ZTLayer is left
        // unchanged.
        if (auto* view = dynamic_cast<CardView*>(target())) {
            view->setOpacity(value);
        } else if (auto* layer = dynamic_cast<ZTLayer*>(target())) {
            layer->setOpacity(value);
        }
    }

protected:
    ~OpacityFade() override = default;

private:
    float from_ = 0;
    float to_ = 0;
};

// Takes the replies that nothing reads.
class UnreadReplies final : public platform::HttpRequestDelegate {
public:
    void requestFinished(platform::HttpRequest&) override {}
    void requestFailed(platform::HttpRequest&) override {}
};

UnreadReplies& unreadReplies() {
    static UnreadReplies replies;  // for the process: a request may outlive every screen
    return replies;
}

}  // namespace

float FightEndLayer::expPercent(int exp, int levelStartExp, int nextLevelExp) {
    // At the last level there is no next level to fill towards: the bar is full.
    if (nextLevelExp <= levelStartExp) return 100.0f;
    // The casts keep this from being an integer division, which would give 0 for most of a level.
    // With 150 experience in a level running from 100 to 300 the result is 50 / 200 * 100 = 25.
    // The clamp covers experience that lies outside the level's own range.
    const float percent = float(exp - levelStartExp) / float(nextLevelExp - levelStartExp) * 100.0f;
    return std::clamp(percent, 0.0f, 100.0f);
}

// An unfinished fight outranks the game mode: with fightFinished 0 even mode 2 goes to MainLayer.
// Otherwise mode 2 has its own list and all other modes share TrialSubLayer.
std::string FightEndLayer::returnLayerFor(int fightFinished, int gameMode) {
    if (fightFinished == 0) return "MainLayer";
    return gameMode == 2 ? "TrialActivitySubLayer" : "TrialSubLayer";
}

float FightEndLayer::prizeStripWidth(std::size_t count) {
    // Each prize takes a slot of 45, plus 18 for a margin of 9 at both ends, matching the
    // positions set in makePrizeLayer. Five prizes give 243, which is below the view's 255 and
    // becomes 256; six give 288 and stay as they are.
    const float width = 45.0f * float(count) + 18.0f;
    return width < 255.0f ? 256.0f : width;
}

CardView* FightEndLayer::prizeView(const nlohmann::json& entry) {
    // The kind is compared as text, while the id is read as a number.
    const std::string type = ztJsonString(ztJsonMember(entry, "type"));
    const int id = ztJsonInt(ztJsonMember(entry, "id"));
    // Types 2 and 3 return here as a SmallCard, so the showUDBG call further down applies to the
    // MiniCard kinds alone.
    if (type == "2" || type == "3") {
        SmallCard* card = SmallCard::loadCardWithID(id);
        if (card && type == "3") card->setBroken(true);
        return card;
    }
    // Types 4 to 9 differ in the loader and in the broken mark, which 7 and 8 carry. A type
    // without a branch leaves card null, and the caller gets null just as when a loader finds
    // nothing.
    MiniCard* card = nullptr;
    bool broken = false;
    if (type == "4") {
        card = MiniCard::loadItemWithID(id);
    } else if (type == "5" || type == "8") {
        card = MiniCard::loadWeaponWithID(id);
        broken = type == "8";
    } else if (type == "6" || type == "7") {
        card = MiniCard::loadZhenfaWithID(id);
        broken = type == "7";
    } else if (type == "9") {
        // For type 9 the id names a row of goods, not a picture: the row's f_img is the name the
        // item is loaded by.
        const json good = SqlMan::sharedSqlMan()->getGoodByID(id);
        card = MiniCard::loadItemWithName(ztJsonString(ztJsonMember(good, "f_img")));
    }
    if (!card) return nullptr;
    if (broken) card->setBroken(true);
    card->showUDBG(true, 1.17f);
    return card;
}

ZTScene* FightEndLayer::scene() {
    ZTScene* scene = ZTScene::node();
    // If the layer could not be made, the caller still gets a scene, though an empty one.
    if (FightEndLayer* layer = FightEndLayer::node()) scene->addChild(layer);
    return scene;
}

void FightEndLayer::onExit() {
    cleanPrizeList();
    ZTLayer::onExit();
}

bool FightEndLayer::init() {
    if (!ZTLayer::init()) return false;
    ScreenServices::shared().releaseOtherArt(ScreenServices::KeptArt::FightEnd);
    SoundController::sharedSoundController()->playBackGroundMusic(true);

    ui::loadSheet("MainHorn", "Common_Sheet.plist");
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    ui::loadSheet("FightEndBtnYesOff", "FightEndLayerSprite_EffectSheet.plist");
    ui::loadSheet("PveEndNumberBG", "PveEndSprite_Sheet.plist");
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // TipClose stands for the whole group: if that frame is already cached, both tip sheets and
    // both animations are taken as loaded.
    if (!frames->checkSpriteFrameByName("TipClose")) {
        frames->addSpriteFramesWithFile("Tip_Sheet.plist");
        frames->addSpriteFramesWithFile("TipTitle_Sheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("TipMaidWait.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("TipMaidWaitB.plist");
    }

    // Under the buttons' menus: a touch that no button claims reaches the check box.
    enableOneByOneTouches(0, false);
    ui::logPageView(this, "FightEndLayer");
    KWUC::sharedKWUC()->setRunningLayer("FightEndLayer");
    // Starting values only: makeFriendLayer, called further down, settles both flags from the
    // fight reply, so they must be set before it runs.
    isSelected_ = true;
    selFriend_ = true;
    prizeList_.clear();

    ui::addSprite(this, "PveEndBG", at(0, 0, -40));
    TopBar::sharedTopBar()->load(this);
    ZTSprite* cloud = ui::addSprite(this, "PveEndCloud", at(-98, 0, -40));
    // After a second's wait the cloud drifts from x -98 to 300 in 50 s, about 8 units a second,
    // and stops there.
    cloud->runAction(ZTSequence::actionOne(ZTDelayTime::actionWithDuration(1.0f),
                                           ZTMoveTo::actionWithDuration(50.0f, at(300, 0, -40))));

    // Must run before the next two calls: it sets fightWin_, which decides whether the friend box
    // starts ticked and whether prizes or the defeat text are shown.
    makeExpLayer();
    makeFriendLayer();
    makePrizeBGLayer();

    const auto button = [this](const char* off, const char* on, float x, const ZTMenuSelector& selector) {
        ZTMenuItemImage* item = ui::addButton(this, {.normal = off, .pressed = on}, at(x, -198, 0), this, selector);
        item->setScale(0.8f);
        return item;
    };
    closeMenuItem_ = button("FightEndBtnYesOff", "FightEndBtnYesOn", 0, ZT_SELECTOR(FightEndLayer, closeClick));
    againMenuItem_ =
        button("FightEndBtnAgainOff", "FightEndBtnAgainOn", -100, ZT_SELECTOR(FightEndLayer, againClick));
    // With auto fight already on, the button carries the frames for switching it off, and the
    // other way round.
    const bool autoOn = KWUC::sharedKWUC()->gameAutoFight();
    autoMenuItem_ = button(autoOn ? "FightEndBtnCloseAutoOff" : "FightEndBtnAutoOff",
                           autoOn ? "FightEndBtnCloseAutoOn" : "FightEndBtnAutoOn", 100,
                           ZT_SELECTOR(FightEndLayer, autoFightClick));

    // Last, because the reply updates the labels and the bar, and a failure enables the buttons
    // again; all of these exist by now.
    getPlayerBase();
    return true;
}

void FightEndLayer::makeExpLayer() {
    KWUC* state = KWUC::sharedKWUC();
    const json& fight = state->lastFightDict();
    const int win = ztJsonInt(ztJsonMember(ztJsonMember(fight, "result"), "win"));
    // Both 0 and 2 count as a defeat; any other value counts as a win.
    fightWin_ = (win == 0 || win == 2) ? 0 : 1;

    fightExpLayer_ = ZTLayer::node();
    fightExpLayer_->setAnchorPoint(CGPointZero);
    addChild(fightExpLayer_);
    ZTLayer* panel = fightExpLayer_;

    ui::addSprite(panel, fightWin_ ? "PveEndTitleWin" : "PveEndTitleLose", at(0, 118, -20));
    const json& stage = ztJsonMember(fight, "stage_info");
    const CGSize nameBox{150, 50};
    // Mode 2 shows the stage name alone, centred. The other modes show two names, the left one
    // aligned right and the right one aligned left, so that they meet around the middle whatever
    // their lengths.
    if (state->gameMode() == 2) {
        addStroked(panel, ztJsonString(ztJsonMember(stage, "s_name")),
                   style(12, nameBox, kZTTextAlignmentCenter, kStageColour), at(0, 104.5f, -20), kStageOutline, true);
    } else {
        addStroked(panel, ztJsonString(ztJsonMember(stage, "m_name")),
                   style(12, nameBox, kZTTextAlignmentRight, kStageColour), at(-80, 104.5f, -20), kStageOutline,
                   true);
        addStroked(panel, ztJsonString(ztJsonMember(stage, "s_name")),
                   style(12, nameBox, kZTTextAlignmentLeft, kStageColour), at(80, 104.5f, -20), kStageOutline, true);
    }

    ui::addSprite(panel, "PveEndExpPowerBG", at(15, 63, -40));
    // Kept as the starting point for updatePlayerData, which compares it with the new percentage
    // to choose the bar's animation.
    expPre_ = expPercent(state->userExp(), state->userMaxExp(), state->userNextExp());
    expTimer_ = ZTProgressTimer::progressWithSprite(ZTSprite::spriteWithSpriteFrameName("PveEndExpPower"));
    expTimer_->setType(kZTProgressTimerTypeBar);
    // Midpoint x 0 with a change rate of (1, 0) makes the bar grow from its left edge in width
    // only; the height stays full.
    expTimer_->setMidpoint(CGPointMake(0, 0.5f));
    expTimer_->setBarChangeRate(CGPointMake(1, 0));
    expTimer_->setPercentage(expPre_);
    expTimer_->setPosition(at(15, 63, -40));
    panel->addChild(expTimer_);

    // The label sits at z 1 and its outline at 0. The outline's pointer is kept because it is a
    // picture of the text at this moment and has to be made again when updatePlayerData changes
    // the string.
    expLabel_ = addStroked(panel, fmt::format("{}/{}", state->userExp(), state->userNextExp()),
                           style(10, {200, 50}, kZTTextAlignmentRight, kStageColour), at(2, 76, -40), kExpOutline,
                           true, 1, &expLabelStroke_);
    levelLabel_ = addStroked(panel, fmt::format("Lv{}", state->userLevel()),
                             style(16, {100, 50}, kZTTextAlignmentRight, kGold), at(-132, 63, -40), kGoldOutline, true,
                             1, &levelLabelStroke_);

    ui::addSprite(panel, "PveEndExpTitle", at(-61, 40, -40))->setScale(0.5f);
    const json& result = ztJsonMember(fight, "result");
    // Draws one gain field: the plate, a plus sign 27 to the right of its centre, and a number 37
    // to the right that rolls up to the value. The returned number belongs to the panel; the
    // caller keeps a plain pointer.
    const auto gain = [panel](float fieldX, int value) {
        ui::addSprite(panel, "PveEndNumberBG", at(fieldX, 42, -40));
        ui::addLabel(panel, "+", style(12, {100, 50}, kZTTextAlignmentLeft, kGainColour), at(fieldX + 27, 42, -40));
        RollNumber* number = RollNumber::itemWithDict(0, 100, ui::kGameFont, 11, kGainColour, false, false);
        number->setPosition(at(fieldX + 37, 42, -40));
        panel->addChild(number, 12);
        number->setAddNumber(value, kRollSeconds);
        return number;
    };
    expRoll_ = gain(-15, ztJsonInt(ztJsonMember(result, "exp")));
    ui::addSprite(panel, "PveEndGoldTitle", at(33, 42, -40))->setScale(0.52f);
    goldRoll_ = gain(75, ztJsonInt(ztJsonMember(result, "gold")));
}

void FightEndLayer::makeFriendLayer() {
    const json& assist = ztJsonMember(KWUC::sharedKWUC()->lastFightDict(), "friend");
    // The nickname decides whether there was an assisting friend. On this early return the friend
    // layer and the box stay null, which ztTouchBegan and closeClick allow for through the two
    // flags.
    if (!ztJsonText(ztJsonMember(assist, "f_nick"))) {
        // No assisting friend: nothing to show, and nobody to send a request to.
        selFriend_ = false;
        isSelected_ = false;
        return;
    }
    fightFriendLayer_ = ZTLayer::node();
    fightFriendLayer_->setAnchorPoint(CGPointZero);
    addChild(fightFriendLayer_);
    ZTLayer* panel = fightFriendLayer_;
    const auto text = [&assist](const char* key) { return ztJsonString(ztJsonMember(assist, key)); };
    const CGSize box{100, 50};

    ui::addSprite(panel, "PveEndFriendBG", at(0, -16, 30));
    addStroked(panel, text("f_nick"), style(10, box, kZTTextAlignmentCenter, kWhite), at(-90, 15, -60), kBlack, false);
    // The card picture is optional: if it cannot be loaded, the rest of the panel is still shown.
    if (MiniCard* card = MiniCard::loadCardWithID(ztJsonInt(ztJsonMember(assist, "f_system_card_id")))) {
        card->setPosition(at(-90, -17.5f, 30));
        panel->addChild(card);
    }
    addStroked(panel, fmt::format("Lv{}", text("f_level")), style(10, box, kZTTextAlignmentCenter, kFriendLevel),
               at(-89, -48.5f, 30), kGoldOutline, true);
    ui::addSprite(panel, "PveEndFriendNumberBG", at(13, -2, 30));
    addStroked(panel, "获得仙羽", style(10, box, kZTTextAlignmentCenter, kWhite), at(-15, -2, 30), kBlack, false);
    addStroked(panel, text("get_pve_score"), style(10, box, kZTTextAlignmentRight, kGreen), at(8, -2, 30), kBlack,
               false);
    ui::addSprite(panel, "PveEndFriendNumberBG", at(13, -21, 30));
    addStroked(panel, "仙羽总数", style(10, box, kZTTextAlignmentCenter, kWhite), at(-15, -21, 30), kBlack, false);
    addStroked(panel, text("f_pve_score"), style(10, box, kZTTextAlignmentRight, kWhite), at(8, -21, 30), kBlack,
               false);

    // Cleared before the score check, so that a friend who is offered no request also has no
    // hidden tick for closeClick to act on. A score of 10 returns here without a box; 9 gets one.
    isSelected_ = false;
    if (ztJsonInt(ztJsonMember(assist, "get_pve_score")) >= kNoRequestScore) return;
    ui::addSprite(panel, "PveEndAddFriend", at(32, -43, 30));
    // After a win the box starts ticked and after a defeat it starts empty, but the player can
    // flip it in both cases.
    isSelected_ = fightWin_ == 1;
    addFriendBox_ = ui::addSprite(panel, isSelected_ ? "SelectCardItemCheckBoxFull" : "SelectCardItemCheckBoxEmpty",
                                  at(102, -36, 30));
}

void FightEndLayer::makePrizeBGLayer() {
    fightPrizeBGLayer_ = ZTLayer::node();
    fightPrizeBGLayer_->setAnchorPoint(CGPointZero);
    addChild(fightPrizeBGLayer_);
    ui::addSprite(fightPrizeBGLayer_, "PveEndPrizeBG", at(0, -117, 10));

    // A lost fight ends in this branch: no prize layer, scroll view or level-up panel is made, so
    // their pointers stay null.
    if (fightWin_ == 0) {
        const ui::TextStyle lost = style(12, {160, 50}, kZTTextAlignmentCenter, kGold);
        addStroked(fightPrizeBGLayer_, "战 败 啦！", lost, at(5, -80, 10), kGoldOutline, true);
        addStroked(fightPrizeBGLayer_, "大仙，胜败兵家事不期...\n是否寻个仙再战？", lost, at(-35, -122, 10),
                   kGoldOutline, true);
        AniButton* shop = AniButton::loadButtonWithLabel(this, "寻仙", kWhite, ztColor3B{150, 0, 0}, "TipBtnOrange",
                                                         "TipBtnOrange", "TipBtnOrangeOn",
                                                         ZT_SELECTOR(FightEndLayer, goToShop), "goToShop");
        if (shop) {
            shop->setPosition(at(80, -122, 10));
            shop->setScale(0.8f);
            shop->setIsEnabled(true);
            fightPrizeBGLayer_->addChild(shop);
        }
        return;
    }
    // Only the value 1 opens the level-up panel; anything else goes straight to the prizes.
    const int levelUp = ztJsonInt(ztJsonMember(ztJsonMember(KWUC::sharedKWUC()->lastFightDict(), "result"), "levelup"));
    if (levelUp == 1) {
        // Sets fightLevelUpLayer_, on which the sequence below runs. The prizes follow after 3.0 s
        // of waiting and 0.6 s of fading, so 3.6 s after the panel appears.
        makeLevelUpLayer();
        // The panel stays where it is, faded out, under the strip.
        fightLevelUpLayer_->runAction(ZTSequence::actions(
            {ZTDelayTime::actionWithDuration(kLevelUpShowSeconds), OpacityFade::fade(kLevelUpFadeSeconds, 255, 0),
             ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(FightEndLayer, makePrizeLayer))}));
    } else {
        makePrizeLayer();
    }
}

void FightEndLayer::makeLevelUpLayer() {
    fightLevelUpLayer_ = ZTLayer::node();
    fightLevelUpLayer_->setAnchorPoint(CGPointZero);
    addChild(fightLevelUpLayer_);
    ZTLayer* panel = fightLevelUpLayer_;
    ui::addLabel(panel, "升 级 啦！", style(14, {160, 50}, kZTTextAlignmentCenter, kTitleColour), at(5, -80, 10));

    struct Row {
        const char* format;
        const char* key;
        float x;
        float y;
    };
    // The key is the common part of two reply fields: maxlp stands for before_maxlp and
    // after_maxlp. A further row needs both fields in levelup_info.
    static constexpr Row kRows[] = {{"统御力上限:  {}", "maxlp", -3, -103},
                                    {"体力上限:  {}", "power", 7, -117},
                                    {"军营上限:  {}", "maxcard", 7, -131},
                                    {"仙友上限:  {}", "maxfriend", 7, -145}};
    const json& info = ztJsonMember(KWUC::sharedKWUC()->lastFightDict(), "levelup_info");
    for (const Row& row : kRows) {
        const json& before = ztJsonMember(info, std::string("before_") + row.key);
        const json& after = ztJsonMember(info, std::string("after_") + row.key);
        // The comparison is made on numbers, since as text "9" would rank above "10". An equal or
        // lower value gets the white arrow and white text.
        const bool rose = ztJsonInt(before) < ztJsonInt(after);
        // fmt checks format strings at compile time; these come from the table through a variable,
        // so fmt::runtime is needed to have them parsed when the line runs.
        addStroked(panel, fmt::format(fmt::runtime(row.format), ztJsonString(before)),
                   style(10, {160, 50}, kZTTextAlignmentLeft, kWhite), at(row.x, row.y, 10), kBlack, true);
        ui::addSprite(panel, rose ? "PveEndGreenArrow" : "PveEndWhiteArrow", at(20, row.y, 10));
        addStroked(panel, ztJsonString(after), style(10, {160, 50}, kZTTextAlignmentLeft, rose ? kGreen : kWhite),
                   at(120, row.y, 10), kBlack, true);
    }
}

void FightEndLayer::makePrizeLayer() {
    fightPrizeLayer_ = ZTLayer::node();
    fightPrizeLayer_->setAnchorPoint(CGPointZero);
    addChild(fightPrizeLayer_);
    ui::addLabel(fightPrizeLayer_, "战 利 品", style(14, {160, 50}, kZTTextAlignmentCenter, kTitleColour),
                 at(0, -80, 10));

    const json& drop = ztJsonMember(KWUC::sharedKWUC()->lastFightDict(), "drop");
    // Anything but an array, a missing field included, shows the consolation text instead of a
    // strip. An empty array passes this check and gives an empty strip.
    if (!drop.is_array()) {
        addStroked(fightPrizeLayer_, "祸兮福之所倚，福兮祸之所伏",
                   style(12, {160, 50}, kZTTextAlignmentCenter, kGold), at(0, -122, 10), kGoldOutline, true);
        return;
    }
    myScrollView_ = VKScrollView::viewWithViewSize(CGSizeMake(255, 60));
    myScrollView_->setDirection(VKScrollView::kHorizontal);
    myScrollView_->setScrollType(3);
    myScrollView_->setContentSize(CGSizeMake(255, 60));
    myScrollView_->setPosition(at(-127, -153, 10));
    fightPrizeLayer_->addChild(myScrollView_);
    // Starts from an empty list, so that prizeList_ holds just the views of the strip built here.
    cleanPrizeList();

    for (std::size_t i = 0; i < drop.size(); ++i) {
        CardView* view = prizeView(drop[i]);
        // A prize of a kind this client does not show keeps its place empty.
        if (!view) continue;
        // The size is read for placing the view by its centre; the scale set below does not enter
        // into the slot positions.
        const CGSize size = view->contentSize();
        const float lift = dynamic_cast<MiniCard*>(view) ? 7.0f : 0.0f;
        view->setScale(kPrizeScale);
        // The slot comes from the index in drop, not from the number of views made, which is what
        // leaves the gap for a skipped entry. The third entry (i 2) has its centre at 90 + 9 plus
        // half its width.
        view->setPosition(CGPointMake(45.0f * float(i) + size.width / 2 + 9, size.height / 2 + lift));
        // Hidden until fadeInCard's sequence shows it; without this the view would be on screen
        // during its delay.
        view->setVisible(false);
        myScrollView_->addChild(view);
        // The list holds a reference of its own besides the scroll view's, so the pointers used by
        // fadeInCard and cleanPrizeList stay valid.
        prizeList_.emplace_back(view);
    }
    // Counts all entries of drop, the skipped ones too, because they keep their slots.
    myScrollView_->setContentSize(CGSizeMake(prizeStripWidth(drop.size()), 60));
    fadeInCard();
}

void FightEndLayer::fadeInCard() {
    // The delay follows the position in prizeList_, so a skipped drop entry leaves a gap in the
    // strip but no pause in time. The third view (k 2) appears after 0.6 + 2 * 0.25 = 1.1 s and is
    // fully shown at 2.0 s.
    for (std::size_t k = 0; k < prizeList_.size(); ++k) {
        CardView* view = prizeList_[k].get();
        // Set before ZTShow makes the view visible, so that it does not flash at full strength
        // before the fade begins.
        view->setOpacity(0);
        view->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(kPrizeFirstDelay + kPrizeStep * float(k)),
                                             ZTShow::action(), OpacityFade::fade(kPrizeFadeSeconds, 0, 255)}));
    }
}

void FightEndLayer::getPlayerBase() {
    GameCall::call(this, "base/playerbase", json::object(), &FightEndLayer::updatePlayerData,
                   &FightEndLayer::requestFailed,
                   {.loading = GameCallOptions::Loading::Still, .action = "getPlayerBase"});
}

void FightEndLayer::updatePlayerData(const nlohmann::json& playerBase) {
    if (!playerBase.is_object()) return;
    // A reply without the whole player changes nothing, as a refused one:
    // the network alert, the buttons free, the fight still unfinished.
    if (!SqlMan::isFightEndRecord(playerBase)) {
        platform::log::gameLog.warn("base/playerbase: the reply holds no whole player; nothing stored");
        FoundationUI::shared().showAlert(std::string(GameCallOptions::kNetworkErrorText), this, nullptr);
        requestFailed();
        return;
    }
    const auto figure = [&playerBase](const char* key) { return ztJsonInt(ztJsonMember(playerBase, key)); };
    // Everything from here on runs only for a complete player record; the check above has returned
    // for any other.
    SqlMan::sharedSqlMan()->fightEndSetPlayerData(playerBase);

    TopBar* bar = TopBar::sharedTopBar();
    // Gold and money are rolled only to totals above 0; with 0 the counter keeps what it shows.
    // Energy, power and experience are set whatever their value.
    if (figure("f_gold") > 0) bar->addGoldTo(figure("f_gold"), kCounterSeconds);
    if (figure("f_money") > 0) bar->addMoneyTo(figure("f_money"), kCounterSeconds);
    bar->setPlayerEnergy(figure("f_energy"));
    bar->showEnergyTimer(figure("f_energy_date"));
    bar->setPlayerPower(figure("f_power"));
    bar->showPowerTimer(figure("f_power_date"));
    bar->setPlayerExp(figure("f_exp"), figure("f_level"), false);

    KWUC* state = KWUC::sharedKWUC();
    const Helper* helper = Helper::sharedHelper();
    // Replaces an outline after its label's text changed. The pointer is taken by reference so
    // that the member itself follows: the old outline is removed, the new one goes in at z 0 under
    // the label's 1, and if none could be made the member is null and the next removal is skipped.
    const auto restroke = [helper](ZTLabelTTF* label, ZTRenderTexture*& stroke, ztColor3B colour) {
        if (stroke) stroke->removeFromParentAndCleanup(true);
        stroke = helper->createStrokeNoAlpha(label, 1.0f, colour);
        if (stroke) label->parent()->addChild(stroke, 0);
    };
    // The labels and the bar take their figures from KWUC, as makeExpLayer did, and not from the
    // reply directly. The string must change before restroke, which draws the outline from the
    // label as it stands.
    expLabel_->setString(fmt::format("{}/{}", state->userExp(), state->userNextExp()));
    restroke(expLabel_, expLabelStroke_, kExpOutline);
    levelLabel_->setString(fmt::format("Lv{}", state->userLevel()));
    restroke(levelLabel_, levelLabelStroke_, kGoldOutline);

    const float now = expPercent(state->userExp(), state->userMaxExp(), state->userNextExp());
    // Going from 80 to 10, the bar runs from 80 to 100 in 1 s, rests 0.1 s and then fills from 0
    // to 10 in 2 s. Without a drop it moves straight to the new value in 2.5 s.
    if (expPre_ > now) {
        // The level rose: fill the bar, then start the new level's from empty.
        expTimer_->runAction(ZTSequence::actions({ZTProgressFromTo::actionWithDuration(1.0f, expPre_, 100),
                                                  ZTDelayTime::actionWithDuration(0.1f),
                                                  ZTProgressFromTo::actionWithDuration(2.0f, 0, now)}));
    } else {
        expTimer_->runAction(ZTProgressFromTo::actionWithDuration(2.5f, expPre_, now));
    }

    UserMan::sharedUserMan()->fightFinished(1);
    ScreenServices::shared().checkTutorialOn(this);  // tutorial: the result, shown above this screen
    // Scheduled whatever the auto setting is at this moment, and only after a complete reply; a
    // failed request never gets here.
    runAction(ZTSequence::actionOne(ZTDelayTime::actionWithDuration(kAutoFightDelay),
                                    ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(FightEndLayer, autoAddFriend))));
}

void FightEndLayer::requestFailed() {
    // The alert is up; the player can close (or send the request anew).
    if (closeMenuItem_) closeMenuItem_->setIsEnabled(true);
    if (againMenuItem_) againMenuItem_->setIsEnabled(true);
}

void FightEndLayer::closeClick(ZTObject*) {
    // Disabled at once, so that a second press cannot send the friend request or change the scene
    // again.
    closeMenuItem_->setIsEnabled(false);
    const std::string friendId =
        ztJsonString(ztJsonMember(ztJsonMember(KWUC::sharedKWUC()->lastFightDict(), "friend"), "f_uid"));
    // All three are needed: the tick, an assisting friend in this fight, and an id to send. If one
    // is lacking, the screen closes without a request.
    if (isSelected_ && selFriend_ && !friendId.empty()) {
        // The reply changes nothing, so it is not read and the way back does
        // not wait for it: a refused, failed or late reply cannot hold the
        // player here, nor raise an alert over the next screen.
        const std::string envelope =
            CryptMan::sharedCryptMan()->encryptWithDictNoLoading(GameCall::requestParams({{"friend_id", friendId}}));
        // The delegate is the process-wide object and not this layer, because the scene is
        // replaced right after and the reply may arrive when the layer is gone.
        GameHttp::postEnvelope(KWUC::sharedKWUC()->userServerID(), "friend/request", "friend", envelope,
                               &unreadReplies());
    }
    returnListLayer();
}

void FightEndLayer::goToShop(ZTObject*) {
    // Stored before rootScene() is called, so the choice of screen is in place when that scene is
    // put together.
    KWUC::sharedKWUC()->setDefaultLayer("ShopLayer");
    ZTDirector::sharedDirector()->replaceScene(ScreenServices::shared().rootScene());
}

void FightEndLayer::returnListLayer() {
    SoundController::sharedSoundController()->restartBGM();
    KWUC* state = KWUC::sharedKWUC();
    // Must come before the flag is set to 1 below: with the order reversed, a resumed fight would
    // be sent to a stage list instead of MainLayer.
    state->setDefaultLayer(returnLayerFor(state->fightFinished(), state->gameMode()));
    if (state->fightFinished() == 0) state->setFightFinished(1);
    ZTDirector::sharedDirector()->replaceScene(ScreenServices::shared().rootScene());
}

void FightEndLayer::cleanPrizeList() {
    // Each view leaves its parent while the list still holds a reference to it; clear then gives
    // the references up. An empty list makes this do nothing, so makePrizeLayer can call it before
    // the first prize.
    for (const Ref<CardView>& view : prizeList_) view->removeFromParentAndCleanup(true);
    prizeList_.clear();
}

bool FightEndLayer::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // The box is null when the friend's score ruled out a request, and selFriend_ is false when
    // there was no friend; in both cases the touch is left to others.
    if (!selFriend_ || !addFriendBox_) return false;
    // The box's own size, centred on where it stands on the screen.
    const CGPoint point = ZTDirector::sharedDirector()->convertTouchToGL(touch);
    // Both points have to be in the same space: the box's position is relative to its panel, so
    // the parent converts it to world coordinates before the comparison.
    const CGPoint centre = addFriendBox_->parent()->convertToWorldSpace(addFriendBox_->position());
    const CGSize size = addFriendBox_->contentSize();
    // Compares distances from the centre with half the size, edges included: a box 40 wide takes
    // touches up to 20 to either side.
    const bool inside =
        std::abs(point.x - centre.x) <= size.width / 2 && std::abs(point.y - centre.y) <= size.height / 2;
    if (!inside) return false;
    isSelected_ = !isSelected_;
    showFrame(addFriendBox_, isSelected_ ? "SelectCardItemCheckBoxFull" : "SelectCardItemCheckBoxEmpty");
    // True claims the touch; a touch outside the box has already returned false and is not
    // consumed here.
    return true;
}
