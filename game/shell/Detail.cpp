/*
 * Keeps one shared pop-up whose background and three clocks are built once and reused, while its
 * text lines sit on a layer that each show makes anew and takeDown throws away. The figures come
 * from KWUC: show draws the lines from it at once and sends the request, and the reply is written
 * into KWUC before the clocks read it back. running_ marks a showing; it gates the buff and VIP
 * refreshes and keeps a showing from being taken down twice. The clocks are children of the pop-up
 * itself, so removing the text layer leaves them standing.
 */
#include "game/shell/Detail.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScreenKit.h"

namespace {

constexpr ztColor3B kTextColor{218, 150, 54};

}  // namespace

Detail* Detail::sharedDetail() {
    static Detail* shared = ztMake<Detail>().detach();  // lives as long as the process
    return shared;
}

bool Detail::init() { return ZTNode::init(); }

// Removes every child, the text layer included, so show calls it before it adds a new text layer.
void Detail::makeChildren() {
    // Built once; a rebuild (initChildren cleared) replaces what stands.
    removeAllChildrenWithCleanup(true);
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    // One frame stands for the whole sheet: if MainHorn is in the cache, the sheet is not loaded
    // again.
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
    const Helper* helper = Helper::sharedHelper();
    KWUC* state = KWUC::sharedKWUC();

    ZTSprite* background = ui::addSprite(this, "SelectServerBackground", helper->cp(0, 80));
    background->setScaleX(0.8f);
    background->setScaleY(1.05f);

    ourClock_ = RollNumber::clock(state->serverTime(), 100, ui::kGameFont, 11, kTextColor, true);
    ourClock_->setPosition(helper->cp(42, 159.5f));
    addChild(ourClock_.get());
    // The buff countdowns have no receiver: at zero they show 00:00:00 and stop.
    expClock_ =
        RollNumber::countDowner(state->userBuffExpTime(), "DetailExp", 100, ui::kGameFont, 11, kTextColor, true);
    expClock_->setPosition(helper->cp(42, 15.5f));
    addChild(expClock_.get());
    goldClock_ =
        RollNumber::countDowner(state->userBuffGoldTime(), "DetailGold", 100, ui::kGameFont, 11, kTextColor, true);
    goldClock_->setPosition(helper->cp(42, 0.5f));
    addChild(goldClock_.get());
    initChildren_ = true;
}

ZTLabelTTF* Detail::addText(const std::string& text, float x, float y, float extraY) {
    return ui::addOutlinedLabel(userLabelLayer_.get(), text,
                                {.size = 11, .colour = kTextColor, .box = {150, 30}, .align = kZTTextAlignmentLeft},
                                Helper::sharedHelper()->cp(x, y, 0, extraY));
}

void Detail::showPage() {
    const KWUC* state = KWUC::sharedKWUC();
    // The rows step down 16 points at a time from 160 to 0. The clocks in makeChildren stand at
    // 159.5, 15.5 and 0.5 beside the first and the last two rows, so a row that moves needs its
    // clock moved too.
    addText("当前时间:", 16, 160, 0);
    // The one line that is kept, because setVipLevel rewrites it in place.
    vipLabel_ = addText(fmt::format("VIP等级: {}", state->userVip()), 16, 144, 0);
    addText(fmt::format("斗法排名: {}", state->userPvpRanking()), 16, 128, 0);
    addText(fmt::format("仙阶: {}", state->userPvpTitle()), 38, 112, 0);
    addText(fmt::format("等级: {}", state->userLevel()), 38, 96, 0);
    addText(fmt::format("经验: {}", state->userExp()), 38, 80, 0);
    // Both figures count on the same scale: with userNextExp 500 and userExp 320 the line reads
    // 180.
    addText(fmt::format("升级还需: {}", state->userNextExp() - state->userExp()), 16, 64, 0);
    addText(fmt::format("仙羽: {}", state->userPveScore()), 38, 48, 0);
    addText(fmt::format("修为: {}", state->userPvpScore()), 38, 32, 0);
    addText("经验请帖: ", 16, 16, 0);
    // At height 0 the 4-inch correction does not move the text: it gets the
    // same 45 points as an extra offset, to stay beside its countdown.
    addText("财富请帖: ", 16, 0, 45);
}

void Detail::loadPage() {
    // Without a layer: the pop-up goes when the finger lifts, and an alert of
    // the reply (an ended login) must outlive it. A failed request is silent.
    GameCall::callWithoutLayer(this, "base/getinfo", nlohmann::json::object(), &Detail::requestFinished,
                               {.action = "getList", .failureAlert = std::nullopt});
}

void Detail::requestFinished(const nlohmann::json& payload) {
    KWUC* state = KWUC::sharedKWUC();
    state->setServerTime(ztJsonInt(ztJsonMember(payload, "f_time")));
    state->setUserBuffExpTime(ztJsonInt(ztJsonMember(payload, "f_exp_end_time")));
    state->setUserBuffGoldTime(ztJsonInt(ztJsonMember(payload, "f_gold_end_time")));
    // The server clock restarts even when the pop-up has already closed; the two countdowns below
    // check running_ and then wait for the reply to a later showing.
    if (ourClock_) {
        ourClock_->setClockTime(state->serverTime());
        ourClock_->restartClockTime();
    }
    restartExpBuffTime();
    restartGoldBuffTime();
}

void Detail::show(ZTNode* layer) {
    if (!layer || isFightScreen(KWUC::sharedKWUC()->runningLayer())) return;
    Ref<Detail> keep(this);
    if (running_) takeDown(true);
    // A pop-up taken down while its layer left the stage is still that layer's child.
    removeFromParentAndCleanup(false);
    if (!initChildren_) makeChildren();
    userLabelLayer_ = ZTLayer::node();
    userLabelLayer_->setAnchorPoint(CGPointZero);
    showPage();
    loadPage();
    addChild(userLabelLayer_.get());
    running_ = true;
    setPosition(CGPointZero);
    layer->addChild(this, kZOrder);
}

void Detail::takeDown(bool detach) {
    // Cleared before anything is removed: when the detaching below runs onExit, its running_ test
    // then skips a second takedown.
    running_ = false;
    stopAllActions();
    if (userLabelLayer_) {
        userLabelLayer_->removeFromParentAndCleanup(true);
        userLabelLayer_ = nullptr;
    }
    vipLabel_ = nullptr;
    // No cleanup here, unlike for the text layer, because this node and its clocks are used again
    // by the next show. onExit passes false, since the parent is then already at work on its
    // children.
    if (detach) removeFromParentAndCleanup(false);
}

void Detail::close() {
    if (!running_) return;
    Ref<Detail> keep(this);
    takeDown(true);
}

void Detail::onExit() {
    if (running_) takeDown(false);
    ZTNode::onExit();
}

// Takes the seconds from KWUC, so a new end of the buff has to be stored there before the call, as
// requestFinished does.
void Detail::restartExpBuffTime() {
    if (!running_ || !expClock_) return;
    expClock_->setCounterTime(KWUC::sharedKWUC()->userBuffExpTime());
    expClock_->restartCounterTime();
}

void Detail::restartGoldBuffTime() {
    if (!running_ || !goldClock_) return;
    goldClock_->setCounterTime(KWUC::sharedKWUC()->userBuffGoldTime());
    goldClock_->restartCounterTime();
}

void Detail::setVipLevel(int level) {
    // While the pop-up is down not even KWUC is changed.
    if (!running_) return;
    KWUC::sharedKWUC()->setUserVip(level);
    if (vipLabel_) vipLabel_->setString(fmt::format("VIP等级: {}", level));
}

std::vector<std::string> Detail::texts() const {
    std::vector<std::string> out;
    // Empty between showings, when there is no text layer. The clocks never appear in the list, as
    // they are not on that layer.
    if (!userLabelLayer_ || !userLabelLayer_->children()) return out;
    for (ZTNode* child : userLabelLayer_->children()->as<ZTNode>()) {
        if (auto* label = dynamic_cast<ZTLabelTTF*>(child)) out.push_back(label->string());
    }
    return out;
}
