/*
 * Shows three roles of the chosen camp as a carousel, takes a nickname and creates the player.
 * makeRole() fills two parallel lists, the sprites and their records, and the arrow buttons and
 * drags turn both through changeRole(). The card id of the centre role is kept in KWUC
 * cacheString, which enterGame() sends with the nickname. createFinished() then stores the player,
 * logs in locally and takes over the session values before it opens the next scene. KWUC userCamp
 * has to be set before init(), which picks the figures and pictures by it.
 */
#include "game/entry/RegSelRoleLayer.h"

#include <string>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionShape.h"
#include "engine/core/support/ZTPropertyList.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/nodes/ZTScene.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "engine/render/labels/ZTTextInput.h"
#include "game/entry/BeginLayer.h"
#include "game/entry/RegSelArt.h"
#include "game/entry/RegSelCampLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/sound/SoundController.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "platform/log/Log.h"

namespace {

constexpr ztColor3B kSideTint{100, 100, 100};
constexpr ztColor3B kRoleWhite{255, 255, 255};
constexpr float kOutSeconds = 0.24f;   // outgoing and incoming, each half
// Two halves make 0.36 s, so the wrapping figure is in place before the other two, which need 2 *
// 0.24 = 0.48 s.
constexpr float kWrapSeconds = 0.18f;  // the wrapping figure, each half
// changeRole() stops the pending action by this tag, so no other action run on this layer may
// carry the same value.
constexpr std::int32_t kBreatheTag = 0x62726561;  // the pending start of the new centre's breathing

// Role records hold their scales and offsets as strings, so a figure is read as text first and
// then turned into a float.
float number(const nlohmann::json& record, const char* key) { return ztFloatValue(ztJsonString(ztJsonMember(record, key))); }

std::string text(const nlohmann::json& record, const char* key) { return ztJsonString(ztJsonMember(record, key)); }

// Accepts a null sprite, and keeps the present picture when the frame is not in the cache.
void showRoleFrame(ZTSprite* sprite, const std::string& frame) {
    ZTSpriteFrameCache* cache = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (sprite && cache->checkSpriteFrameByName(frame)) sprite->setDisplayFrame(cache->spriteFrameByName(frame));
}

// A move and a scale together, in `seconds`.
ZTFiniteTimeAction* moveScale(float seconds, CGPoint to, float scale) {
    return ZTSpawn::actions({ZTMoveTo::actionWithDuration(seconds, to), ZTScaleTo::actionWithDuration(seconds, scale)});
}

}  // namespace

ZTScene* RegSelRoleLayer::scene() {
    ZTScene* scene = ZTScene::node();
    if (RegSelRoleLayer* layer = RegSelRoleLayer::node()) scene->addChild(layer);
    return scene;
}

// The rows stand in the order left, centre, right. The min values place a role at the side and the
// max values place it in the centre: RegSelRoleZ2 has scale 0.55 at height 48 on the side, and
// scale 0.86 at (20, 10) once it has turned into the centre. Camp 2 gets the S rows and any other
// value the Z rows.
std::vector<nlohmann::json> RegSelRoleLayer::roleRecords(int camp) {
    struct Row {
        const char* figure;
        const char* minScale;
        const char* maxScale;
        const char* minY;
        const char* maxY;
        const char* maxX;
        const char* name;
        const char* job;
        const char* cardid;
    };
    static constexpr Row kZ[] = {
        {"RegSelRoleZ1", "0.6", "0.98", "48", "3", "-10", "RegSelRoleNameZ1", "RegSelRoleJob1", "1"},
        {"RegSelRoleZ2", "0.55", "0.86", "48", "10", "20", "RegSelRoleNameZ2", "RegSelRoleJob2", "2"},
        {"RegSelRoleZ3", "0.6", "0.88", "48", "-5", "20", "RegSelRoleNameZ3", "RegSelRoleJob3", "3"},
    };
    static constexpr Row kS[] = {
        {"RegSelRoleS1", "0.6", "0.88", "48", "3", "0", "RegSelRoleNameS1", "RegSelRoleJob1", "4"},
        {"RegSelRoleS2", "0.68", "1", "46", "0", "0", "RegSelRoleNameS2", "RegSelRoleJob2", "5"},
        {"RegSelRoleS3", "0.66", "1", "32", "-19", "0", "RegSelRoleNameS3", "RegSelRoleJob3", "6"},
    };
    std::vector<nlohmann::json> records;
    for (const Row& row : camp == 2 ? kS : kZ) {
        // The two pictures of a role differ only in their suffix: RegSelRoleZ1 gives
        // RegSelRoleZ1Off for the plain figure and RegSelRoleZ1On for its highlight.
        records.push_back({{"off", std::string(row.figure) + "Off"},
                           {"on", std::string(row.figure) + "On"},
                           {"minScale", row.minScale},
                           {"maxScale", row.maxScale},
                           {"minY", row.minY},
                           {"maxY", row.maxY},
                           {"maxX", row.maxX},
                           {"name", row.name},
                           {"job", row.job},
                           {"cardid", row.cardid}});
    }
    return records;
}

bool RegSelRoleLayer::init() {
    if (!ZTLayer::init()) return false;
    enableOneByOneTouches(0, false);
    ui::logPageView(this, "RegSelRoleLayer");
    touchRole_ = false;
    regSelRoleDictItem_.clear();
    regSelRoleItem_.clear();
    KWUC* state = KWUC::sharedKWUC();
    const bool campS = state->userCamp() == 2;
    // The preset has to equal the cardid of the middle row in roleRecords(), "5" for S and "2" for
    // Z, because that role starts in the centre. A player who confirms without turning sends this
    // value.
    state->setCacheString(campS ? "5" : "2");

    const Helper* helper = Helper::sharedHelper();
    ui::addSprite(this, "RegSelRoleBG", helper->cp(0, 0));
    ui::addSprite(this, "RegSelRoleHeader", helper->cp(0, 207));
    // The return button is drawn at 0.8 with its menu (which scales about the window's centre).
    ZTMenuItem* back = ui::addButton(this, {"RegSelCampBtnReturn"}, helper->cp(100, 173, 0, -10), this,
                                     ZT_SELECTOR(RegSelRoleLayer, returnLayer));
    ui::menuOf(back)->setScale(0.8f);
    ui::addSprite(this, campS ? "RegSelRoleIconCampS" : "RegSelRoleIconCampZ", helper->cp(-128, 213));
    ui::addSprite(this, "RegSelRoleFooter", helper->cp(0, -186));

    makeRole();

    ZTSprite* area = ui::addSprite(this, "RegSelRoleInputNickArea", helper->cp(18, 138, 0, -10));
    // The input may be null, and each use of it checks for that. enterGame() then sees an empty
    // nickname and shows its toast instead of sending anything.
    nickInput_ = ZTTextInput::textFieldWithSprite(area, "请输入游戏昵称", CGSizeMake(98, 20), regsel::kFont, 12, 0);
    // The field draws its text over the area where the area stands; the node itself stays at the origin.
    if (nickInput_) {
        nickInput_->setMaxLength(12);
        nickInput_->setHoldColor(ztColor3B{166, 166, 166});
        nickInput_->setRealColor(ztColor3B{0, 0, 0});
        addChild(nickInput_);
    }
    ui::addSprite(this, "RegSelRoleInputNick", helper->cp(-20, 138, 0, -10));
    ui::addButton(this, {"RegSelRoleBtnDice"}, helper->cp(102, 140, 0, -10), this,
                  ZT_SELECTOR(RegSelRoleLayer, randNickname));

    ui::addSprite(this, "RegSelRoleNameBG", helper->cp(0, -118));
    // The name and job pictures set here belong to the middle row, like the cacheString preset
    // above, and have to change with it.
    regSelRoleName_ = ui::addSprite(this, campS ? "RegSelRoleNameS2" : "RegSelRoleNameZ2", helper->cp(0, -118));
    ui::addButton(this, {"RegSelRoleBtnLeftOff", "RegSelRoleBtnLeftOn"}, helper->cp(-68, -118), this,
                  ZT_SELECTOR(RegSelRoleLayer, changeRoleLeft));
    ui::addButton(this, {"RegSelRoleBtnRightOff", "RegSelRoleBtnRightOn"}, helper->cp(68, -118), this,
                  ZT_SELECTOR(RegSelRoleLayer, changeRoleRight));
    // The middle rows of both camps share this job frame, so no camp test is needed.
    regSelRoleJob_ = ui::addSprite(this, "RegSelRoleJob2", helper->cp(-15, -202));
    ui::addButton(this, {.normal = "RegSelRoleBtnConfirmOff", .pressed = "RegSelRoleBtnConfirmOn", .pressAnimation = false},
                  helper->cp(134, -196), this, ZT_SELECTOR(RegSelRoleLayer, enterGame));

    // Proposes a first nickname, so it has to follow the creation of the input field. The sender
    // is ignored, which makes null fine here.
    randNickname(nullptr);
    return true;
}

void RegSelRoleLayer::makeRole() {
    const Helper* helper = Helper::sharedHelper();
    const std::vector<nlohmann::json> records = roleRecords(KWUC::sharedKWUC()->userCamp());
    // These three members keep the starting order. Turns reorder only regSelRoleDictItem_ and
    // regSelRoleItem_, so the current centre role has to be read from the lists.
    regSelRoleLeftDict_ = records[0];
    regSelRoleCenterDict_ = records[1];
    regSelRoleRightDict_ = records[2];

    Ref<ZTSprite> left = ui::addSprite(this, text(regSelRoleLeftDict_, "off"),
                                       helper->cpYF(-110, number(regSelRoleLeftDict_, "minY"), 0));
    left->setScale(number(regSelRoleLeftDict_, "minScale"));
    left->setColor(kSideTint);

    Ref<ZTSprite> right = ui::addSprite(this, text(regSelRoleRightDict_, "off"),
                                        helper->cpYF(110, number(regSelRoleRightDict_, "minY"), 0));
    right->setScale(number(regSelRoleRightDict_, "minScale"));
    right->setColor(kSideTint);

    // The centre role stands on the centre line until it has turned once.
    Ref<ZTSprite> centre = ui::addSprite(this, text(regSelRoleCenterDict_, "off"),
                                         helper->cpYF(number(regSelRoleCenterDict_, "maxX"), 0, 0));
    centre->setScale(number(regSelRoleCenterDict_, "maxScale"));

    // One highlight sprite serves every role: it starts transparent over the centre figure at the
    // same scale, and each turn gives it the picture of the incoming role.
    Ref<ZTSprite> highlight = ui::addSprite(this, text(regSelRoleCenterDict_, "on"), centre->position());
    highlight->setScale(centre->scale());
    highlight->setOpacity(0);

    helper->spriteBreathingAlternate(this, centre.get(), highlight.get(), 0.01f, 2.0f, 1.8f, 0, true);
    regSelRoleDictItem_ = {regSelRoleLeftDict_, regSelRoleCenterDict_, regSelRoleRightDict_};
    // The order is a contract: 0 left, 1 centre, 2 right, 3 highlight. changeRole() and the touch
    // handlers rely on it and do nothing unless there are four entries; the records use the same
    // first three places.
    regSelRoleItem_ = {left, centre, right, highlight};
}

// 1 turns the figures to the left, so the role on the right comes to the centre; 0 does the
// opposite.
void RegSelRoleLayer::changeRoleLeft(ZTObject* /*sender*/) { changeRole(1); }

void RegSelRoleLayer::changeRoleRight(ZTObject* /*sender*/) { changeRole(0); }

// Moves the three figures one place round. With left == 1, s is -1: the centre figure goes out to
// x -130 and settles at -110, the right one swings out to 130 and then into the centre, and the
// left one crosses the middle to 110. With left == 0 the same steps run mirrored. The animations
// start at once, while the lists and the breathing follow through delayed callbacks.
void RegSelRoleLayer::changeRole(int left) {
    if (regSelRoleItem_.size() != 4 || regSelRoleDictItem_.size() != 3) return;
    const Helper* helper = Helper::sharedHelper();
    const float s = left == 1 ? -1.0f : 1.0f;
    const std::size_t in = left == 1 ? 2 : 0;
    const std::size_t wrap = left == 1 ? 0 : 2;
    Ref<ZTSprite> outgoing = regSelRoleItem_[1];
    Ref<ZTSprite> incoming = regSelRoleItem_[in];
    Ref<ZTSprite> wrapping = regSelRoleItem_[wrap];
    Ref<ZTSprite> highlight = regSelRoleItem_[3];
    const nlohmann::json outRecord = regSelRoleDictItem_[1];
    const nlohmann::json inRecord = regSelRoleDictItem_[in];
    const nlohmann::json wrapRecord = regSelRoleDictItem_[wrap];

    SoundController::sharedSoundController()->buttonClickSound();
    // The breathing an earlier turn has yet to start would start on a figure this turn moves away.
    stopActionByTag(kBreatheTag);
    // Sets the stacking for the crossing: the incoming figure passes in front, the wrapping one
    // next, and the outgoing one behind both.
    highlight->setZOrder(0);
    outgoing->setZOrder(1);
    wrapping->setZOrder(2);
    incoming->setZOrder(3);
    helper->spriteBreathingAlternate(this, outgoing.get(), highlight.get(), 0, 0, 0, 0, false);
    // Kept invisible during the turn, because its picture is swapped for that of the incoming role
    // while the figures are still moving.
    highlight->setOpacity(0);

    const float outMin = number(outRecord, "minScale");
    const float outY = number(outRecord, "minY");
    // Swings past its place and back. For RegSelRoleZ2, with min scale 0.55 and min height 48, the
    // first half ends at height 0.3 * 48 = 14.4 and scale 1.2 * 0.55 = 0.66, the second at height
    // 48 and scale 0.55.
    outgoing->runAction(ZTSequence::actions({moveScale(kOutSeconds, helper->cpYF(130 * s, 0.3f * outY, 0), 1.2f * outMin),
                                             moveScale(kOutSeconds, helper->cpYF(110 * s, outY, 0), outMin)}));
    outgoing->setColor(kSideTint);

    const float wrapMin = number(wrapRecord, "minScale");
    const float wrapY = number(wrapRecord, "minY");
    // Crosses the centre line higher and smaller than it stands at the side: RegSelRoleZ1 rises
    // from 48 to 84 and shrinks from 0.6 to 0.4 halfway, then returns to 48 and 0.6 on the other
    // side.
    wrapping->runAction(ZTSequence::actions({moveScale(kWrapSeconds, helper->cpYF(0, wrapY + 36, 0), wrapMin - 0.2f),
                                             moveScale(kWrapSeconds, helper->cpYF(-110 * s, wrapY, 0), wrapMin)}));

    const float inMin = number(inRecord, "minScale");
    // Mirrors the swing of the outgoing figure, but ends on the max values. RegSelRoleZ3 passes
    // height 14.4 at scale 0.72 and stops at (20, -5) with scale 0.88.
    incoming->runAction(ZTSequence::actions(
        {moveScale(kOutSeconds, helper->cpYF(-130 * s, 0.3f * number(inRecord, "minY"), 0), 1.2f * inMin),
         moveScale(kOutSeconds, helper->cpYF(number(inRecord, "maxX"), number(inRecord, "maxY"), 0),
                   number(inRecord, "maxScale"))}));
    incoming->setColor(kRoleWhite);

    showRoleFrame(highlight.get(), text(inRecord, "on"));
    // Set at the start of the turn, not with the delayed lists, so confirming while the figures
    // still move sends the role that is coming in.
    KWUC::sharedKWUC()->setCacheString(text(inRecord, "cardid"));

    // The lists as they stand after this turn, taken now: a second press
    // before they are applied turns the same lists again.
    std::vector<Ref<ZTSprite>> figures;
    std::vector<nlohmann::json> records;
    // From the order Z1, Z2, Z3, a left turn gives Z2, Z3, Z1 and a right turn gives Z3, Z1, Z2.
    // The highlight keeps the last place in both cases.
    if (left == 1) {
        figures = {outgoing, incoming, wrapping, highlight};
        records = {outRecord, inRecord, wrapRecord};
    } else {
        figures = {wrapping, incoming, outgoing, highlight};
        records = {wrapRecord, inRecord, outRecord};
    }
    auto applyLists = [this, figures, records] {
        regSelRoleItem_ = figures;
        regSelRoleDictItem_ = records;
    };
    // The name and job pictures change only here. A turn whose breathing is stopped by the next
    // one never shows its texts, and the later turn sets them instead.
    auto breathe = [this, incoming, highlight, inRecord] {
        Helper::sharedHelper()->spriteBreathingAlternate(this, incoming.get(), highlight.get(), 0.01f, 2.0f, 1.6f, 0,
                                                         true);
        showRoleFrame(regSelRoleName_, text(inRecord, "name"));
        showRoleFrame(regSelRoleJob_, text(inRecord, "job"));
    };
    // Carries no tag, so a following turn that stops the pending breathing does not cancel this
    // update of the lists.
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(kListsDelay), ZTCallBlock::actionWithBlock(applyLists)}));
    ZTAction* breathing =
        runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(kBreatheDelay), ZTCallBlock::actionWithBlock(breathe)}));
    if (breathing) breathing->setTag(kBreatheTag);
}

void RegSelRoleLayer::randNickname(ZTObject* /*sender*/) {
    const nlohmann::json parts = SqlMan::sharedSqlMan()->getRandNickname();
    // A part that is missing (no game database) is left out, never shown as "null".
    const std::string nick = ztJsonString(ztJsonMember(parts, "f_first_nick")) +
                             ztJsonString(ztJsonMember(parts, "f_middle_nick")) +
                             ztJsonString(ztJsonMember(parts, "f_last_nick"));
    if (nickInput_) nickInput_->setText(nick);
}

void RegSelRoleLayer::enterGame(ZTObject* /*sender*/) {
    SoundController::sharedSoundController()->buttonClickSound();
    const std::string nick = nickInput_ ? nickInput_->getText() : std::string();
    // Only an empty nickname is stopped here, before any request goes out; other text is sent as
    // typed.
    if (nick.empty()) {
        FoundationUI::shared().showToast(kEmptyNickText, this);
        return;
    }
    GameCall::call(this, "player/tbcreate",
                   {{"card", KWUC::sharedKWUC()->cacheString()}, {"nick", nick}, {"invite", nick}},
                   &RegSelRoleLayer::createFinished, {.action = "create"});
}

// Works in a fixed order: store the record, reset the settings, log in locally, then take over the
// base data and session values. A failure at either check shows the same alert and stays on this
// screen.
void RegSelRoleLayer::createFinished(const nlohmann::json& payload) {
    // Nothing is stored from a reply without a player that can be stored (no
    // player id): the creation failed, as the player is told, and they may
    // confirm again. Figures that are no number are stored as 0
    // (SqlMan::acceptPlayerRecord says which in the log).
    if (!SqlMan::acceptPlayerRecord(ztJsonMember(payload, "player"), "player/tbcreate")) {
        FoundationUI::shared().showAlert(std::string(kStoreFailedText), this, nullptr);
        return;
    }
    UserMan* user = UserMan::sharedUserMan();
    user->setMusic(0);
    user->setSound(0);
    user->setLesson(0);
    KWUC* state = KWUC::sharedKWUC();
    state->setCloseMusic(0);
    state->setCloseSound(0);
    state->setNeedTeach(1);
    // The session id, login time and key are copied only below this check, so a failed login
    // leaves this method without having touched them.
    if (!user->userLogin()) {
        FoundationUI::shared().showAlert(std::string(kStoreFailedText), this, nullptr);
        return;
    }
    state->updateBase(ztJsonMember(payload, "player"));
    state->setUserSessionID(ztJsonString(ztJsonMember(payload, "u")));
    state->setLoginTime(ztJsonString(ztJsonMember(payload, "t")));
    state->setMd5Key(ztJsonString(ztJsonMember(payload, "k")));
    // Camp 1 opens sceneWithXZ(), any other value sceneWithYS().
    ZTDirector::sharedDirector()->replaceScene(state->userCamp() == 1 ? BeginLayer::sceneWithXZ()
                                                                      : BeginLayer::sceneWithYS());
}

void RegSelRoleLayer::returnLayer(ZTObject* /*sender*/) {
    // Drops the delayed callbacks of a turn still under way, so they do not run on a screen that
    // is being replaced.
    stopAllActions();
    ZTDirector::sharedDirector()->replaceScene(RegSelCampLayer::scene());
}

// Only a touch on the centre figure can start a drag. Its box is tested in the figure's own
// coordinates, so the test follows the figure's current place and scale.
bool RegSelRoleLayer::ztTouchBegan(ZTTouch* touch, ZTEvent* /*event*/) {
    if (regSelRoleItem_.size() != 4) return false;
    ZTSprite* centre = regSelRoleItem_[1].get();
    const CGPoint p = centre->convertTouchToNodeSpace(touch);
    const CGSize size = centre->contentSize();
    if (!(p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height)) return false;
    touchRole_ = true;
    // Kept in the figure's unscaled coordinates, as are the points compared with it later. At
    // scale 0.86, a difference of 10 here is a drag of 8.6 points in the parent's measure.
    touchRolePoint_ = p;
    return true;
}

// Turns once the finger is more than kDragThreshold from where it began: a drag to the right
// brings in the left role, a drag to the left the right one. touchRole_ is cleared before the
// turn, so one touch turns one place at most, however far it goes on.
void RegSelRoleLayer::ztTouchMoved(ZTTouch* touch, ZTEvent* /*event*/) {
    if (!touchRole_ || regSelRoleItem_.size() != 4) return;
    const CGPoint p = regSelRoleItem_[1]->convertTouchToNodeSpace(touch);
    if (p.x - touchRolePoint_.x > kDragThreshold) {
        touchRole_ = false;
        changeRole(0);
    } else if (touchRolePoint_.x - p.x > kDragThreshold) {
        touchRole_ = false;
        changeRole(1);
    }
}

// A drag that stayed within the threshold ends here without a turn.
void RegSelRoleLayer::ztTouchEnded(ZTTouch* /*touch*/, ZTEvent* /*event*/) { touchRole_ = false; }
