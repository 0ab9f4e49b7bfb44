/*
 * Builds and runs the player's status bar: level, nick, experience, energy, power, money and gold,
 * with a scrolling line of radio text and the launch of flying news notifiers. Building it copies
 * the saved player row into the shared KWUC state, and the widgets are then made from that state.
 * The setters write the new figure to the state and, with few exceptions, to the database, and
 * touch the widgets only while they exist, so figures can change while the bar is closed. Two
 * countdowns call back to add energy and power point by point. The ticker keeps itself going: each
 * pass ends by showing the next item or by polling the server again, and each poll's reply also
 * drives the notifiers.
 */
#include "game/shell/TopBar.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/actions/ZTAction.h"
#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/render/sprites/ZTAnimate.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/BottomBar.h"
#include "game/shell/Detail.h"
#include "game/shell/WingSaber.h"

namespace {

constexpr ztColor3B kFigureColor{218, 184, 146};
// The height is shared by the label's first position and both ends of its run, which keeps the
// scroll level.
constexpr float kRadioY = 230.5f;
// The stagger between two notifier launches.
constexpr float kLaunchStep = 0.36f;

// A bar's percentage; a bar with nothing to fill (a cap or a level span of 0
// or less) is full.
float percentOf(int part, int whole) {
    if (whole <= 0) return 100.0f;
    // Both sides become float before the division, as an integer division would give 0 for every
    // part below the whole. For example, 30 of 120 gives 25.
    return float(part) / float(whole) * 100.0f;
}

// userMaxExp is the experience at which the current level starts, not a cap, so it is taken off
// both sides. With a start of 100, a next level at 300 and 150 points owned, the bar stands at 50
// of 200, that is 25.
float expPercent(const KWUC* state) {
    return percentOf(state->userExp() - state->userMaxExp(), state->userNextExp() - state->userMaxExp());
}

// The integer of a row or reply member, read leniently.

// The flying kinds the news poll launches after a delay.
enum Launch : int { kLaunchAdventure, kLaunchFriend, kLaunchShop };

}  // namespace

TopBar* TopBar::sharedTopBar() {
    // detach() gives up the smart pointer's ownership without releasing the object, so the bar
    // keeps one reference that is never dropped. It therefore survives being taken off any layer.
    static TopBar* shared = ztMake<TopBar>().detach();  // lives as long as the process
    return shared;
}

bool TopBar::init() {
    if (!ZTLayer::init()) return false;
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

// Moves the one bar to another layer. The children are built only on the first call or after
// close(); otherwise they move along as they are, and no second ticker is started. With a null
// layer the bar ends up detached.
void TopBar::load(ZTNode* layer) {
    // Holds the bar across the removal, since the old parent gives up its reference there.
    Ref<TopBar> keep(this);
    // No cleanup here: the bar is only changing parents, and its running actions, such as queued
    // notifier launches, are meant to go on.
    removeFromParentAndCleanup(false);
    if (!initChildren_) makeChildren();
    setVisible(true);
    setPosition(CGPointZero);
    if (layer) layer->addChild(this, kZOrder);
}

// Takes the bar apart completely, so that the next load() reads the player row and builds
// everything afresh. The widget pointers are cleared together with initChildren_, because the
// setters rely on one or the other to know that there is nothing to draw on.
void TopBar::close() {
    Ref<TopBar> keep(this);
    setVisible(false);
    initChildren_ = false;
    allowGetRadio_ = true;
    radioList_ = nullptr;
    radioIndex_ = 0;
    // Queued notifier launches run as actions on the bar itself, so this also drops those that
    // have not fired yet.
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    mainUserInfo_ = nullptr;
    mainUserInfoBar_ = nullptr;
    expProTimer_ = energyProTimer_ = powerProTimer_ = nullptr;
    levelLabel_ = nickLabel_ = energyLabel_ = powerLabel_ = nullptr;
    rmbLabel_ = goldLabel_ = energyTimer_ = powerTimer_ = nullptr;
    moneySprite_ = nullptr;
    radioLabel_ = nullptr;
    removeFromParentAndCleanup(true);
}

void TopBar::show() { setVisible(true); }
void TopBar::hide() { setVisible(false); }

// Takes the wish to hide, so true makes the strip invisible. It does nothing while the bar is not
// built.
void TopBar::hideInfoBar(bool hidden) {
    if (mainUserInfoBar_) mainUserInfoBar_->setVisible(!hidden);
}

// ---- Building ------------------------------------------------------------------------------

void TopBar::readPlayerRow() {
    SqlMan* sql = SqlMan::sharedSqlMan();
    const nlohmann::json row = sql->getPlayerData();
    KWUC* state = KWUC::sharedKWUC();
    state->setUserNick(ztJsonString(ztJsonMember(row, "f_nick")));
    state->setUserVip(ztJsonIntOf(row, "f_vip"));
    state->setUserLevel(ztJsonIntOf(row, "f_level"));
    state->setUserEnergy(ztJsonIntOf(row, "f_energy"));
    state->setUserMaxEnergy(ztJsonIntOf(row, "f_max_energy"));
    state->setUserEnergyDate(ztJsonIntOf(row, "f_energy_date"));
    state->setUserPower(ztJsonIntOf(row, "f_power"));
    state->setUserMaxPower(ztJsonIntOf(row, "f_max_power"));
    state->setUserPowerDate(ztJsonIntOf(row, "f_power_date"));
    state->setUserCamp(ztJsonIntOf(row, "f_camp"));
    state->setUserMoney(ztJsonIntOf(row, "f_money"));
    state->setUserGold(ztJsonIntOf(row, "f_gold"));
    state->setUserMaxCard(ztJsonIntOf(row, "f_maxcard"));
    state->setUserMaxFriend(ztJsonIntOf(row, "f_maxfriend"));
    state->setUserMaxLP(ztJsonIntOf(row, "f_max_lp"));
    state->setUserUBlocks(ztJsonIntOf(row, "f_ucard_blocks"));
    state->setUserPvpCounts(ztJsonIntOf(row, "f_pvp_counts"));
    state->setUserPvpRanking(ztJsonIntOf(row, "f_pvp_ranking"));
    state->setUserPvpTitle(ztJsonString(ztJsonMember(row, "f_pvp_title")));
    state->setUserPveScore(ztJsonIntOf(row, "f_pve_score"));
    state->setUserPvpScore(ztJsonIntOf(row, "f_pvp_score"));
    state->setUserExp(ztJsonIntOf(row, "f_exp"));
    // The level's starting experience is looked up by the level just stored in the state, so this
    // must stay after setUserLevel. The end of the level comes from the row itself.
    state->setUserMaxExp(ztJsonIntOf(sql->getPlayerMaxExpValue(state->userLevel()), "f_exp"));
    state->setUserNextExp(ztJsonIntOf(row, "f_next_exp"));
}

ZTProgressTimer* TopBar::makeBar(const char* frame, float x, float y) {
    ZTProgressTimer* bar = ZTProgressTimer::progressWithSprite(ZTSprite::spriteWithSpriteFrameName(frame));
    bar->setType(kZTProgressTimerTypeBar);
    // The fixed point at the left edge and a change rate along x only make the bar grow from left
    // to right at full height.
    bar->setMidpoint(CGPointMake(0, 0.5f));
    bar->setBarChangeRate(CGPointMake(1, 0));
    bar->setPercentage(0);
    bar->setPosition(Helper::sharedHelper()->cp(x, y));
    addChild(bar);
    return bar;
}

ZTLabelTTF* TopBar::makeFigures(const std::string& text, float size, float x, float y) {
    return ui::addLabel(this, text, {.font = ui::kGameFont, .size = size, .colour = kFigureColor},
                        Helper::sharedHelper()->cp(x, y));
}

void TopBar::makeChildren() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    // One frame stands for the whole sheet: when it is missing, the sheet and both coin animations
    // are loaded together, so they are expected to be in the caches together too.
    if (!frames->checkSpriteFrameByName("MoneyNor01")) {
        frames->addSpriteFramesWithFile("Money_AniSheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("MoneyNor.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("MoneyPro.plist");
    }

    initChildren_ = true;
    allowGetRadio_ = true;
    radioList_ = nullptr;
    radioIndex_ = 0;

    // Must come before any widget is made, as the texts, the coin, the camp badge and the
    // countdowns below are all taken from the state it fills.
    readPlayerRow();
    const KWUC* state = KWUC::sharedKWUC();
    const Helper* helper = Helper::sharedHelper();

    mainUserInfo_ = ui::addSprite(this, "MainUserInfo", helper->cp(0, 200));
    mainUserInfoBar_ = ui::addSprite(this, "MainUserInfoBar", helper->cp(0, 159));
    ui::addSprite(this, "MainHorn", helper->cp(0, 229.5f), 1);

    radioLabel_ = ui::addLabel(this, "", {.font = "Helvetica-Bold", .colour = {188, 140, 74}}, helper->cp(310, kRadioY));

    moneySprite_ = ui::addSprite(this, "MoneyNor18", helper->cp(84.5f, 203));
    // Rich players get a livelier coin, decided only here.
    if (state->userMoney() >= 260) {
        // With 259 the coin stays a still picture, 260 to 2399 plays MoneyNor, and from 2400 on it
        // plays MoneyPro. An animation missing from the cache also leaves the still picture.
        const char* name = state->userMoney() < 2400 ? "MoneyNor" : "MoneyPro";
        if (ZTAnimation* animation = ZTAnimationCache::sharedAnimationCache()->animationByName(name)) {
            moneySprite_->runAction(ZTRepeatForever::actionWithAction(ZTAnimate::actionWithAnimation(animation)));
        }
    }

    expProTimer_ = makeBar("MainUserInfoExp", -53, 195);
    energyProTimer_ = makeBar("MainUserInfoEnergy", -100, 174);
    powerProTimer_ = makeBar("MainUserInfoPower", -21, 174);

    // Camp 1 gets one badge; every other value, 0 included, gets the other.
    ui::addSprite(this, state->userCamp() == 1 ? "MainTribeZ" : "MainTribeS", helper->cp(32, 189));

    levelLabel_ = ui::addLabel(this, fmt::format("{}", state->userLevel()), {.font = ui::kGameFont, .size = 16},
                               helper->cp(-132, 204));
    nickLabel_ = ui::addLabel(
        this, state->userNick(),
        {.font = ui::kGameFont, .colour = {247, 226, 180}, .box = {160, 30}, .align = kZTTextAlignmentLeft},
        helper->cp(-20, 208));

    energyLabel_ = makeFigures(fmt::format("{}/{}", state->userEnergy(), state->userMaxEnergy()), 9, -100, 182);
    // The tag given here comes back in doTimeUp, which compares it letter by letter, so the two
    // places must change together. The same holds for the power countdown below.
    energyTimer_ =
        RollNumber::countDowner(state->userEnergyDate(), "resetEnergy", 100, ui::kGameFont, 7, kFigureColor, true);
    energyTimer_->setParentCommander(this);
    energyTimer_->setPosition(helper->cp(-66, 166.5f));
    addChild(energyTimer_.get());
    powerLabel_ = makeFigures(fmt::format("{}/{}", state->userPower(), state->userMaxPower()), 9, -23, 182);
    powerTimer_ =
        RollNumber::countDowner(state->userPowerDate(), "resetPower", 100, ui::kGameFont, 7, kFigureColor, true);
    powerTimer_->setParentCommander(this);
    powerTimer_->setPosition(helper->cp(10, 166.5f));
    addChild(powerTimer_.get());

    rmbLabel_ = RollNumber::itemWithDict(state->userMoney(), 80, ui::kGameFont, 9, kFigureColor, false, true);
    rmbLabel_->setPosition(helper->cp(120, 202));
    addChild(rmbLabel_.get());
    goldLabel_ = RollNumber::itemWithDict(state->userGold(), 80, ui::kGameFont, 9, kFigureColor, false, true);
    goldLabel_->setPosition(helper->cp(113, 178.5f));
    addChild(goldLabel_.get());

    // Called once the countdowns exist, to decide whether each is shown: a full gauge or a time of
    // 0 hides it.
    showEnergyTimer(state->userEnergyDate());
    showPowerTimer(state->userPowerDate());
    initPlayerInfo();
    // Starts the ticker and the news checks. It comes last, when the label and the state that the
    // reply works on are ready.
    getRadio();
}

// Puts the three bars at their present values at once, through progress actions of zero length.
// The percentages are kept as the starting points for the animated changes made later.
void TopBar::initPlayerInfo() {
    const KWUC* state = KWUC::sharedKWUC();
    oldExpPro_ = expPercent(state);
    oldEnergyPro_ = percentOf(state->userEnergy(), state->userMaxEnergy());
    oldPowerPro_ = percentOf(state->userPower(), state->userMaxPower());
    expProTimer_->runAction(ZTProgressTo::actionWithDuration(0, oldExpPro_));
    energyProTimer_->runAction(ZTProgressTo::actionWithDuration(0, oldEnergyPro_));
    powerProTimer_->runAction(ZTProgressTo::actionWithDuration(0, oldPowerPro_));
}

// ---- Figures -------------------------------------------------------------------------------

// What energy and power each keep: their KWUC figures, their column of the
// player row and their widgets on the bar.
struct TopBar::Gauge {
    // Pointers to members let one routine serve energy and power alike. The two tables below are
    // filled by position, so a field added or moved here must be added or moved in both.
    const int& (KWUC::*value)() const;
    void (KWUC::*setValue)(int);
    const int& (KWUC::*cap)() const;
    // Despite the name, this is used as the seconds left until the next point, not as a point in
    // time: showGaugeTimer hands it to the countdown as its length.
    const int& (KWUC::*date)() const;
    void (KWUC::*setDate)(int);
    void (SqlMan::*store)(int);
    Ref<ZTLabelTTF> TopBar::*label;
    Ref<ZTProgressTimer> TopBar::*bar;
    float TopBar::*oldPro;
    Ref<RollNumber> TopBar::*timer;
};

const TopBar::Gauge TopBar::kEnergy{&KWUC::userEnergy,       &KWUC::setUserEnergy,     &KWUC::userMaxEnergy,
                                    &KWUC::userEnergyDate,   &KWUC::setUserEnergyDate, &SqlMan::setPlayerEnergy,
                                    &TopBar::energyLabel_,   &TopBar::energyProTimer_, &TopBar::oldEnergyPro_,
                                    &TopBar::energyTimer_};
const TopBar::Gauge TopBar::kPower{&KWUC::userPower,       &KWUC::setUserPower,     &KWUC::userMaxPower,
                                   &KWUC::userPowerDate,   &KWUC::setUserPowerDate, &SqlMan::setPlayerPower,
                                   &TopBar::powerLabel_,   &TopBar::powerProTimer_, &TopBar::oldPowerPro_,
                                   &TopBar::powerTimer_};

// The label is null while the bar is closed; the callers then still store the new total.
void TopBar::rollCounter(RollNumber* label, int total, float duration, bool up) {
    if (!label) return;
    if (up) {
        label->setAddNumber(total, duration);
    } else {
        label->setSubNumber(total, duration);
    }
}

// The amount is the new total, not the difference: going from 100 to 80 gold is subGoldTo(80). The
// choice between add and sub only sets the direction in which the counter rolls; the value stored
// is the same either way.
void TopBar::addGoldTo(int total, float duration) { setGold(total, duration, true); }
void TopBar::subGoldTo(int total, float duration) { setGold(total, duration, false); }
void TopBar::addMoneyTo(int total, float duration) { setMoney(total, duration, true); }
void TopBar::subMoneyTo(int total, float duration) { setMoney(total, duration, false); }

void TopBar::setGold(int total, float duration, bool up) {
    rollCounter(goldLabel_.get(), total, duration, up);
    SqlMan::sharedSqlMan()->setPlayerGold(total);
    KWUC::sharedKWUC()->setUserGold(total);
}

void TopBar::setMoney(int total, float duration, bool up) {
    rollCounter(rmbLabel_.get(), total, duration, up);
    SqlMan::sharedSqlMan()->setPlayerMoney(total);
    KWUC::sharedKWUC()->setUserMoney(total);
}

// Sets the gauge in the state, the database and, if built, on the bar. The value is cut at the
// cap, so 12 with a cap of 10 is stored as 10 and shown as "10/10".
void TopBar::setGaugeValue(const Gauge& gauge, int value) {
    KWUC* state = KWUC::sharedKWUC();
    const int cap = (state->*gauge.cap)();
    (state->*gauge.setValue)(std::min(value, cap));
    // Read back after the cut, so that the database, the text and the bar all use the figure the
    // state really holds.
    const int stored = (state->*gauge.value)();
    (SqlMan::sharedSqlMan()->*gauge.store)(stored);
    // Past this point the label and the bar are used without a null check, which is sound only
    // while the children are built.
    if (!initChildren_) return;
    (this->*gauge.label)->setString(fmt::format("{}/{}", stored, cap));
    ZTProgressTimer* bar = (this->*gauge.bar).get();
    // Ends a change still under way, as two progress actions at once would both set the
    // percentage.
    bar->stopAllActions();
    bar->runAction(ZTProgressFromTo::actionWithDuration(0.8f, this->*gauge.oldPro, percentOf(stored, cap)));
}

void TopBar::setPlayerEnergy(int energy) { setGaugeValue(kEnergy, energy); }
void TopBar::setPlayerPower(int power) { setGaugeValue(kPower, power); }

// Takes the total experience and the level reached. With setDB false the database is left alone
// and only the state and the bar change.
void TopBar::setPlayerExp(int exp, int level, bool setDB) {
    KWUC* state = KWUC::sharedKWUC();
    // The old level must still be in the state for this comparison, so it comes before
    // setUserLevel. On a rise both ends of the experience span are looked up anew: the new level's
    // start, and the start of the level after it as the goal.
    if (state->userLevel() < level) {
        SqlMan* sql = SqlMan::sharedSqlMan();
        state->setUserMaxExp(ztJsonIntOf(sql->getPlayerMaxExpValue(level), "f_exp"));
        state->setUserNextExp(ztJsonIntOf(sql->getPlayerMaxExpValue(level + 1), "f_exp"));
    }
    state->setUserExp(exp);
    state->setUserLevel(level);
    if (setDB) SqlMan::sharedSqlMan()->setPlayerExp(exp);
    if (!initChildren_) return;
    levelLabel_->setString(fmt::format("{}", level));
    const float to = expPercent(state);
    expProTimer_->stopAllActions();
    // With a start of 80 and a target of 20 the bar runs from 80 to 100 in 0.3 s, rests 0.3 s and
    // runs from 0 to 20 in 0.7 s, 1.3 s in all. A target of 90 takes the plain run of 1 s instead.
    if (oldExpPro_ > to) {
        // The bar passed a level: fill it, then start again from empty.
        expProTimer_->runAction(ZTSequence::actions({ZTProgressFromTo::actionWithDuration(0.3f, oldExpPro_, 100),
                                                     ZTDelayTime::actionWithDuration(0.3f),
                                                     ZTProgressFromTo::actionWithDuration(0.7f, 0, to)}));
    } else {
        expProTimer_->runAction(ZTProgressFromTo::actionWithDuration(1.0f, oldExpPro_, to));
    }
}

void TopBar::setPlayerNick(const std::string& nick) {
    if (nickLabel_) nickLabel_->setString(nick);
    SqlMan::sharedSqlMan()->setPlayerNick(nick);
}

// ---- Regeneration --------------------------------------------------------------------------

void TopBar::showGaugeTimer(const Gauge& gauge, int seconds) {
    KWUC* state = KWUC::sharedKWUC();
    (state->*gauge.setDate)(seconds);
    // The seconds have been recorded by now, so a closed bar still leaves the time in the state,
    // though no countdown runs.
    RollNumber* timer = (this->*gauge.timer).get();
    if (!timer) return;
    // A countdown makes sense only while a point is still to come. The gauge's value must
    // therefore be up to date in the state before this method is called.
    if (seconds > 0 && (state->*gauge.value)() < (state->*gauge.cap)()) {
        timer->setCounterTime(seconds);
        timer->restartCounterTime();
        timer->setVisible(true);
    } else {
        timer->setVisible(false);
        timer->stopCounterTime();
    }
}

void TopBar::showEnergyTimer(int seconds) { showGaugeTimer(kEnergy, seconds); }
void TopBar::showPowerTimer(int seconds) { showGaugeTimer(kPower, seconds); }

// Handles one elapsed countdown. At 8 of 10 the gauge becomes 9 and a new countdown of
// kRegenerationSeconds starts. At 9 of 10 it becomes 10, and the countdown is hidden, since the
// gauge is no longer below its cap. A gauge already full gains nothing and its time is set to 0.
void TopBar::regenerate(const Gauge& gauge) {
    KWUC* state = KWUC::sharedKWUC();
    if ((state->*gauge.value)() < (state->*gauge.cap)()) {
        setGaugeValue(gauge, (state->*gauge.value)() + 1);
        (state->*gauge.setDate)(kRegenerationSeconds);
    } else {
        (state->*gauge.setDate)(0);
    }
    // Comes after the value has been raised, because showGaugeTimer compares the new value with
    // the cap.
    showGaugeTimer(gauge, (state->*gauge.date)());
}

// Called with the tag of the countdown that ran out; a tag other than these two is ignored.
void TopBar::doTimeUp(const std::string& tag) {
    if (tag == "resetEnergy") {
        regenerate(kEnergy);
    } else if (tag == "resetPower") {
        regenerate(kPower);
    }
}

// ---- News ----------------------------------------------------------------------------------

void TopBar::getRadio() {
    // Without a layer: an error alert of the poll goes above the running
    // screen (on the bar it would lie under home, which stands above the bar).
    // A failed poll is silent and ends the ticker.
    GameCall::callWithoutLayer(this, "system/Radio", nlohmann::json::object(), &TopBar::requestFinished,
                               {.verified = false, .action = "getRadioList", .failureAlert = std::nullopt});
}

// Replaces the list and starts showing it at radioIndex_, which was put back to 0 before the poll.
// The news is checked whether or not the bar is visible, as runRadio returns early on its own
// account.
void TopBar::requestFinished(const nlohmann::json& payload) {
    KWUC::sharedKWUC()->setServerTime(ztJsonIntOf(payload, "f_time"));
    radioList_ = ztJsonMember(payload, "list");
    runRadio();
    checkNews(payload);
}

// Shows one item and queues the step to the next. While the bar is hidden or closed nothing is
// queued, which ends the polling as well, since the queued step is what leads to the next poll.
void TopBar::runRadio() {
    if (!isVisible() || !initChildren_) return;
    auto next = [this] { return ZTCallFunc::actionWithTarget(this, ZT_SELECTOR(TopBar, referRadio)); };
    // With nothing to show, referRadio runs after 3 s, finds the index at the end of an empty list
    // and polls again.
    if (!radioList_.is_array() || radioList_.empty()) {
        radioLabel_->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(3.0f), next()}));
        return;
    }
    // An item without a text keeps the text shown before.
    if (radioIndex_ >= 0 && std::size_t(radioIndex_) < radioList_.size()) {
        if (const auto text = ztJsonText(ztJsonMember(radioList_[std::size_t(radioIndex_)], "c"))) {
            radioLabel_->setString(*text);
        }
    }
    // Measured after the new text is set, as the length of the run depends on it. A text 300 wide
    // gives x = 310, a run of 620 points and 12.4 s; one 100 wide is raised to the least x of 210,
    // a run of 420 points and 8.4 s.
    const float width = radioLabel_->contentSize().width + 10;
    const float x = std::max(width, 210.0f);
    const Helper* helper = Helper::sharedHelper();
    radioLabel_->setPosition(helper->cp(x, kRadioY));
    // Clears what is left of an earlier run, which would otherwise pull the label along a second
    // path.
    radioLabel_->stopAllActions();
    // 50 points a second, across and out of the strip.
    radioLabel_->runAction(ZTSequence::actions({ZTMoveTo::actionWithDuration(2 * x * 0.02f, helper->cp(-x, kRadioY)),
                                                ZTDelayTime::actionWithDuration(0.1f), next()}));
}

void TopBar::referRadio() {
    if (!allowGetRadio_) return;
    const int count = radioList_.is_array() ? int(radioList_.size()) : 0;
    // With three items the index goes from 0 to 1 to 2, and the step after the last one polls for
    // a new list. An empty list has count - 1 = -1, so it goes straight to the poll.
    if (radioIndex_ >= count - 1) {
        // Reset before the request, so that the reply starts at the first item of the new list.
        radioIndex_ = 0;
        getRadio();
    } else {
        ++radioIndex_;
        runRadio();
    }
}

// Queues one notifier as an action on the bar. The block captures only the kind and looks up the
// root layer and the adventure count when it fires, so it works with the screen and figures of
// that moment, not those of the poll.
void TopBar::launchLater(float delay, int kind) {
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(delay), ZTCallBlock::actionWithBlock([kind] {
        KWUC* state = KWUC::sharedKWUC();
        ZTLayer* root = state->rootLayer();
        // Without a root layer nothing is launched and the kind's flag stays unset, so a later
        // poll can queue it again.
        if (!root) return;
        WingSaber* saber = WingSaber::loadWingSaber();
        switch (kind) {
            case kLaunchAdventure:
                saber->fromAdventure(state->wingSaberAdventureNum());
                state->setWingSaberAdventure(true);
                break;
            case kLaunchFriend:
                saber->fromFriend(1);
                // Marks this kind as launched; checkNews queues no further one while the flag is
                // set. The other two kinds do the same with their own flags.
                state->setWingSaberFriendRe(true);
                break;
            default:
                saber->fromShop(1);
                state->setWingSaberShop(true);
                break;
        }
        root->addChild(saber, WingSaber::kZOrder);
        // The list holds its own reference, so the notifier stays alive there even after it has
        // left the layer.
        state->wingSaberList().push_back(Ref<ZTNode>(saber));
    })}));
}

void TopBar::checkNews(const nlohmann::json& payload) {
    KWUC* state = KWUC::sharedKWUC();
    // During a fight the news is passed over whole: the flags, the count and the delay keep their
    // former values.
    if (isFightScreen(state->runningLayer())) return;
    // This is the delay for the next launch within this poll, and it grows by one step per kind.
    // With news of all kinds, and none of the notifiers up yet, the message one flies at once,
    // adventure after 0.36 s, friend after 0.72 s and shop after 1.08 s.
    state->setWingSaberTime(0);
    state->setWingSaberAdventureNum(0);
    const bool bottomBarVisible = BottomBar::sharedBottomBar()->isVisible();

    const int messages = ztJsonIntOf(payload, "f_message_new");
    if (messages > 0) {
        state->setWingSaberMsgNum(messages);
        if (state->runningLayer() == "MainLayer") {
            // The home screen shows its own message notifier.
            state->setWingSaberMain(true);
        } else if (!state->wingSaberMsg()) {
            // Messages are launched directly, without the delayed action, as they come first. The
            // flag is set only when there was a layer to fly on, so that the next poll can try
            // again.
            if (ZTLayer* root = state->rootLayer()) {
                WingSaber* saber = WingSaber::loadWingSaber();
                saber->msgFromAny(messages);
                root->addChild(saber, WingSaber::kZOrder);
                state->setWingSaberMsg(true);
            }
        }
        // The step is added for any new message, even if no notifier was launched here, so the
        // later kinds still wait.
        state->setWingSaberTime(state->wingSaberTime() + kLaunchStep);
    }

    bool adventureNews = false;
    const auto adventureFlag = [&](const char* key, void (KWUC::*set)(bool)) {
        // Counts kinds of news, not single items: five new tasks and one new fish result in 2, the
        // number the adventure notifier is given.
        if (ztJsonIntOf(payload, key) < 1) return;
        (state->*set)(true);
        state->setWingSaberAdventureNum(std::int8_t(state->wingSaberAdventureNum() + 1));
        adventureNews = true;
    };
    adventureFlag("f_task_new", &KWUC::setWingSaberReward);
    adventureFlag("f_fish_new", &KWUC::setWingSaberFisher);
    adventureFlag("f_visit_new", &KWUC::setWingSaberNvwa);
    adventureFlag("f_call_new", &KWUC::setWingSaberCalling);
    // One notifier stands for all four kinds. The flags and the count above are set even when it
    // is not launched, because it is already up or the bottom bar is hidden.
    if (adventureNews && !state->wingSaberAdventure() && bottomBarVisible) {
        launchLater(state->wingSaberTime(), kLaunchAdventure);
        state->setWingSaberTime(state->wingSaberTime() + kLaunchStep);
    }
    if (ztJsonIntOf(payload, "f_request_new") > 0 && !state->wingSaberFriendRe() && bottomBarVisible) {
        launchLater(state->wingSaberTime(), kLaunchFriend);
        state->setWingSaberTime(state->wingSaberTime() + kLaunchStep);
    }
    // The last kind in the row, so it adds no further step to the delay.
    if (ztJsonIntOf(payload, "f_freelottery_new") >= 1 && !state->wingSaberShop() && bottomBarVisible) {
        launchLater(state->wingSaberTime(), kLaunchShop);
    }
}

// ---- Touches -------------------------------------------------------------------------------

bool TopBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    // The sprite is null before the first load() and after close(), and no touch is claimed then.
    if (!mainUserInfo_) return false;
    const CGPoint p = mainUserInfo_->convertTouchToNodeSpace(touch);
    const CGSize size = mainUserInfo_->contentSize();
    // The test is made in the sprite's own space, so it holds wherever the bar lies. A point
    // exactly on the edge counts as outside.
    const bool inside = p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
    Detail* detail = Detail::sharedDetail();
    // Returning false leaves the touch to others; a detail panel already open is not opened a
    // second time.
    if (!inside || detail->running()) return false;
    detail->show(KWUC::sharedKWUC()->rootLayer());
    // Claiming the touch is what brings its end to ztTouchEnded, so the panel stays up as long as
    // the finger is held down.
    return true;
}

void TopBar::ztTouchEnded(ZTTouch*, ZTEvent*) {
    Detail* detail = Detail::sharedDetail();
    // The panel may have been closed in the meantime, so its state is checked first.
    if (detail->running()) detail->close();
}
