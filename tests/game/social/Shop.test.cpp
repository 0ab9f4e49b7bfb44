// The shop's tab bar, its goods rows in their three layouts, the item shop
// and the limited exchange against the stand-in server: purchases and what
// each brings (the card limit in KWUC and the player's row before the toast,
// the box reveal of goods 7), the balance checks before an exchange, the
// pop-up for too few spirit stones, the failures, a reply to a page that is
// gone, and screenshots of both pages on both phones.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTAnimationCache.h"
#include "game/adventure/LotteryBox.h"
#include "game/cards/MiniCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/RollNumber.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/TopBar.h"
#include "game/social/GoodsItem.h"
#include "game/social/PayAlert.h"
#include "game/social/ShopDealLayer.h"
#include "game/social/ShopItemsLayer.h"
#include "game/social/ShopNavBar.h"
#include "platform/kit/Analytics.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

namespace {

using json = nlohmann::json;

// The shared fixture. SetUp readies the database, the sheets, the top bar and the balances; open()
// puts one page on the root and keeps it in page_; row() and buy() then work on that page's rows,
// and toasts(), payAlert(), alerts() and events() read back what a purchase left behind. A test
// calls open() first, since row() goes through page_ without checking it.
class ShopTest : public ScreenTest {
protected:
    ShopTest() {
        // Set in the constructor, because gtest runs SetUp after it and the options have to stand
        // by then.
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so without this
        // check the set-up would go on over a screen that was not made.
        if (HasFatalFailure()) return;
        writeGameDatabase(kFixturePlayerSql);
        director_->setAnimationInterval(0.1);
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : {"Shop_Sheet.plist", "List_Sheet.plist", "Bag_Sheet.plist", "ItemsSprite_Sheet.plist",
                                  "Tip_Sheet.plist", "LotteryRedBox_Sheet.plist", "LotteryYellowBox_Sheet.plist",
                                  "BSICardFrameSprite_Sheet.plist", "Common_Sheet.plist", "CommonBar_Sheet.plist"}) {
            // The sheets are loaded before the animation lists below, so their frames are already
            // in the cache when the lists are read.
            frames->addSpriteFramesWithFile(sheet);
        }
        for (const char* list : {"ShopVipBtnWait.plist", "LotteryRedBox.plist", "LotteryYellowBox.plist"}) {
            ZTAnimationCache::sharedAnimationCache()->addAnimationsWithFile(list);
        }
        // The top bar is one shared object, not a child of the page: it is loaded here for each
        // test and closed in TearDown.
        TopBar::sharedTopBar()->load(root_.get());
        TopBar::sharedTopBar()->setAllowGetRadio(false);
        ASSERT_TRUE(settle());
        // The stand-in server's player: 50 spirit stones, 12000 silver, no trial points.
        KWUC* state = KWUC::sharedKWUC();
        // Later figures build on these: goods 12 cost 20 and leave 50 - 20 = 30, and offer 40
        // costs 3000 and leaves 12000 - 3000 = 9000.
        state->setUserMoney(50);
        state->setUserGold(12000);
        state->setUserPveScore(0);
    }
    void TearDown() override {
        // The page goes before the top bar and the base fixture are taken down. A test may already
        // have dropped it, hence the check.
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        TopBar::sharedTopBar()->close();
        ScreenTest::TearDown();
    }
    template <class Page>
    Page* open() {
        // Only one page stands on the root at a time: the one before is removed with cleanup, so a
        // test may open several in turn.
        if (page_) page_->removeFromParentAndCleanup(true);
        Page* page = Page::layer();
        // The Ref is taken before the page joins the root, so page_ keeps it alive even after it
        // is removed from there.
        page_ = page;
        root_->addChild(page);
        EXPECT_TRUE(settle());
        // A second of game time lets the rows finish sliding in; tests compare their resting
        // places right after open().
        advance(1.0);
        return page;
    }
    ShopGoodsPage* page() const { return page_.get(); }
    // The row of the goods id.
    GoodsItem* row(const std::string& id) const {
        for (const Ref<GoodsItem>& row : page_->itemList()) {
            if (row->itemDict().value("f_id", "") == id) return row.get();
        }
        // The method returns a value, so it cannot use ASSERT. It records the failure and hands
        // back null, which the caller has to check.
        ADD_FAILURE() << "no row of goods " << id;
        return nullptr;
    }
    // Taps the row's button and lets the reply, if any, come.
    void buy(const std::string& id) {
        // The row is looked up anew on each call, so several purchases in a row work although the
        // list is loaded again between them.
        GoodsItem* goods = row(id);
        // ASSERT leaves buy() alone; the calling test goes on after it.
        ASSERT_NE(goods, nullptr);
        // The handler is called directly instead of through a tap, so the row need not be inside
        // the visible part of the list.
        goods->buyClick(nullptr);
        ASSERT_TRUE(settle());
        stepFrames(1);
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> out;
        for (ZTObject* child : *root_->children()) {
            // A tip can still be a child of the root when it no longer runs; such tips are left
            // out, so the result holds the toasts on show now.
            if (auto* tip = dynamic_cast<CloudTip*>(child); tip && tip->running()) out.push_back(tip->text());
        }
        return out;
    }
    PayAlert* payAlert() const { return find<PayAlert>(root_.get()); }
    std::vector<std::string> alerts() const {
        std::vector<std::string> out;
        // These are the alerts since the recorder was last cleared, in order. A test that looks at
        // one step alone clears the recorder before it.
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) out.push_back(record.text);
        return out;
    }
    std::vector<std::map<std::string, std::string>> events(const std::string& name) const {
        std::vector<std::map<std::string, std::string>> out;
        for (const auto& record : platform::Analytics::shared().records()) {
            // Events are matched by name and returned in the order recorded, so comparing the
            // whole vector also checks how many were sent.
            if (record.kind == platform::Analytics::Record::Kind::Event && record.name == name) {
                out.push_back(record.attributes);
            }
        }
        return out;
    }

    // Holds the open page, or null once it has been dropped. Set by open(), and cleared by
    // TearDown or by a test that takes the page away itself.
    Ref<ShopGoodsPage> page_;
};

// A row built alone, in a plain layer standing for its list.
class GoodsRowTest : public ShopTest {
protected:
    // Builds the row through the same factory for any layout and hangs it in a new list_. The
    // caller takes list_ off the root before the next call: the assignment gives up the fixture's
    // Ref, but the root would still hold the old layer.
    GoodsItem* rowOf(const json& record, int layout) {
        list_ = ZTLayer::node();
        root_->addChild(list_.get());
        GoodsItem* row = GoodsItem::itemWithDict(record, layout);
        row->setPosition(CGPointMake(160, 240));
        row->setParentLayer(list_.get());
        list_->addChild(row);
        return row;
    }
    // The search starts at the row, so a frame shown elsewhere on the screen does not count.
    bool has(GoodsItem* row, const std::string& frame) const { return nodeShowing(frame, row) != nullptr; }
    // The x of the label with the text on the row, or NaN.
    static float labelX(GoodsItem* row, const std::string& text) {
        // Looks at the row's direct children only, and the first label with exactly this text
        // wins.
        for (ZTObject* child : *row->children()) {
            auto* label = dynamic_cast<ZTLabelTTF*>(child);
            if (label && label->string() == text) return label->position().x;
        }
        // NaN equals nothing, itself included, so an EXPECT_EQ on the place of a missing label
        // fails whatever x was expected.
        return std::nanf("");
    }
    Ref<ZTLayer> list_;
};

}  // namespace

TEST_F(GoodsRowTest, TheThreeLayoutsShowWhatTheirRecordSays) {
    struct Case {
        const char* what;
        json record;
        int layout;
        std::vector<std::string> frames;   // shown on the row
        std::vector<std::string> absent;   // not shown
        std::vector<std::pair<std::string, float>> texts;  // a label's text and its x
    };
    // The discount is in both records made from this one, but its tag shows only with a VIP level:
    // f_vip "0" hides VipSaleTip although f_discount is "8".
    const json goods = {{"f_id", "11"}, {"f_name", "精力仙露"}, {"f_img", "Goods_11"}, {"f_price", "10"},
                        {"f_intro", "精力立即回满"}, {"f_discount", "8"}};
    json vip = goods;
    vip["f_vip"] = "3";
    json plain = goods;
    plain["f_vip"] = "0";
    // Offers that differ in f_currency alone, so a change of icon, text or x in the cases comes
    // from the currency.
    const auto offer = [](const char* currency) {
        return json{{"f_id", "40"}, {"f_name", "大还丹"}, {"f_img", "Goods_40"}, {"f_price", "5"},
                    {"f_currency", currency}, {"f_intro", "立即恢复30点体力"}, {"f_next_time", "3600"}};
    };
    // For a recharge pack f_intro is the bonus and f_sale_type picks the tag: "1" gives
    // ShopTagHot, "2" ShopTagRecommend, and "0" neither.
    const auto pack = [](const char* intro, const char* sale) {
        return json{{"f_id", "1"}, {"f_name", "一箱灵石"}, {"f_img", "Goods_05"}, {"f_price", "30"},
                    {"f_intro", intro}, {"f_sale_type", sale}};
    };
    // The currency decides how the price 5 is told: with an icon it stands at 64, 65 or 68; for an
    // item or a fish a name and "x5" replace the bare number at 46; currency "3" has neither icon
    // nor name and shows the bare 5 at 46. A bonus of "0" drops both the offer tag and the bonus
    // unit.
    const Case cases[] = {
        {"goods without VIP", plain, 0, {"ShopList", "RMBIconMix", "ShopBtnBuyOff", "Goods_11"},
         {"VipSaleTip", "VipTitle3"}, {{"精力仙露", -5}, {"10", 31}, {"精力立即回满", 13}}},
        {"goods of VIP 3", vip, 0, {"VipTitle3", "VipSaleTip"}, {}, {{"8", 128}}},
        {"an unknown layout is layout 0", plain, 7, {"ShopList", "ShopBtnBuyOff"}, {"ShopBtnExchangeOff"}, {}},
        {"spirit stones", offer("1"), 1, {"RMB", "ShopBtnExchangeOff"}, {"ItemIconGold"}, {{"5", 64}, {"需求:", 15}}},
        {"silver", offer("2"), 1, {"ItemIconGold"}, {"RMB"}, {{"5", 65}}},
        {"trial points", offer("11"), 1, {"XianYuan"}, {}, {{"5", 68}}},
        {"an item", offer("9"), 1, {}, {"RMB", "ItemIconGold", "XianYuan"}, {{"龙魄 x5", 46}}},
        {"a fish", offer("4"), 1, {}, {}, {{"劣质打包的青鱼 x5", 46}}},
        {"no currency of its own", offer("3"), 1, {}, {"RMB", "ItemIconGold", "XianYuan"}, {{"5", 46}}},
        {"a bonus of 100", pack("100", "1"), 2, {"ShopPayList", "ShopTagOffer", "ShopTagHot"}, {"ShopTagFirstPay"},
         {{"￥30", 15}, {"100", 98}}},
        {"a bonus of 101", pack("101", "2"), 2, {"ShopTagRecommend"}, {"ShopTagHot"}, {}},
        {"no bonus", pack("0", "0"), 2, {}, {"ShopTagOffer", "ShopRMBText", "ShopTagHot", "ShopTagRecommend"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GoodsItem* r = rowOf(c.record, c.layout);
        for (const std::string& frame : c.frames) EXPECT_TRUE(has(r, frame)) << frame;
        for (const std::string& frame : c.absent) EXPECT_FALSE(has(r, frame)) << frame;
        // Exact equality works on these floats because the places are whole numbers; a label that
        // is missing comes back as NaN and fails here too.
        for (const auto& [text, x] : c.texts) EXPECT_EQ(labelX(r, text), x) << text;
        EXPECT_EQ(r->contentSize(), r->maskGround()->contentSize()) << "the mask's size";
        list_->removeFromParentAndCleanup(true);
    }
    // The bonus unit's place by the bonus.
    for (const auto& [intro, x] : {std::pair{"100", 65.0f}, std::pair{"101", 75.0f}}) {
        GoodsItem* r = rowOf(pack(intro, "0"), 2);
        ASSERT_NE(nodeShowing("ShopRMBText", r), nullptr);
        EXPECT_EQ(nodeShowing("ShopRMBText", r)->position().x, x) << intro;
        list_->removeFromParentAndCleanup(true);
    }
}

TEST_F(GoodsRowTest, AnOffersCountdownUseTextFirstRechargeTagAndBeanPrice) {
    // The countdown: the record's seconds, or a week when it names none.
    for (const auto& [next, seconds] : {std::pair{"3600", 3600}, std::pair{"0", 604800}, std::pair{"-5", 604800}}) {
        GoodsItem* r = rowOf({{"f_id", "40"}, {"f_next_time", next}, {"f_currency", "2"}}, 1);
        ASSERT_NE(r->countdown(), nullptr);
        EXPECT_EQ(r->countdown()->getCurTime(), seconds) << next;
        list_->removeFromParentAndCleanup(true);
    }
    GoodsItem* r = rowOf({{"f_id", "40"}, {"f_next_time", "2"}, {"f_currency", "2"}}, 1);
    // Four seconds run well past a countdown of two, so this shows that it stops at zero and does
    // not go below.
    advance(4.0);
    EXPECT_EQ(labelTexts(r->countdown()).back(), "00:00:00") << "and nothing else happens";
    list_->removeFromParentAndCleanup(true);

    // The size depends on the count of characters, not bytes: 17 of these take 51 bytes in UTF-8
    // and still get size 9, and the 18th brings it down to 8.
    EXPECT_EQ(GoodsItem::exchangeIntroSize("一二三四五六七八九十一二三四五六七"), 9) << "17 characters";
    EXPECT_EQ(GoodsItem::exchangeIntroSize("一二三四五六七八九十一二三四五六七八"), 8) << "18 characters";

    GoodsItem* pack = rowOf({{"f_price", "30"}, {"f_intro", "0"}}, 2);
    EXPECT_FALSE(has(pack, "ShopTagFirstPay"));
    // The tag can be added to a row that is already built; until this call a pack does not carry
    // it.
    pack->setFirstPay(true);
    EXPECT_TRUE(has(pack, "ShopTagFirstPay"));
    list_->removeFromParentAndCleanup(true);
    // The channel has to be set before the row is built, as the row made above keeps its old price
    // label. In this channel the price is told in beans, at the x of 15 where the money price
    // stands otherwise.
    KWUC::sharedKWUC()->setHockName(GoodsItem::kBeanChannel);
    pack = rowOf({{"f_price", "30"}, {"f_intro", "0"}}, 2);
    EXPECT_EQ(labelX(pack, "30个\n晶豆"), 15);
    // KWUC is shared, so the channel is put back. The check above is an EXPECT, which lets this
    // line run even when it fails.
    KWUC::sharedKWUC()->setHockName("");
}

TEST_F(ShopTest, TheTabBarPostsItsPagesAndMarksTheOneShown) {
    struct Case {
        int type;
        float maskX;
    };
    // Types 0 to 3 put the mark 78 apart: -118, -40, 38, 116. Type 5 lies outside the four tabs
    // and has a place of its own, -108.
    for (const Case& c : {Case{0, -118}, Case{1, -40}, Case{2, 38}, Case{3, 116}, Case{5, -108}}) {
        SCOPED_TRACE(c.type);
        Ref<ZTLayer> host(ZTLayer::node());
        root_->addChild(host.get());
        ShopNavBar* bar = ShopNavBar::loadWithType(c.type, host.get());
        host->addChild(bar);
        EXPECT_EQ(bar->selMask()->position(), Helper::sharedHelper()->cp(c.maskX, 141));
        for (int tab = 0; tab < ShopNavBar::kTabCount; ++tab) EXPECT_TRUE(bar->tab(tab)->isVisible());
        // The probe gathers names across the whole test, so it is emptied to leave just those
        // posted by the taps that follow.
        probe_->names.clear();
        // The tab of the page being shown is tapped as well, and it posts its name like the
        // others.
        for (int tab = 0; tab < ShopNavBar::kTabCount; ++tab) tap(centreOf(bar->tab(tab)));
        EXPECT_EQ(probe_->names,
                  (std::vector<std::string>{"ShopLayer", "ShopItemsLayer", "ShopDealLayer", "ShopBuyLayer"}));
        // The tabs stay where they are but must no longer post anything when tapped.
        bar->setIsEnabled(false);
        probe_->names.clear();
        for (int tab = 0; tab < ShopNavBar::kTabCount; ++tab) tap(centreOf(bar->tab(tab)));
        EXPECT_TRUE(probe_->names.empty()) << "turned off during a payment";
        // The bar has to go before the next case, or the old one would lie under the same taps.
        host->removeFromParentAndCleanup(true);
    }
}

TEST_F(ShopTest, TheItemShopListsItsGoodsSlidInFromTheRight) {
    ShopItemsLayer* shop = open<ShopItemsLayer>();
    const std::vector<json> asked = requestsOf(ShopItemsLayer::kListPath);
    // Opening the page asks for the list once. This is an ASSERT because the next line reads the
    // first request.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["params"].value("type", ""), "1");
    const auto& rows = shop->itemList();
    ASSERT_EQ(rows.size(), 7u);
    const float height = ScrollMan::sharedScrollMan()->scrollView()->contentSize().height;
    // Seven rows of 86 make 602, more than the area's 321, so here the rows set the height.
    EXPECT_EQ(height, 7 * 86);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        // The y runs down from the top: the first row's centre is at 602 - 43 = 559 and the
        // seventh's at 559 - 6 * 86 = 43, half a row above the bottom.
        EXPECT_EQ(rows[i]->position(), CGPointMake(rows[i]->contentSize().width / 2 + 10, height - 43 - 86 * float(i)));
        EXPECT_EQ(rows[i]->showType(), GoodsItem::kGoods);
    }
    EXPECT_EQ(rows[0]->itemDict().value("f_name", ""), "将星扩充") << "the goods table's row under the list's figures";
    EXPECT_EQ(rows[5]->itemDict().value("f_discount", ""), "8");
    EXPECT_TRUE(nodeShowing("VipTitle3", rows[5].get()));

    // Fewer rows: the list is never lower than its area.
    for (const auto& [count, expected] : {std::pair{0, 321.0f}, std::pair{3, 321.0f}, std::pair{4, 344.0f}}) {
        // Made an array explicitly: with a count of 0 a default json would be null, not an empty
        // list.
        json entries = json::array();
        for (int i = 0; i < count; ++i) entries.push_back({{"f_id", std::to_string(10 + i)}});
        // The entries are handed straight to the page, without a request, and replace the rows it
        // had.
        shop->showPage(entries);
        EXPECT_EQ(ScrollMan::sharedScrollMan()->scrollView()->contentSize().height, expected) << count;
        EXPECT_EQ(shop->itemList().size(), std::size_t(count));
    }
}

TEST_F(ShopTest, BuyingTheCardLimitWritesKwucAndThePlayerRowBeforeTheToastAndReloads) {
    open<ShopItemsLayer>();
    // The toast reads the limits as they stand when it shows.
    std::vector<std::string> seenAtToast;
    // Counted before the purchase, so that the check below sees the one list request it brings.
    const std::size_t lists = requestsOf(ShopItemsLayer::kListPath).size();
    buy("12");
    for (const std::string& text : toasts()) {
        seenAtToast.push_back(text + " " + std::to_string(KWUC::sharedKWUC()->userMaxCard()) + " " +
                              SqlMan::sharedSqlMan()->getPlayerData().value("f_maxcard", std::string("?")));
    }
    // The three 65s come from the toast's text, from KWUC and from the player's row in the
    // database; all have to agree.
    EXPECT_EQ(seenAtToast, std::vector<std::string>{"将星上限增加至65 65 65"});
    const std::vector<json> sent = requestsOf(ShopItemsLayer::kBuyPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"].value("buy", ""), "12");
    EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 30) << "the server's figure";
    EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_money", std::string("?")), "30");
    EXPECT_EQ(requestsOf(ShopItemsLayer::kListPath).size(), lists + 1) << "the list again";
    // Comparing the whole vector also proves that one purchase sent one event. It stands before
    // the next purchases, which would add their own.
    EXPECT_EQ(events("BuyItems"), (std::vector<std::map<std::string, std::string>>{{{"price", "20"}, {"name", "将星扩充"}}}));

    // The friend limit and the energy likewise.
    buy("13");
    EXPECT_EQ(KWUC::sharedKWUC()->userMaxFriend(), 25);
    EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_maxfriend", std::string("?")), "25");
    // Energy beyond the cap is cut to it.
    KWUC* state = KWUC::sharedKWUC();
    state->setUserMaxEnergy(40);
    // The rule lets the purchase succeed but puts an energy of 99 into the reply, above the cap of
    // 40 set just before.
    ASSERT_TRUE(server().control({{"path", ShopItemsLayer::kBuyPath}, {"mode", "ok"}, {"merge", {{"f_energy", "99"}}}}));
    buy("10");
    EXPECT_EQ(state->userEnergy(), 40);
    EXPECT_EQ(TopBar::sharedTopBar()->energyLabel()->string(), "40/40");
    // Either no timer at all or a hidden one will do: full energy has nothing to count down to.
    EXPECT_FALSE(TopBar::sharedTopBar()->energyTimer() && TopBar::sharedTopBar()->energyTimer()->isVisible())
        << "the energy countdown stopped and hidden";
}

TEST_F(ShopTest, GoodsSevenOpensTheBoxRevealWithItsItemsAndNeitherToastsNorReloads) {
    ShopItemsLayer* shop = open<ShopItemsLayer>();
    const std::size_t lists = requestsOf(ShopItemsLayer::kListPath).size();
    buy("7");
    LotteryBox* box = LotteryBox::sharedLotteryBox();
    // The reveal hangs on the shop page itself, not on the root.
    EXPECT_EQ(box->parent(), shop);
    EXPECT_EQ(box->lotteryType(), LotteryBox::kItems);
    ASSERT_EQ(box->aniItemList().size(), 7u);
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(requestsOf(ShopItemsLayer::kListPath).size(), lists);
    // The box may be closed only after its items have had their time, so the test goes past that
    // time and asks canStopAct() before it closes.
    advance(LotteryBox::kItemsCloseTime + 0.2);
    ASSERT_TRUE(box->canStopAct());
    box->close(nullptr);
    // The box is one shared object: closing takes it off the page, and the treasure box below
    // opens the same one again.
    EXPECT_EQ(box->parent(), nullptr);

    // A treasure box shows the first of what the reply lists (the tap, too
    // poor to be sent, names the goods; the reply is handed in).
    KWUC::sharedKWUC()->setUserMoney(0);
    // With no spirit stones the tap opens the pop-up and sends nothing, yet buyItemID() already
    // names goods 8.
    buy("8");
    if (PayAlert* alert = payAlert()) alert->close();
    // buyFinished() gets no goods id in the reply, so the page has to hold the right one before
    // the call.
    ASSERT_EQ(shop->buyItemID(), ShopItemsLayer::kTreasureBox);
    // The reply lists two items, and the treasure box shows one of them.
    shop->buyFinished({{"f_money", "0"}, {"list", {{{"f_id", "3"}}, {{"f_id", "4"}}}}});
    EXPECT_EQ(box->lotteryType(), LotteryBox::kTreasure);
    EXPECT_EQ(box->aniItemList().size(), 1u);
    advance(LotteryBox::kCloseTime + 0.2);
    box->close(nullptr);
    EXPECT_EQ(box->parent(), nullptr);
}

TEST_F(ShopTest, TooFewSpiritStonesOpenThePayAlertAndEqualOnesBuy) {
    open<ShopItemsLayer>();
    // Goods 12 cost 20: 19 is one short, and 20 further down is exactly enough.
    KWUC::sharedKWUC()->setUserMoney(19);
    buy("12");
    // The balance is checked before sending, so the server hears nothing of this tap.
    EXPECT_TRUE(requestsOf(ShopItemsLayer::kBuyPath).empty());
    PayAlert* alert = payAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->zOrder(), PayAlert::kZOrder);
    stepFrames(1);
    saveShot("shop-pay-alert");
    // Its cancel button only closes it.
    probe_->names.clear();
    ASSERT_TRUE(tapOn("CancelButtonOff"));
    // The pop-up is looked for after one more frame, once the tap has been worked through.
    stepFrames(1);
    EXPECT_EQ(payAlert(), nullptr);
    EXPECT_TRUE(probe_->names.empty());
    // Its pay button opens the recharge page.
    buy("12");
    ASSERT_TRUE(tapOn("PayAlertBtnOff"));
    stepFrames(1);
    EXPECT_EQ(payAlert(), nullptr);
    // The whole list is compared: the earlier cancel posted nothing, and the pay button posts this
    // one name.
    EXPECT_EQ(probe_->names, std::vector<std::string>{"ShopBuyLayer"});

    KWUC::sharedKWUC()->setUserMoney(20);
    buy("12");
    EXPECT_EQ(requestsOf(ShopItemsLayer::kBuyPath).size(), 1u) << "the price exactly";
    EXPECT_EQ(payAlert(), nullptr);
}

TEST_F(ShopTest, AFailedPurchaseChangesNothingAndAReplyToAPageThatWentIsDropped) {
    struct Case {
        const char* what;
        json rule;
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {"refused", {{"mode", "error"}, {"m", "灵石不足"}, {"c", "MONEY_SHORT"}}, {"灵石不足"}},
        {"dropped", {{"mode", "drop"}}, {"网络错误，请稍后重试"}},
    };
    // One page serves both failures, which also shows that a failed purchase leaves it fit for the
    // next.
    open<ShopItemsLayer>();
    const int maxCard = KWUC::sharedKWUC()->userMaxCard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        // A copy, because the case is const and the path still has to be added.
        json rule = c.rule;
        rule["path"] = ShopItemsLayer::kBuyPath;
        ASSERT_TRUE(server().control(rule));
        const std::size_t lists = requestsOf(ShopItemsLayer::kListPath).size();
        buy("12");
        EXPECT_EQ(alerts(), c.alerts);
        EXPECT_EQ(KWUC::sharedKWUC()->userMaxCard(), maxCard);
        EXPECT_EQ(KWUC::sharedKWUC()->userMoney(), 50);
        EXPECT_TRUE(toasts().empty());
        // No new list request: the page reloads after a purchase that succeeded, not after a
        // failure.
        EXPECT_EQ(requestsOf(ShopItemsLayer::kListPath).size(), lists);
    }
    // A reply after the page went: nothing of it happens.
    recorder_.clear();
    // The reply is held back so that the page can be taken away between the tap and the answer.
    holdReplies({{"path", ShopItemsLayer::kBuyPath}});
    // buy() would not do here: it settles, and the reply would come while the page was still
    // there.
    row("12")->buyClick(nullptr);
    page_->removeFromParentAndCleanup(true);
    // Without this the fixture's Ref would keep the page alive, and the reply would find it.
    page_ = nullptr;
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_EQ(KWUC::sharedKWUC()->userMaxCard(), maxCard);
    EXPECT_TRUE(toasts().empty());
    EXPECT_TRUE(alerts().empty());

    // An expired login: the login's end is told, the purchase brings nothing.
    open<ShopItemsLayer>();
    recorder_.clear();
    ASSERT_TRUE(server().control({{"path", ShopItemsLayer::kBuyPath}, {"mode", "sys0001"}}));
    buy("12");
    EXPECT_FALSE(recorder_.records().empty());
    EXPECT_TRUE(toasts().empty());
    // The two requests are those of the two open() calls in this test; none of the failed
    // purchases added one.
    EXPECT_EQ(requestsOf(ShopItemsLayer::kListPath).size(), 2u) << "no list after it";
}

TEST_F(ShopTest, TheExchangeChecksTheBalanceItsOfferNamesAndSendsAtEqual) {
    struct Case {
        const char* id;
        int money, gold, score;
        bool sent;
        std::vector<std::string> toasts;
        bool payAlert;
    };
    // Pairs around each price: 2999 is one short of the 3000 silver for offer 40, and 59 and 60
    // lie on the two sides of offer 42's price. Silver and trial points that fall short bring a
    // toast, spirit stones the pop-up. Offer 43 is sent even with every balance at 0.
    const Case cases[] = {
        {"40", 50, 2999, 0, false, {ShopDealLayer::kGoldShortText}, false},
        {"41", 50, 12000, 99, false, {ShopDealLayer::kScoreShortText}, false},
        {"42", 59, 12000, 0, false, {}, true},
        {"42", 60, 12000, 0, true, {}, false},  // the server has 50: it refuses
        {"43", 0, 0, 0, true, {}, false},       // paid in items: the server decides
    };
    open<ShopDealLayer>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.money) + " " + std::to_string(c.gold));
        KWUC* state = KWUC::sharedKWUC();
        // These are the client's figures only. The server keeps its own, which is how a tap can
        // pass the check here and still be refused there.
        state->setUserMoney(c.money);
        state->setUserGold(c.gold);
        state->setUserPveScore(c.score);
        // Requests add up over the cases, so each one is measured against the count before its
        // tap.
        const std::size_t before = requestsOf(ShopDealLayer::kBuyPath).size();
        buy(c.id);
        EXPECT_EQ(requestsOf(ShopDealLayer::kBuyPath).size(), before + (c.sent ? 1 : 0));
        if (c.toasts.empty()) {
            EXPECT_TRUE(toasts().empty());
        } else {
            EXPECT_EQ(toasts(), c.toasts);
        }
        EXPECT_EQ(payAlert() != nullptr, c.payAlert);
        // Closed here so that the next case's payAlert() does not find this one.
        if (PayAlert* alert = payAlert()) alert->close();
        // Long enough for this case's toast to end, as toasts() would otherwise still return it in
        // the next.
        advance(4.0);
    }
    // The recorder is not cleared between cases, so this holds the refusals of the whole loop in
    // order: first offer 42 at 60, then offer 43.
    EXPECT_EQ(alerts(), (std::vector<std::string>{"灵石不足", "兑换所需的材料不足"})) << "the server's refusals";
}

TEST_F(ShopTest, AnExchangeChargesItsCurrencyAndKeepsTheScrollPlace) {
    ShopDealLayer* deal = open<ShopDealLayer>();
    ASSERT_EQ(deal->itemList().size(), 4u);
    GoodsItem* offer = row("40");
    EXPECT_EQ(offer->showType(), GoodsItem::kExchange);
    // A lower bound rather than an exact figure, since the countdown has already run while open()
    // advanced the time.
    EXPECT_EQ(offer->countdown()->getCurTime() > 7190, true);
    EXPECT_EQ(row("41")->countdown()->getCurTime() > 604790, true) << "no change named: a week";

    // The first list of the visit opens at the top; the player scrolls a little way down.
    VKScrollView* list = ScrollMan::sharedScrollMan()->scrollView();
    // The offset that shows the top is the window's height less the list's, so it is negative for
    // a longer list: a window of 300 over a list of 350 gives -50, and 0 shows the bottom.
    const float top = list->viewSize().height - list->contentSize().height;
    // With top below -10 the offset top + 9 stays below 0, so it is a real place inside the list
    // and not one past its end.
    ASSERT_LT(top, -10) << "the list is longer than its window";
    EXPECT_EQ(list->contentOffset(), CGPointMake(0, top));
    const CGPoint scrolled = CGPointMake(0, top + 9);
    list->setContentOffset(scrolled);

    const std::size_t lists = requestsOf(ShopDealLayer::kListPath).size();
    buy("40");
    // The page notes the offset at the purchase, and the reloaded list is put back to it instead
    // of to the top.
    EXPECT_EQ(page()->curListPoint(), scrolled);
    EXPECT_EQ(list->contentOffset(), scrolled) << "the reloaded list stays where the player was";
    EXPECT_EQ(toasts(), std::vector<std::string>{"兑换成功"});
    EXPECT_EQ(requestsOf(ShopDealLayer::kBuyPath)[0]["params"].value("buy", ""), "40");
    KWUC* state = KWUC::sharedKWUC();
    EXPECT_EQ(state->userGold(), 9000);
    EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_gold", std::string("?")), "9000");
    EXPECT_EQ(state->userMoney(), 50) << "the spirit stones as they were";
    EXPECT_EQ(state->userPveScore(), 1200) << "the login's trial points as they were";
    EXPECT_EQ(SqlMan::sharedSqlMan()->getPlayerData().value("f_pve_score", std::string("?")), "30")
        << "the player's row keeps its own trial points";
    EXPECT_EQ(events("ExchangeItems"),
              (std::vector<std::map<std::string, std::string>>{{{"price", "3000"}, {"name", "大还丹"}, {"currency", "2"}}}));
    EXPECT_EQ(requestsOf(ShopDealLayer::kListPath).size(), lists + 1);
    // The number in the top bar rolls to its new value over time, so it is read after three
    // seconds.
    advance(3.0);
    EXPECT_EQ(TopBar::sharedTopBar()->goldLabel()->getCurNum(), 9000) << "rolled in the top bar";
    // The row is fetched again, because offer was taken before the list was reloaded.
    EXPECT_EQ(row("40")->itemDict().value("f_count", ""), "2") << "one of the stock gone";

    // The stock runs out: the server refuses, nothing changes.
    recorder_.clear();
    // Two are left, so two purchases go through and bring 9000 - 2 * 3000 = 3000. The third still
    // has exactly its price and passes the balance check, so the refusal is about the stock and
    // comes from the server.
    buy("40");
    buy("40");
    buy("40");
    EXPECT_EQ(alerts(), std::vector<std::string>{"已经兑换完了"});
    EXPECT_EQ(state->userGold(), 3000);
}

// ShopTest is already a gtest fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base. The parameter is the key of the phone's profile.
class ShopShotTest : public ShopTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(ShopShotTest, BothPagesAsAPlayerSeesThem) {
    open<ShopItemsLayer>();
    stepFrames(1);
    // The frame is looked for in the whole scene and checked for having been drawn, not just for
    // being in the tree.
    expectFrameDrawn(nodeShowing("ShopBtnBuyOff"), {70, 150, 70});
    saveShot("shop-items");
    // Opening the second page removes the first, so the two shots do not overlap.
    open<ShopDealLayer>();
    stepFrames(1);
    expectFrameDrawn(nodeShowing("ShopBtnExchangeOff"), {60, 120, 170});
    saveShot("shop-deal");
}

// The test runs once for each of the two phones, with a fresh fixture each time.
INSTANTIATE_TEST_SUITE_P(Profiles, ShopShotTest, ::testing::Values("iphone4", "iphone5"));
