/*
 * Runs the recharge page: a list of packs, a strip with the VIP level and progress, and the steps
 * of one order at a time. buyClick stores the chosen pack, TMCancel locks the page, checkTrade
 * asks the server to accept an order id, and doBuy hands the order to HockMan. checkPay then asks
 * whether it was paid, and sendMoney shows the new figures. The lock reaches into shared objects
 * (menus, news poll), so each way out of an order has to arrive at wasBuying(false), directly or
 * by closing an alert; onExit covers a page that leaves midway.
 */
#include "game/social/ShopBuyLayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "engine/core/actions/ZTActionInstant.h"
#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionMove.h"
#include "engine/core/actions/ZTActionProgressTimer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/UDIDTools.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/Detail.h"
#include "game/shell/ScreenServices.h"
#include "game/shell/TopBar.h"
#include "game/social/ShopNavBar.h"
#include "game/social/VipIntro.h"
#include "platform/kit/Analytics.h"
#include "platform/log/Log.h"

using nlohmann::json;
using platform::log::gameLog;

namespace {

// The reply member of the page, called only while the page lives (a reply
// to a page that went is dropped; the overlay still closes).
template <class Page>
GameCall::OnReply shopBuyReplyTo(Page* page, void (Page::*member)(const json&)) {
    // Only a weak hold travels with the request, so a slow reply does not keep the page alive; the
    // lock below holds it just for the length of the call.
    ZTWeak<Page> weak(page);
    return [weak, member](const json& payload) {
        if (Ref<Page> alive = weak.lock()) (alive.get()->*member)(payload);
    };
}

GameCall::OnFailure shopBuyFailureTo(ShopBuyLayer* page) {
    ZTWeak<ShopBuyLayer> weak(page);
    return [weak] {
        if (Ref<ShopBuyLayer> alive = weak.lock()) alive->requestFailed();
    };
}

}  // namespace

ShopBuyLayer* ShopBuyLayer::layer() { return ztCreate<ShopBuyLayer>(ZT_INIT(init)); }

bool ShopBuyLayer::init() {
    if (!ZTLayer::init()) return false;
    ui::loadSheet("SelectCardItemCheckBoxEmpty", "List_Sheet.plist");
    if (!ZTSpriteFrameCache::sharedSpriteFrameCache()->checkSpriteFrameByName("ShopListInfo")) {
        ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("Shop_Sheet.plist");
        ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile("ShopVipBtnWait.plist");
    }
    const Helper* helper = Helper::sharedHelper();
    const float fix = helper->winSizeHFix();
    setTouchEnabled(true);

    ui::addSprite(this, "ShopBG", helper->cp(0, -6, 0, 12));

    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    scroller->initWithHeight(kScrollH + 2 * fix, this);
    // The height grows by twice the fix and the position drops by one, so position plus height
    // comes to winSizeH + 72 + fix, whatever kScrollH is.
    scroller->setPosition(CGPointMake(0, helper->winSizeH() + 72 - kScrollH - fix));
    scroller->setContentHeight(kScrollH + 4 + 2 * fix, true);
    scroller->setTypeUsed(2);

    // The VIP strip.
    ui::addSprite(this, "ShopVipBG", helper->cp(0, 96));
    ui::addSprite(this, "ShopVipProgressEmpty", helper->cp(-70, 88));
    vipExpTimer_ = ZTProgressTimer::progressWithSprite(ZTSprite::spriteWithSpriteFrameName("ShopVipProgressFull"));
    vipExpTimer_->setType(kZTProgressTimerTypeBar);
    // A midpoint at the left edge with a change rate in x only makes the bar fill from left to
    // right at full height.
    vipExpTimer_->setMidpoint(CGPointMake(0, 0.5f));
    vipExpTimer_->setBarChangeRate(CGPointMake(1, 0));
    vipExpTimer_->setPercentage(0);
    vipExpTimer_->setPosition(helper->cp(-70, 88));
    addChild(vipExpTimer_);
    vipTitle_ = ui::addSprite(this, "VipTitle0", helper->cp(-110, 105));
    vipTextLayer_ = ZTLayer::node();
    vipTextLayer_->setAnchorPoint(CGPointZero);
    addChild(vipTextLayer_);
    vipText(0, 0);
    vipBtn_ = AniButton::loadButtonWithAni(this, "ShopBtnVip", "ShopBtnVip", ZT_SELECTOR(ShopBuyLayer, showVip),
                                           "ShopVipBtnWait");
    if (!vipBtn_) return false;
    vipBtn_->setPosition(helper->cp(70, 98));
    vipBtn_->setIsEnabled(true);
    addChild(vipBtn_);

    shopNavBar_ = ShopNavBar::loadWithType(ShopNavBar::kBuy, this);
    if (!shopNavBar_) return false;
    addChild(shopNavBar_);
    ui::logPageView(this, "ShopBuyLayer");
    // Asked for after the scroller and the strip are built, because the reply fills both.
    loadPage();
    HockMan::sharedHockMan()->setShopCommander(this);
    return true;
}

ShopBuyLayer::~ShopBuyLayer() {
    // Channel events never reach a page that is gone.
    HockMan* hock = HockMan::sharedHockMan();
    if (!hock->shopCommander()) hock->setShopCommander(nullptr);
}

void ShopBuyLayer::onExit() {
    // A page replaced in the middle of an order gives the menus and the news poll back.
    if (locked_) {
        // Done only while this page holds the lock: these switches are shared, and a page without
        // an order must not release them for somebody else.
        KWUC::sharedKWUC()->setAllowClickMenu(true);
        TopBar::sharedTopBar()->setAllowGetRadio(true);
        locked_ = false;
    }
    ScrollMan::sharedScrollMan()->releaseFrom(this);
    cleanItemList();
    ZTLayer::onExit();
}

ZTLayer* ShopBuyLayer::requestLayer() {
    ZTLayer* root = KWUC::sharedKWUC()->rootLayer();
    return root ? root : this;
}

// ---- The list -----------------------------------------------------------------------------

void ShopBuyLayer::loadPage() {
    // Loading the list locks nothing, so no failure handler is passed; checkTrade and checkPay
    // need one to get the page unlocked.
    GameCall::send(requestLayer(), kListPath, {{"type", "1"}}, shopBuyReplyTo(this, &ShopBuyLayer::listFinished),
                   {.action = "getList"});
}

void ShopBuyLayer::listFinished(const json& payload) {
    // A reply without a list changes neither the rows nor the strip.
    if (!payload.is_object() || !payload.contains("list")) return;
    showPage(payload["list"], ztJsonInt(ztJsonMember(payload, "f_pay")));
    showVipFigures(ztJsonFigureOf(payload, "f_vip"), ztJsonFigureOf(payload, "f_pay_points"),
                   ztJsonFigureOf(payload, "f_max_points"));
}

void ShopBuyLayer::showPage(const json& list, int firstPay) {
    // The banner is made even when it will not be shown, because its height goes into the sums
    // below.
    ZTSprite* banner = ZTSprite::spriteWithSpriteFrameName("ShopFirstPayIntro");
    const float h = banner ? banner->contentSize().height : 0;
    const float bw = banner ? banner->contentSize().width : 0;
    cleanItemList();
    const json rows = SqlMan::sharedSqlMan()->getGoodsListRows(list.is_array() ? list : json::array());
    const float count = static_cast<float>(rows.size());
    // The height counts the banner in; the case without one takes h off again. The kScrollH + 1
    // floor applies when the rows are few or none.
    const float H = std::max(count * kRowPitch + h, kScrollH + 1);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    VKScrollView* view = scroller->scrollView();
    const bool withBanner = firstPay == 0;
    scroller->setContentHeight(withBanner ? H : H - h, true);
    if (withBanner && banner) {
        banner->setPosition(CGPointMake(bw / 2 + 300, H - h / 2));
        view->addChild(banner);
        banner->runAction(ZTMoveTo::actionWithDuration(0.1f, CGPointMake(bw / 2, H - h / 2)));
        banner_ = banner;
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
        GoodsItem* row = GoodsItem::itemWithDict(rows[k], GoodsItem::kRecharge);
        // A row that cannot be built leaves its place empty, since places follow k and not the
        // number of rows built.
        if (!row) continue;
        const float place = static_cast<float>(k);
        // With the banner the first row stands at H - h / 2 - 29 - kRowPitch, below the banner's
        // centre; without it at H - h - 45. Each further row is one pitch lower in both cases.
        const float y = withBanner ? (H - h / 2 + 16) - 45 - kRowPitch * (place + 1) : H - h - 45 - kRowPitch * place;
        const float w = row->contentSize().width;
        if (withBanner) row->setFirstPay(true);
        row->setPosition(CGPointMake(w / 2 + 310, y));
        row->setParentCommander(this);
        row->setParentLayer(view);
        view->addChild(row);
        // Rows come in one after another from 300 points to the right. With the banner they wait
        // 0.07, 0.14, 0.21 s and so on, leaving the first slot to the banner; without it the first
        // row starts at once.
        row->runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.07f * (withBanner ? place + 1 : place)),
                                            ZTMoveTo::actionWithDuration(0.1f, CGPointMake(w / 2 + 10, y))}));
        itemList_.emplace_back(row);
    }
}

void ShopBuyLayer::cleanItemList() {
    // The rows and the banner are children of the shared scroll view, not of this page, so they
    // would stay there if the page did not remove them itself.
    for (const Ref<GoodsItem>& row : itemList_) {
        row->removeAllChildrenWithCleanup(true);
        row->removeFromParentAndCleanup(true);
    }
    itemList_.clear();
    if (banner_) {
        banner_->removeFromParentAndCleanup(true);
        banner_ = nullptr;
    }
}

// ---- The VIP strip ------------------------------------------------------------------------

void ShopBuyLayer::vipText(int points, int max) {
    vipTextLayer_->removeAllChildrenWithCleanup(true);
    ZTLabelTTF* label = ui::makeLabel(fmt::format("{}/{}", points, max),
                                      {.size = 12, .box = CGSizeMake(150, 30), .align = kZTTextAlignmentRight});
    label->setPosition(Helper::sharedHelper()->cp(-83, 104));
    if (ZTRenderTexture* outline = Helper::sharedHelper()->createStrokeNoAlpha(label, 1, {4, 34, 60})) {
        // Added before the label so that the outline is drawn behind the text.
        vipTextLayer_->addChild(outline);
    }
    vipTextLayer_->addChild(label);
}

float ShopBuyLayer::vipPercentOf(int points, int max) {
    // A maximum of 0 (or less) has no progress to show.
    if (max < 1) return 0;
    // The cast comes before the division; whole numbers would cut 50 of 200 to 0 instead of giving
    // 25.
    return static_cast<float>(points) / static_cast<float>(max) * 100.0f;
}

void ShopBuyLayer::showVipFigures(std::optional<int> vip, std::optional<int> points, std::optional<int> max) {
    // A figure the reply does not give stays as shown; the level is the player's own.
    if (points) vipPoints_ = *points;
    if (max) vipMaxPoints_ = *max;
    vipText(vipPoints_, vipMaxPoints_);
    const int level = vip.value_or(KWUC::sharedKWUC()->userVip());
    // A level without a title frame keeps the title already shown.
    if (ZTSpriteFrame* frame =
            ZTSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(Helper::sharedHelper()->getVipTitle(level))) {
        vipTitle_->setDisplayFrame(frame);
    }
    vipPercentage_ = vipPercentOf(vipPoints_, vipMaxPoints_);
    // An earlier fill still running would pull the bar towards its old target alongside the new
    // one.
    vipExpTimer_->stopAllActions();
    vipExpTimer_->runAction(ZTProgressTo::actionWithDuration(0.6f, vipPercentage_));
}

void ShopBuyLayer::showVip(ZTObject*) { VipIntro::sharedVipIntro()->show(requestLayer()); }

// ---- An order -----------------------------------------------------------------------------

void ShopBuyLayer::buyClick(GoodsItem* row) {
    KWUC* state = KWUC::sharedKWUC();
    // The shared switch is off during an order, so taps on other packs are ignored until it ends.
    if (!row || !state->allowClickMenu()) return;
    ScreenServices::shared().clickSound();
    const json& pack = row->itemDict();
    // Kept in members because the order can go on later from TMCancel, which is not given the row.
    orderPrice_ = ztJsonInt(ztJsonMember(pack, "f_price"));
    orderCount_ = ztJsonInt(ztJsonMember(pack, "f_get_parameter"));
    orderItemID_ = ztJsonString(ztJsonMember(pack, "f_id"));
    orderName_ = ztJsonString(ztJsonMember(pack, "f_name"));
    copyOrderToHock();
    if (state->hockName() == kBindingChannel && !state->isBinding()) {
        TipMaid::sharedTipMaid()->binding(state->rootLayer(), this);
        return;
    }
    TMCancel(nullptr);
}

void ShopBuyLayer::TMCancel(TipMaid*) {
    // A second call during an order would reset the check count and start a second trade.
    if (locked_) return;
    wasBuying(true);
    orderChecks_ = 0;
    checkTrade();
}

std::string ShopBuyLayer::newOrder() {
    std::string id;
    // Drops the dashes and lowers the letters, so "AB12-CD" becomes "ab12cd". The cast to unsigned
    // char is needed because tolower is undefined for negative char values.
    for (char c : UDIDTools::_UDID_iOS7()) {
        if (c != '-') id += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return id;
}

void ShopBuyLayer::wasBuying(bool locked) {
    // locked_ records that this page took the shared switches; onExit relies on it, so it must
    // change together with them.
    locked_ = locked;
    setTouchEnabled(!locked);
    vipBtn_->setIsEnabled(!locked);
    shopNavBar_->setIsEnabled(!locked);
    KWUC::sharedKWUC()->setAllowClickMenu(!locked);
    TopBar::sharedTopBar()->setAllowGetRadio(!locked);
}

void ShopBuyLayer::checkTrade() {
    // Each try gets its id from newOrder() afresh, and the later pay check and cancel use the id
    // of the last try.
    orderID_ = newOrder();
    ++orderChecks_;
    // Set before sending: checkTradeFinished drops a reply when this is off, and requestFailed
    // uses it to tell which call failed.
    orderCheckRunning_ = true;
    gameLog.debug("recharge: order check {} of {}", orderChecks_, kMaxOrderChecks);
    // The built-in failure alert is turned off because the page shows its own, whose closing
    // unlocks it. Replies already dealt with elsewhere are asked for too, since they also have to
    // end the order.
    const bool sent = GameCall::send(
        requestLayer(), kTradePath, {{"trade", orderID_}, {"price", fmt::format("{}", orderPrice_)}},
        shopBuyReplyTo(this, &ShopBuyLayer::checkTradeFinished),
        {.action = "checktrade", .failureAlert = std::nullopt, .replyWhenDealtWith = true}, shopBuyFailureTo(this));
    // A call that could not be sent takes the same way out as a failed one.
    if (!sent) requestFailed();
}

void ShopBuyLayer::checkTradeFinished(const json& payload) {
    if (!orderCheckRunning_) return;
    if (!payload.is_object()) {
        // CryptMan dealt with the reply (its alert is up, or the login ended).
        orderCheckEnded();
        wasBuying(false);
        return;
    }
    if (ztJsonInt(ztJsonMember(payload, "f_ret")) != 1) {
        // orderChecks_ already counts the try just refused: with a limit of 3, refusals 1 and 2
        // ask again and the third ends the order. The retry returns before orderCheckEnded, so the
        // click is logged once per order and not once per try.
        if (orderChecks_ < kMaxOrderChecks) {
            checkTrade();
            return;
        }
        gameLog.debug("recharge: the order was refused {} times", orderChecks_);
        orderCheckEnded();
        // The page stays locked until the player closes this alert.
        showAlert(kNetworkAlert);
        return;
    }
    // The figures to show once paid; one the check does not give is left as it is then.
    retMoney_ = ztJsonFigureOf(payload, "f_money");
    if (retMoney_) orderCount_ = *retMoney_;
    retVip_ = ztJsonFigureOf(payload, "f_vip");
    retPayPoints_ = ztJsonFigureOf(payload, "f_pay_points");
    retMaxPoints_ = ztJsonFigureOf(payload, "f_max_points");
    doBuy();
    orderCheckEnded();
}

void ShopBuyLayer::orderCheckEnded() {
    orderCheckRunning_ = false;
    payClickLog(0);
}

void ShopBuyLayer::copyOrderToHock() {
    HockMan* hock = HockMan::sharedHockMan();
    hock->setOrderID(orderID_);
    hock->setOrderPrice(orderPrice_);
    hock->setOrderCount(orderCount_);
    hock->setOrderItemID(orderItemID_);
    hock->setOrderName(orderName_);
}

void ShopBuyLayer::doBuy() {
    // Copied a second time because the order id was made after buyClick's copy, and the check may
    // have changed the count.
    copyOrderToHock();
    HockMan::sharedHockMan()->buy();
}

void ShopBuyLayer::checkPay() {
    if (orderID_.empty()) return;
    // Goes out with the id the server accepted. Its failure also ends in requestFailed, where the
    // alert leads to the unlocking.
    const bool sent = GameCall::send(
        this, kCheckPayPath, {{"trade", orderID_}}, shopBuyReplyTo(this, &ShopBuyLayer::checkPayFinished),
        {.action = "checkpay", .failureAlert = std::nullopt, .replyWhenDealtWith = true}, shopBuyFailureTo(this));
    if (!sent) requestFailed();
}

void ShopBuyLayer::checkPayFinished(const json& payload) {
    if (!payload.is_object()) {
        wasBuying(false);
        return;
    }
    if (ztJsonInt(ztJsonMember(payload, "f_ret")) == 1) {
        sendMoney();
        return;
    }
    // The block belongs to an action this page runs, so a strong hold in it would make a cycle.
    // Any f_ret other than 1 is shown as submitted, not as failed, and closing that alert frees
    // the page.
    ZTWeak<ShopBuyLayer> weak(this);
    runAction(ZTSequence::actions({ZTDelayTime::actionWithDuration(0.2f), ZTCallBlock::actionWithBlock([weak] {
                                       if (Ref<ShopBuyLayer> page = weak.lock()) page->showAlert(kSubmittedAlert);
                                   })}));
}

void ShopBuyLayer::sendMoney() {
    KWUC* state = KWUC::sharedKWUC();
    if (ZTLayer* root = state->rootLayer()) {
        if (CloudTip* tip = CloudTip::load(root, this)) tip->show(kPaidToast);
    }
    // These are the figures kept from the order check, not from the pay reply; those missing there
    // leave the strip, the level and the counter as they are.
    showVipFigures(retVip_, retPayPoints_, retMaxPoints_);
    if (retVip_) {
        Detail::sharedDetail()->setVipLevel(*retVip_);
        // The privilege list marks the level the player has now, whether or not the status pop-up is up.
        state->setUserVip(*retVip_);
    }
    if (retMoney_) TopBar::sharedTopBar()->addMoneyTo(*retMoney_, 2.0f);
    wasBuying(false);
    payClickLog(1);
}

void ShopBuyLayer::cancelPay() {
    if (orderID_.empty()) return;
    // Nothing waits for this call: it shows no overlay, ignores its reply, and the page is
    // unlocked right after sending.
    GameCall::send(this, kCancelPath, {{"trade", orderID_}}, [](const json&) {},
                   {.loading = GameCallOptions::Loading::None, .action = "cancel", .opened = false}, {});
    wasBuying(false);
}

void ShopBuyLayer::requestFailed() {
    // Only a failing order check logs the click here; for a failing pay check that was done when
    // the order check ended.
    if (orderCheckRunning_) orderCheckEnded();
    showAlert(kNetworkAlert);
}

// The page is passed as the alert's listener, which brings the close to zTAClose and so releases
// the lock.
void ShopBuyLayer::showAlert(const std::string& text) { FoundationUI::shared().showAlert(text, requestLayer(), this); }

void ShopBuyLayer::zTAClose(ZTAlert*) { wasBuying(false); }

// Takes 1 for a paid order and 0 for an order whose check has ended, accepted or not; both send
// the same three values.
void ShopBuyLayer::payClickLog(int finished) {
    platform::Analytics::shared().event(
        finished == 1 ? "PayFinished" : "PayClick",
        {{"price", fmt::format("{}", orderPrice_)}, {"amount", fmt::format("{}", orderCount_)}, {"name", orderName_}});
}
