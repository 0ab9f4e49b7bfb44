/*
 * Runs the lottery page: three kinds of draw, their costs, the trial points and the countdown to a
 * free draw. The info reply stores the figures first and then showPage builds the texts from them.
 * Each button notes its draw in lotteryType_, tests the balance and sends the request; the reply
 * handler stores the new balance, opens the reveal and has updatePlayer roll the display, both of
 * which read lotteryType_. isFree_ follows the countdown: doTimeUp sets it and freeTimer clears
 * it.
 */
#include "game/social/ShopLayer.h"

#include <fmt/format.h>

#include <optional>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/LotteryBook.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"
#include "game/social/PayAlert.h"
#include "game/social/ShopNavBar.h"
#include "platform/kit/Analytics.h"

namespace {

constexpr ztColor3B kShopLayerWhite{255, 255, 255};

ui::TextStyle shopLayerText(float size) {
    // Left alignment in a box of fixed size makes texts of different length start at the same
    // edge, so a cost of 5 and a cost of 1500 begin at the same place in their columns.
    return {.size = size, .colour = kShopLayerWhite, .box = {100, 30}, .align = kZTTextAlignmentLeft};
}

// Gives a plain number, so the caller cannot tell a missing key from a reported figure. Balances
// that must survive an incomplete reply are read with ztJsonFigureOf instead.
int shopLayerFigure(const nlohmann::json& payload, const char* key) { return ztJsonInt(ztJsonMember(payload, key)); }

// A text over its one-point black outline, both at z 0 of the page, under
// the reveal that the page puts over itself.
ui::StrokedLabel shopLayerStroked(ZTNode* page, const std::string& text, float size, CGPoint position) {
    ui::StrokedLabel made;
    made.label = ui::makeLabel(text, shopLayerText(size));
    // The label is placed before its outline is made, because the outline is built from the label
    // and gets no position of its own here.
    made.label->setPosition(position);
    made.stroke = Helper::sharedHelper()->createStroke(made.label, made.outline.width, made.outline.colour);
    // Added ahead of the label: at the same z the later child draws on top, so the text covers the
    // middle of its outline.
    if (made.stroke) page->addChild(made.stroke);
    page->addChild(made.label);
    return made;
}

// Shows or hides a text with its outline.
void shopLayerShow(const ui::StrokedLabel& text, bool shown) {
    // Both parts are tested because the texts are empty until showPage has made them, and an
    // outline may also fail to be made.
    if (text.label) text.label->setVisible(shown);
    if (text.stroke) text.stroke->setVisible(shown);
}

void shopLayerEvent(const char* label) { platform::Analytics::shared().event("Lottery", {{"label", label}}); }

}  // namespace

ShopLayer* ShopLayer::layer() { return ztCreate<ShopLayer>(ZT_INIT(init)); }

bool ShopLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    if (!ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("ShopListInfo")) {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Shop_Sheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("ShopVipBtnWait.plist");
    }
    if (!ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("LotteryBGLight01")) {
        // The six pairs are loaded as one group, guarded by a single frame name. Within a pair the
        // sheet goes in before the animations that are built from its frames.
        for (const auto& [sheet, animations] : {std::pair{"LotteryBGLight_Sheet1.plist", "LotteryBGLight.plist"},
                                                std::pair{"LotteryBGLight_Sheet2.plist", "LotteryBGLight2.plist"},
                                                std::pair{"LotteryLight_Sheet1.plist", "LotteryLight.plist"},
                                                std::pair{"LotteryLight_Sheet2.plist", "LotteryLight2.plist"},
                                                std::pair{"LotteryBook_Sheet.plist", "LotteryBook.plist"},
                                                std::pair{"LotteryBadBook_Sheet.plist", "LotteryBadBook.plist"}}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
            ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile(animations);
        }
    }
    setTouchEnabled(true);
    // No draw counts as free until the info reply or a finished countdown says so.
    isFree_ = false;
    lotteryType_ = kPveScore;

    const Helper* helper = Helper::sharedHelper();
    ui::addSprite(this, "ShopBG", helper->cp(0, -6, 0, 12));
    shopNavBar_ = ShopNavBar::loadWithType(ShopNavBar::kLottery, this);
    if (!shopNavBar_) return false;
    addChild(shopNavBar_);
    ui::addSprite(this, "ShopLotteryPriceBG", helper->cp(0, 102, 0, -36));
    ui::addSprite(this, "XianYuan", helper->cp(-122, 103.5f, 0, -36));
    ui::addSprite(this, "RMB", helper->cp(-17, 103.5f, 0, -36));
    ui::addSprite(this, "RMB", helper->cp(84, 103.5f, 0, -36));
    const struct {
        const char* off;
        const char* on;
        float x;
        ZTMenuSelector selector;
    } buttons[] = {
        {"ShopLottery1Off", "ShopLottery1On", -122, ZT_SELECTOR(ShopLayer, lottery1Click)},
        {"ShopLottery2Off", "ShopLottery2On", -17, ZT_SELECTOR(ShopLayer, lottery2Click)},
        {"ShopLottery3Off", "ShopLottery3On", 88, ZT_SELECTOR(ShopLayer, lottery3Click)},
    };
    // The count has to match both the table above and lotteryButtons_, which keeps the buttons in
    // the table's order.
    for (int i = 0; i < 3; ++i) {
        ZTMenuItemImage* button =
            ui::addButton(this, {.normal = buttons[i].off, .pressed = buttons[i].on, .pressAnimation = false},
                          helper->cp(buttons[i].x, -42, 0, 45), this, buttons[i].selector);
        button->setScale(0.9f);
        lotteryButtons_[i] = button;
    }
    ui::addSprite(this, "ShopLotteryIntro", helper->cp(-1, -142, 0, 45));
    ui::addSprite(this, "ShopLotteryTimerBG", helper->cp(0, -178, 0, 33));
    ui::logPageView(this, "ShopLayer");

    // Sends the request for the figures. The page stands with its pictures and buttons at once,
    // while costs, points and countdown appear when the reply is in.
    loadPage();
    // Warms the reveal up, once the page stands.
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.1f), ZTCallBlock::actionWithBlock([this] {
                                       LotteryBook::sharedLotteryBook()->preload(this);
                                   })}));
    return true;
}

ZTLayer* ShopLayer::requestLayer() { return trial::requestLayer(this); }

void ShopLayer::toast(const std::string& text) {
    if (CloudTip* tip = CloudTip::load(requestLayer(), this)) tip->show(text);
}

void ShopLayer::loadPage() { trial::call(this, kInfoPath, {}, &ShopLayer::getListFinished, {.action = "getList"}); }

void ShopLayer::getListFinished(const nlohmann::json& payload) {
    // Without an object no texts are built, which is why the methods that switch or roll them test
    // for null first.
    if (!payload.is_object()) return;
    // The three costs are taken from the reply as they come, unlike the balances below, which keep
    // their old value when the reply lacks them.
    f_lottery_a_need_ = shopLayerFigure(payload, "f_lottery_a_need");
    f_lottery_b_need_ = shopLayerFigure(payload, "f_lottery_b_need");
    f_lottery_c_need_ = shopLayerFigure(payload, "f_lottery_c_need");
    // The player's figures: a reply without one leaves it as it is.
    if (const std::optional<int> money = ztJsonFigureOf(payload, "f_money")) f_money_ = *money;
    if (const std::optional<int> score = ztJsonFigureOf(payload, "f_pve_score")) {
        KWUC::sharedKWUC()->setUserPveScore(*score);
    }
    // Comes after the points are stored, because showPage reads them back from KWUC for its
    // rolling number.
    showPage(ztJsonMember(payload, "lingshi"));
}

// Adds its texts without taking earlier ones away, so it counts on one info reply for the page;
// init sends that request once. The texts and the countdown are all made before the free state is
// decided, because freeTimer switches them.
void ShopLayer::showPage(const nlohmann::json& lingshi) {
    const Helper* helper = Helper::sharedHelper();
    // The costs of the three draws.
    const float costX[] = {-56, 44, 146};
    const int costs[] = {f_lottery_a_need_, f_lottery_b_need_, f_lottery_c_need_};
    for (int i = 0; i < 3; ++i) {
        ui::addOutlinedLabel(this, fmt::format("{}", costs[i]), shopLayerText(12),
                             helper->cp(costX[i], 103.5f, 0, -35));
    }
    // The trial points.
    ui::addOutlinedLabel(this, "当前仙羽", shopLayerText(9), helper->cp(-90, -169, 0, 33));
    // Kept as a member so that updatePlayer can roll it to the new figure after a draw for points.
    xianyuanNumLabel_ = RollNumber::itemWithDict(KWUC::sharedKWUC()->userPveScore(), 100, ui::kGameFont, 9,
                                                 kShopLayerWhite, true, false);
    if (xianyuanNumLabel_) {
        xianyuanNumLabel_->setPosition(helper->cp(-50, -169, 0, 33));
        addChild(xianyuanNumLabel_);
    }
    // The free draws of the day, hidden until a free draw is due.
    const int limit = ztJsonInt(ztJsonMember(lingshi, "f_limit_count"));
    rmbFree_ = shopLayerStroked(this, fmt::format("今日{}次免费机会", limit), 9, helper->cp(14, -169, 0, 33));
    shopLayerShow(rmbFree_, false);
    // The countdown to the next free draw, ticking from now, and its text.
    const int openTime = ztJsonInt(ztJsonMember(lingshi, "f_open_time"));
    // A time below 1 cannot be counted down, so 0 or a negative figure becomes kDefaultOpenTime,
    // while 600 stays 600.
    f_open_time_ = openTime < 1 ? kDefaultOpenTime : openTime;
    startCountdown(f_open_time_, false);
    rmbTimerTip_ = shopLayerStroked(this, "后免费", 9, helper->cp(59, -169, 0, 33));
    shopLayerShow(rmbTimerTip_, false);

    const int count = ztJsonInt(ztJsonMember(lingshi, "f_count"));
    const int open = ztJsonInt(ztJsonMember(lingshi, "f_open"));
    // Both conditions are needed. With a limit of 3, a count of 1 and open 1 the draw is free;
    // with a count of 3 the test 3 < 3 fails and the countdown shows, even if open is 1.
    if (count < limit && open == 1) {
        shopLayerShow(rmbFree_, true);
        isFree_ = true;
    } else {
        // Replaces the hidden countdown started above with a visible one over the same time and
        // shows its text.
        freeTimer();
    }
    rmbTenFree_ = shopLayerStroked(this, "十连抽更划算", 9, helper->cp(127, -169, 0, 33));
    // Called at the end, when the texts and buttons of the page are in place.
    ScreenServices::shared().checkTutorial();
}

void ShopLayer::startCountdown(int seconds, bool shown) {
    // A new countdown shows its time at once (a restarted one would show the
    // old time until its next tick).
    if (rmbTimerLabel_) rmbTimerLabel_->cleanCounterTime();
    // The tag comes back in doTimeUp, which uses it to recognise this countdown. The old pointer
    // is overwritten here, so whatever must be done to the old countdown has to come before.
    rmbTimerLabel_ = RollNumber::countDowner(seconds, kTimerTag, 100, ui::kGameFont, 9, kShopLayerWhite, true);
    // If no countdown could be made the pointer stays null, and doTimeUp and the next start test
    // for that.
    if (!rmbTimerLabel_) return;
    rmbTimerLabel_->setPosition(Helper::sharedHelper()->cp(11, -169, 0, 33));
    rmbTimerLabel_->setParentLayer(this);
    rmbTimerLabel_->setVisible(shown);
    addChild(rmbTimerLabel_);
}

void ShopLayer::freeTimer() {
    // Before the info reply there are no texts to switch.
    if (rmbFree_.label) {
        shopLayerShow(rmbFree_, false);
        shopLayerShow(rmbTimerTip_, true);
        // Starts from f_open_time_, so a caller with a new time has to store it before calling
        // freeTimer.
        startCountdown(f_open_time_, true);
    }
    // Outside the test on purpose: the draw has to cost stones again even when there are no texts
    // to switch.
    isFree_ = false;
}

void ShopLayer::doTimeUp(const std::string& tag) {
    // A time-up with another tag must not make the draw free.
    if (tag != kTimerTag) return;
    if (rmbTimerLabel_) rmbTimerLabel_->setVisible(false);
    shopLayerShow(rmbTimerTip_, false);
    shopLayerShow(rmbFree_, true);
    // The counterpart of freeTimer: the countdown and its text give way to the free-draw text, and
    // the flag changes with them, so what the player reads agrees with the test in lottery2Click.
    isFree_ = true;
}

void ShopLayer::sendDraw(const char* path, const char* action, void (ShopLayer::*onReply)(const nlohmann::json&)) {
    // Serves the first and third draws. The second makes its own call because it also has to pass
    // a block for the failed case.
    trial::call(this, path, {}, onReply, {.action = action});
}

void ShopLayer::lottery1Click(ZTObject*) {
    ScreenServices::shared().clickSound();
    // Set at the tap, since the reply handler passes it to the reveal and updatePlayer uses it to
    // choose between stones and points.
    lotteryType_ = kPveScore;
    // Points equal to the cost are enough: at a cost of 100, a player with 100 draws and one with
    // 99 gets the toast.
    if (KWUC::sharedKWUC()->userPveScore() < f_lottery_a_need_) {
        toast(kScoreShortText);
        return;
    }
    sendDraw(kPveScorePath, "lottery1", &ShopLayer::lottery1Finished);
    // Reached just after a request was sent, so taps turned away for lack of points are not
    // counted.
    shopLayerEvent("PveScore");
}

void ShopLayer::lottery2Click(ZTObject*) {
    ScreenServices::shared().clickSound();
    lotteryType_ = kMoneyOnce;
    // A free draw skips the balance test: at a cost of 280 a player with 0 stones draws when
    // isFree_ is set and gets the alert when it is not. f_money_ is the page's own copy, renewed
    // by the info reply and by the draws for stones.
    if (!isFree_ && f_money_ < f_lottery_b_need_) {
        if (PayAlert* alert = PayAlert::loadWithLayer(requestLayer(), false)) alert->show();
        return;
    }
    // The tutorial waits for this draw's reveal: a draw that fails, or whose
    // reply is refused, gives its step back (also when the page went meanwhile).
    trial::call(this, kMoneyPath, {}, &ShopLayer::lottery2Finished, {.action = "lottery2"},
                [] { ScreenServices::shared().tutorialStepFailed(); });
    // Reads the same isFree_ that the test above used; it is cleared later, when the reply reaches
    // freeTimer.
    shopLayerEvent(isFree_ ? "MoneyFree" : "MoneyOnce");
    ScreenServices::shared().checkTutorial();
}

void ShopLayer::lottery3Click(ZTObject*) {
    ScreenServices::shared().clickSound();
    lotteryType_ = kMoneyTen;
    // The ten-fold draw has no free case, so the stones are tested whatever isFree_ says.
    if (f_money_ < f_lottery_c_need_) {
        if (PayAlert* alert = PayAlert::loadWithLayer(requestLayer(), false)) alert->show();
        return;
    }
    sendDraw(kMoneyTenPath, "lottery3", &ShopLayer::lottery3Finished);
    shopLayerEvent("MoneyTen");
}

void ShopLayer::lottery1Finished(const nlohmann::json& payload) {
    if (!payload.is_object() || !payload.contains("list")) return;
    // Kept as an optional because updatePlayer needs to know whether the reply had a score at all,
    // and a reported 0 counts as one.
    const std::optional<int> score = ztJsonFigureOf(payload, "f_pve_score");
    // Stored before updatePlayer, which takes the score from KWUC and gets no figure passed in.
    if (score) KWUC::sharedKWUC()->setUserPveScore(*score);
    showReveal(payload["list"]);
    updatePlayer(score.has_value());
}

void ShopLayer::lottery2Finished(const nlohmann::json& payload) {
    if (!payload.is_object() || !payload.contains("list")) {
        ScreenServices::shared().tutorialStepFailed();  // no reveal: the tutorial's step comes again
        return;
    }
    // Has to come before freeTimer below, which starts the new countdown from it: a reply of 600
    // counts down from 600.
    f_open_time_ = shopLayerFigure(payload, "f_open_time");
    const std::optional<int> money = ztJsonFigureOf(payload, "f_money");
    if (money) f_money_ = *money;
    // Runs for a paid draw as well as for a free one, so either restarts the countdown and ends
    // the free state.
    freeTimer();
    showReveal(payload["list"]);
    updatePlayer(money.has_value());
}

void ShopLayer::lottery3Finished(const nlohmann::json& payload) {
    if (!payload.is_object() || !payload.contains("list")) return;
    const std::optional<int> money = ztJsonFigureOf(payload, "f_money");
    // The free state and the countdown are left alone here, so a free single draw that is due
    // stays due after a ten-fold one.
    if (money) f_money_ = *money;
    showReveal(payload["list"]);
    updatePlayer(money.has_value());
}

void ShopLayer::showReveal(const nlohmann::json& list) {
    LotteryBook::sharedLotteryBook()->show(this, list, lotteryType_);
}

void ShopLayer::updatePlayer(bool reported) {
    // Without a reported figure there is nothing new to roll to, and the database row keeps its
    // value.
    if (!reported) return;
    if (lotteryType_ == kMoneyOnce || lotteryType_ == kMoneyTen) {
        // Stones are shown in the top bar, not on this page, so this draw type needs no label of
        // its own.
        TopBar::sharedTopBar()->subMoneyTo(f_money_, 2.0f);
        return;
    }
    // This is the score that lottery1Finished has just stored. Points have their label on the page
    // and their row is written here directly.
    const int score = KWUC::sharedKWUC()->userPveScore();
    if (xianyuanNumLabel_) xianyuanNumLabel_->setSubNumber(score, 2.0f);
    SqlMan::sharedSqlMan()->setPlayerPveScore(score);
}
