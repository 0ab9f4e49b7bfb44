/*
 * Keeps one row of tab buttons that outlives the screens it stands on: load carries it from layer
 * to layer and builds the children when they are missing, and close tears them down. A tap runs
 * from the button's lambda through a per-tab handler to tabClick, which moves the highlight and
 * then posts the screen name. The frame table, the handler table and items_ are all indexed by
 * Tab, so their orders must agree.
 */
#include "game/shell/BottomBar.h"

#include <vector>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/WingSaber.h"

namespace {

constexpr float kTabY = -218;

// One frame, "MainHorn", stands for the whole sheet: if the cache has it, the plist is not read
// again.
void loadCommonSheet() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    if (!frames->checkSpriteFrameByName("MainHorn")) frames->addSpriteFramesWithFile("Common_Sheet.plist");
}

}  // namespace

// Row order must follow the Tab enum, because rows are looked up by its value: kPvp is 2, which
// gives x -25 and "PvpListLayer".
const std::array<BottomBar::TabInfo, BottomBar::kTabCount>& BottomBar::tabs() {
    static const std::array<TabInfo, kTabCount> table{{
        {"MainBottomCampOff", "MainBottomCampOn", -132, "MainLayer"},
        {"MainBottomTrialOff", "MainBottomTrialOn", -76, "TrialLayer"},
        {"MainBottomPvpOff", "MainBottomPvpOn", -25, "PvpListLayer"},
        {"MainBottomLotteryOff", "MainBottomLotteryOn", 28, "AdventureLayer"},
        {"MainBottomFriendOff", "MainBottomFriendOn", 82, "FriendLayer"},
        {"MainBottomShopOff", "MainBottomShopOn", 136, "ShopLayer"},
    }};
    return table;
}

BottomBar* BottomBar::sharedBottomBar() {
    static BottomBar* shared = ztMake<BottomBar>().detach();  // lives as long as the process
    return shared;
}

bool BottomBar::init() {
    if (!ZTLayer::init()) return false;
    // Only the touch registration happens here; until load has built the background, ztTouchBegan
    // refuses each touch.
    enableOneByOneTouches(kTouchPriority, true);
    return true;
}

void BottomBar::makeChildren() {
    loadCommonSheet();
    const Helper* helper = Helper::sharedHelper();
    background_ = ui::addSprite(this, "MainBottomBackground", helper->cp(0, -216));

    using Click = void (BottomBar::*)(ZTObject*);
    // Same order as Tab: entry i handles the button built from row i of tabs().
    static constexpr Click clicks[kTabCount] = {&BottomBar::campClick,      &BottomBar::trialClick,
                                                &BottomBar::pvpClick,       &BottomBar::adventureClick,
                                                &BottomBar::friendClick,    &BottomBar::shopClick};
    // The buttons belong to the bar, so a strong reference in their callbacks would form a cycle.
    // The lock in the lambda also holds the bar until the handler returns.
    ZTWeak<BottomBar> self(this);
    for (int tab = 0; tab < kTabCount; ++tab) {
        const TabInfo& info = tabs()[std::size_t(tab)];
        const Click click = clicks[tab];
        items_[std::size_t(tab)] = ui::addButton(
            this, {.normal = info.normalFrame, .pressed = info.selectedFrame, .priority = kTouchPriority},
            helper->cp(info.x, kTabY), [self, click](ZTMenuItem* sender) {
                if (Ref<BottomBar> bar = self.lock()) (bar.get()->*click)(sender);
            });
    }
    initChildren_ = true;
}

void BottomBar::load(ZTLayer* layer) {
    parentLayer_ = layer;
    // Leaving the old parent may drop a reference, so this one carries the bar over to the new
    // layer. With a null layer it ends up built and visible but attached to nothing.
    Ref<BottomBar> keep(this);
    removeFromParentAndCleanup(false);
    if (!initChildren_) makeChildren();
    setVisible(true);
    if (layer) layer->addChild(this, kZOrder);
}

void BottomBar::close() {
    Ref<BottomBar> keep(this);
    // Makes the next load call makeChildren. The references below are dropped too, so highLightOff
    // and ztTouchBegan find null rather than nodes already removed.
    initChildren_ = false;
    stopAllActions();
    removeAllChildrenWithCleanup(true);
    background_ = nullptr;
    for (auto& item : items_) item = nullptr;
    removeFromParentAndCleanup(true);
}

void BottomBar::show() { setVisible(true); }

void BottomBar::hide() {
    setVisible(false);
    KWUC* state = KWUC::sharedKWUC();
    // Closing a notifier may change the list (a notifier's own bookkeeping):
    // close a copy.
    const std::vector<Ref<ZTNode>> notifiers = state->wingSaberList();
    // With an empty list both flags keep their values. Entries that are not a WingSaber are not
    // closed, but the final clear drops them as well.
    if (!notifiers.empty()) {
        for (const Ref<ZTNode>& node : notifiers) {
            if (auto* saber = dynamic_cast<WingSaber*>(node.get())) saber->close();
        }
        state->setWingSaberAdventure(false);
        state->setWingSaberShop(false);
    }
    state->wingSaberList().clear();
}

void BottomBar::highLightOff() {
    ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
    for (int tab = 0; tab < kTabCount; ++tab) {
        // Null before the first build and after close, when there is nothing to reset.
        if (ZTMenuItemImage* item = items_[std::size_t(tab)].get()) {
            item->setNormalSpriteFrame(frames->spriteFrameByName(tabs()[std::size_t(tab)].normalFrame));
        }
    }
}

void BottomBar::tabClick(Tab tab) {
    if (!isVisible() || !KWUC::sharedKWUC()->allowClickMenu()) return;
    Ref<BottomBar> keep(this);
    // All tabs are reset before one is lit, so no record of the previous tab is needed. For kShop,
    // item 5 then takes "MainBottomShopOn" as its normal frame, and "ShopLayer" is posted last,
    // with the highlight already in place.
    highLightOff();
    const TabInfo& info = tabs()[std::size_t(tab)];
    if (ZTMenuItemImage* item = items_[std::size_t(tab)].get()) {
        item->setNormalSpriteFrame(ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(info.selectedFrame));
    }
    ZTNotificationCenter::defaultCenter().postNotificationName("LOADLAYER",
                                                               ZTString::stringWithString(info.screenName));
}

void BottomBar::campClick(ZTObject*) { tabClick(kCamp); }
void BottomBar::trialClick(ZTObject*) { tabClick(kTrial); }
void BottomBar::pvpClick(ZTObject*) { tabClick(kPvp); }
void BottomBar::adventureClick(ZTObject*) { tabClick(kAdventure); }
void BottomBar::friendClick(ZTObject*) { tabClick(kFriend); }
void BottomBar::shopClick(ZTObject*) { tabClick(kShop); }

bool BottomBar::ztTouchBegan(ZTTouch* touch, ZTEvent*) {
    if (!background_) return false;
    const CGPoint p = background_->convertTouchToNodeSpace(touch);
    const CGSize size = background_->contentSize();
    // Strict comparisons: a point exactly on an edge, such as p.x equal to 0, is not claimed.
    return p.x > 0 && p.x < size.width && p.y > 0 && p.y < size.height;
}
