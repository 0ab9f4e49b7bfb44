/*
 * Turns a server list into rows that slide into the shared scroller, for pages that bring their
 * own request and purchase handling. initWithType builds the background, the list area and the tab
 * bar, and has to come before the first list, because showPage fills the scroller set up there. A
 * subclass sends its list reply to listFinished, and keepListPoint hands the scroll place from one
 * list to the next.
 */
#include "game/social/ShopGoodsPage.h"

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/social/ShopNavBar.h"

namespace {

// The scroller's lower edge above the window's middle, less the list's height.
constexpr float kShopListTop = 119;

}  // namespace

bool ShopGoodsPage::initWithType(int navType, int layout) {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    // One frame name stands for the whole shop sheet and its animations, so both are loaded
    // together and skipped together while the frame is cached.
    if (!ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("ShopListInfo")) {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Shop_Sheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("ShopVipBtnWait.plist");
    }
    setTouchEnabled(true);
    layout_ = layout;
    ui::addSprite(this, "ShopBG", Helper::sharedHelper()->cp(0, -6, 0, 12));
    trial::buildListArea(this, kShopListTop);
    shopNavBar_ = ShopNavBar::loadWithType(navType, this);
    if (!shopNavBar_) return false;
    addChild(shopNavBar_);
    return true;
}

void ShopGoodsPage::onExit() {
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

void ShopGoodsPage::listFinished(const nlohmann::json& payload) {
    if (!payload.is_object() || !payload.contains("list")) return;
    showPage(payload["list"]);
}

void ShopGoodsPage::showPage(const nlohmann::json& entries) {
    cleanItemList();
    const nlohmann::json records =
        SqlMan::sharedSqlMan()->getGoodsListRows(entries.is_array() ? entries : nlohmann::json::array());
    const trial::ListPlan plan = trial::planList(records.size(), kRowPitch, kRowPitch / 2);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->setContentHeight(plan.contentHeight, true);
    VKScrollView* view = scroller->scrollView();
    for (std::size_t i = 0; i < records.size(); ++i) {
        GoodsItem* row = GoodsItem::itemWithDict(records[i], layout_);
        // The height comes from the record's index, so a record that gives no row leaves its gap
        // and the rows after it do not move up.
        if (!row) continue;
        const float w = row->contentSize().width;
        const float y = plan.rowY[i];
        row->setPosition(CGPointMake(w / 2 + 310, y));
        row->setParentCommander(this);
        row->setParentLayer(view);
        view->addChild(row);
        // Row i waits i times 0.07 s and then moves 300 points to the left in 0.1 s: row 3 starts
        // at 0.21 s and stands at about 0.31 s.
        row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.07f * static_cast<float>(i)),
                                            ZTMoveTo::actionWithDuration(0.1f, CGPointMake(w / 2 + 10, y))}));
        itemList_.emplace_back(row);
    }
    // Set last, after the height for the new rows. The kept place is not cleared here, so later
    // lists use it too until the next purchase replaces it.
    scroller->setContentOffset(curListPoint_);
}

void ShopGoodsPage::cleanItemList() {
    // The vector's references hold each row while it is taken off its parent, so the vector is
    // emptied after the loop.
    for (const Ref<GoodsItem>& row : itemList_) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
    itemList_.clear();
}

ZTLayer* ShopGoodsPage::requestLayer() { return trial::requestLayer(this); }

void ShopGoodsPage::toast(const std::string& text) {
    if (CloudTip* tip = CloudTip::load(requestLayer(), this)) tip->show(text);
}

void ShopGoodsPage::keepListPoint() { curListPoint_ = ScrollMan::sharedScrollMan()->getContentOffset(); }
