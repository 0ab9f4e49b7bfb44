// The item detail pop-up: what it shows of a treasure, a formation and a
// skill read from the packaged game database, its hand-overs to other
// screens, and the sale through the stand-in server.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "game/cards/MiddleCard.h"
#include "game/cards/OtherCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScreenKit.h"
#include "tests/support/ScreenFixture.h"

namespace {

using json = nlohmann::json;

class OtherCardTest : public ScreenTest {
protected:
    OtherCardTest() {
        options_.recordOverlays = true;
        options_.rootLayer = true;
    }
    void TearDown() override {
        popup()->close();
        ScreenTest::TearDown();
    }

    static OtherCard* popup() { return OtherCard::sharedOtherCard(); }

    // A treasure (static id 1, "f_get_id" 2) on no card; a formation (static id 4) on card 77.
    static json treasure() {
        return SqlMan::sharedSqlMan()->getWeaponRows(
            json::array({{{"f_system_weapon_id", "1"}, {"f_player_weapon_id", "501"}, {"f_player_card_id", "0"}}}))[0];
    }
    static json formation() {
        return SqlMan::sharedSqlMan()->getZhenfaRows(json::array({{{"f_system_zhenfa_id", "4"},
                                                                   {"f_player_zhenfa_id", "602"},
                                                                   {"f_player_card_id", "77"},
                                                                   {"f_system_card_id", "1"}}}))[0];
    }
    // A skill at level 3 of 10, comprehended by card 77.
    static json skill() {
        return SqlMan::sharedSqlMan()->getSkillRows(json::array(
            {{{"f_cti_id", "1"}, {"f_cti_level", "3"}, {"f_player_card_id", "77"}, {"f_system_card_id", "1"}}}))[0];
    }

    std::vector<RecordingFoundationUI::Record> alerts() const { return recorder_.recordsOf(Kind::Alert); }
    std::vector<RecordingFoundationUI::Record> toasts() const { return recorder_.recordsOf(Kind::Toast); }
    bool shown(const std::string& frame) const { return nodeShowing(frame) != nullptr; }
};

// Each kind shows its own buttons, texts and price.
TEST_F(OtherCardTest, EachKindShowsItsButtonsAndTexts) {
    struct Case {
        const char* name;
        json record;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
        std::vector<std::string> texts;
        OtherCard::Kind kind;
        int itemId;
        const char* middleBg;  // the background of its middle art
    };
    const std::vector<Case> cases = {
        {"treasure on no card", treasure(),
         {"MViewButtonEquipOff", "MViewButtonWeaponOff", "MViewButtonSaleOff", "CloseButtonOff", "WeaponIntroTitle",
          "BCardStar5", "ItemIconGold"},
         {"MViewButtonChangeOff", "MViewButtonLearnOff"},
         {"打神鞭", "专打神仙的法鞭，佩戴者攻击提升", "8000"},
         OtherCard::Kind::Treasure, 501, "WeaponBGM"},
        {"formation on a card", formation(),
         {"MViewButtonChangeOff", "MViewButtonLearnOff", "MViewButtonSaleOff", "CloseButtonOff", "ZhenfaIntroTitle",
          "BCardStar3"},
         {"MViewButtonEquipOff", "MViewButtonWeaponOff"},
         {"一字长蛇阵", "(装备于 青锋剑客)", "2000"},
         OtherCard::Kind::Formation, 602, "ZhenfaBGM"},
        {"skill", skill(),
         {"MViewButtonLearnOff", "CloseButtonOff", "SkillIntroTitle"},
         {"MViewButtonSaleOff", "MViewButtonEquipOff", "ItemIconGold", "BCardStar1", "WeaponIntroTitle"},
         {"青锋斩", "Lv 3/10", "(由 青锋剑客 领悟)"},
         OtherCard::Kind::Skill, 0, "SkillBGM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        popup()->show(c.record, root_.get());
        EXPECT_EQ(popup()->parent(), root_.get());
        EXPECT_EQ(popup()->kind(), c.kind);
        if (c.itemId) {
            EXPECT_EQ(popup()->itemId(), c.itemId);
        }
        for (const std::string& frame : c.shown) EXPECT_TRUE(shown(frame)) << frame;
        for (const std::string& frame : c.hidden) EXPECT_FALSE(shown(frame)) << frame;
        for (const std::string& text : c.texts) EXPECT_NE(nodeWithText(text), nullptr) << text;
        // The introduction and the card line begin at the top of their boxes, one below the other.
        for (const char* text : {"专打神仙的法鞭，佩戴者攻击提升", "(装备于 青锋剑客)", "(由 青锋剑客 领悟)"}) {
            if (auto* label = dynamic_cast<ZTLabelTTF*>(nodeWithText(text))) {
                EXPECT_EQ(label->verticalAlignment(), kZTVerticalTextAlignmentTop) << text;
            }
        }
        // The middle art at the left, from the record, with no host to report to.
        auto* middle = find<MiddleCard>(popup());
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(middle->parent(), popup());
        EXPECT_EQ(middle->position(), CGPointMake(-66, 22));
        EXPECT_TRUE(shows(middle->cardBg(), c.middleBg));
        EXPECT_EQ(*middle->thisCardDict(), c.record);
        EXPECT_EQ(middle->parentLayer(), nullptr);
        popup()->close();
        EXPECT_EQ(popup()->parent(), nullptr);
    }
    // The skill's buttons stand a row higher.
    popup()->show(skill(), root_.get());
    EXPECT_FLOAT_EQ(ui::menuOf(static_cast<ZTMenuItem*>(nodeShowing("CloseButtonOff")->parent()))->position().y, -94);
}

// The price is the base times the level plus one (stopping at the int's limit
// for the largest levels); a star count out of range shows one star.
TEST_F(OtherCardTest, PriceAndStars) {
    json record = treasure();
    for (const auto& [level, star, price, starFrame] :
         std::vector<std::tuple<const char*, const char*, const char*, const char*>>{
             {"2", "4", "12000", "BCardStar4"},
             {"0", "7", "4000", "BCardStar1"},
             {"9223372036854775808", "4", "2147483647", "BCardStar4"}}) {
        record["f_level"] = level;
        record["f_star"] = star;
        popup()->show(record, root_.get());
        EXPECT_NE(nodeWithText(price), nullptr) << price;
        EXPECT_TRUE(shown(starFrame)) << starFrame;
        EXPECT_FALSE(shown(starFrame == std::string("BCardStar1") ? "BCardStar4" : "BCardStar1"));
    }
}

// The hand-overs fill their cache and post their screen; at the top level a toast and the pop-up stays.
TEST_F(OtherCardTest, HandOversPostTheirScreensWithTheirCaches) {
    KWUC* state = KWUC::sharedKWUC();
    json topTreasure = treasure();
    topTreasure["f_get_id"] = "0";
    json topSkill = skill();
    topSkill["f_level"] = "10";
    struct Case {
        json record;
        const char* button;
        const char* screen;  // null: a toast instead
        const char* toast;
        const json& (KWUC::*cache)() const;
    };
    const std::vector<Case> cases = {
        {treasure(), "MViewButtonEquipOff", "selectWithEquipWeapon", nullptr, &KWUC::cacheWeaponDict},
        {formation(), "MViewButtonChangeOff", "selectWithEquipZhenfa", nullptr, &KWUC::cacheZhenfaDict},
        {treasure(), "MViewButtonWeaponOff", "StrengthenLayer", nullptr, &KWUC::cacheStrengthenDict},
        {formation(), "MViewButtonLearnOff", "StrengthenLayerWithZhenfa", nullptr, &KWUC::cacheLearnZhenfaDict},
        {skill(), "MViewButtonLearnOff", "StrengthenLayerWithSkill", nullptr, &KWUC::cacheLearnSkillDict},
        {topTreasure, "MViewButtonWeaponOff", nullptr, OtherCard::kTreasureFullToast, &KWUC::cacheStrengthenDict},
        {topSkill, "MViewButtonLearnOff", nullptr, OtherCard::kSkillFullToast, &KWUC::cacheLearnSkillDict},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        state->removeCache();
        probe_->names.clear();
        recorder_.clear();
        popup()->show(c.record, root_.get());
        ASSERT_TRUE(tapOn(c.button));
        if (c.screen) {
            EXPECT_EQ(probe_->names, std::vector<std::string>{c.screen});
            EXPECT_EQ((state->*c.cache)(), c.record);
            EXPECT_EQ(popup()->parent(), nullptr);
        } else {
            EXPECT_TRUE(probe_->names.empty());
            ASSERT_EQ(toasts().size(), 1u);
            EXPECT_EQ(toasts()[0].text, c.toast);
            EXPECT_EQ(popup()->parent(), root_.get());
            popup()->close();
        }
    }
    EXPECT_TRUE(requestsOf("weapon/sale").empty());
}

// A treasure on no card is sold at once; the silver rolls to the reply's total and is stored.
TEST_F(OtherCardTest, SaleOnNoCardSellsAtOnceAndStoresTheSilver) {
    popup()->show(treasure(), root_.get());
    ASSERT_TRUE(tapOn("MViewButtonSaleOff"));
    ASSERT_TRUE(settle());
    const std::vector<json> sent = requestsOf("weapon/sale");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"]["sale"], "501");
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].text, "出售成功!获得300银两!");
    EXPECT_EQ(alerts()[0].options.callTag, OtherCard::kSaleDoneTag);
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 5300);
    EXPECT_EQ(popup()->parent(), root_.get()) << "open under the result alert";
    ASSERT_TRUE(recorder_.confirmLastAlert());
    EXPECT_EQ(popup()->parent(), nullptr);
    EXPECT_EQ(probe_->names, std::vector<std::string>{"WeaponLayer"});
}

// A sale whose reply lacks the silver (or holds no number) leaves the silver as it is.
TEST_F(OtherCardTest, ASaleReplyWithoutItsSilverLeavesTheSilver) {
    const int gold = KWUC::sharedKWUC()->userGold();
    ASSERT_TRUE(server().control({{"path", "weapon/sale"}, {"mode", "ok"}, {"merge", {{"f_gold", nullptr}}}}));
    popup()->show(treasure(), root_.get());
    ASSERT_TRUE(tapOn("MViewButtonSaleOff"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(requestsOf("weapon/sale").size(), 1u);
    advance(2.6);
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), gold);
}

// A formation on a card asks first: cancelling sends nothing, confirming sells.
TEST_F(OtherCardTest, SaleOnACardAsksFirst) {
    popup()->show(formation(), root_.get());
    ASSERT_TRUE(tapOn("MViewButtonSaleOff"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].text, "已装备于 青锋剑客 是否真的要出售？");
    EXPECT_TRUE(alerts()[0].options.twoButtons);
    EXPECT_TRUE(popup()->clickConfirm());
    EXPECT_TRUE(requestsOf("zhenfa/sale").empty()) << "nothing sent before the answer (a cancel sends nothing)";

    ASSERT_TRUE(recorder_.confirmLastAlert());
    ASSERT_TRUE(settle());
    const std::vector<json> sent = requestsOf("zhenfa/sale");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"]["sale"], "602");
    EXPECT_EQ(alerts().back().text, "出售成功!获得450银两!");
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 5450);
    ASSERT_TRUE(recorder_.confirmLastAlert());
    EXPECT_EQ(probe_->names, std::vector<std::string>{"ZhenfaLayer"});
}

// A failed sale shows the network alert, closes the overlay and leaves the pop-up usable.
TEST_F(OtherCardTest, AFailedSaleLeavesThePopUpUsable) {
    KWUC::sharedKWUC()->setUserGold(1000);
    ASSERT_TRUE(server().control({{"path", "weapon/sale"}, {"mode", "drop"}}));
    popup()->show(treasure(), root_.get());
    ASSERT_TRUE(tapOn("MViewButtonSaleOff"));
    ASSERT_TRUE(settle());
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0].text, GameCallOptions::kNetworkErrorText);
    EXPECT_EQ(recorder_.recordsOf(Kind::ShowLoading).size(), recorder_.recordsOf(Kind::CloseLoading).size());
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 1000);
    EXPECT_EQ(popup()->parent(), root_.get());
    EXPECT_TRUE(probe_->names.empty());

    // Usable: the next try goes through.
    server().reset();
    ASSERT_TRUE(tapOn("MViewButtonSaleOff"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 5300);
}

// A reply to a pop-up closed (or opened again) while the sale was in flight reaches nobody.
TEST_F(OtherCardTest, AReplyToAClosedPopUpIsDropped) {
    KWUC::sharedKWUC()->setUserGold(1000);
    for (bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopened" : "closed");
        recorder_.clear();
        // The reply is held back: on a busy machine it could otherwise come
        // within the tap's own frame, while the pop-up is still open.
        holdReplies({{"path", "weapon/sale"}});
        popup()->show(treasure(), root_.get());
        ASSERT_TRUE(tapOn("MViewButtonSaleOff"));
        popup()->close();
        if (reopen) popup()->show(treasure(), root_.get());
        ASSERT_TRUE(settle());
        EXPECT_TRUE(alerts().empty());
        EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 1000);
        EXPECT_TRUE(probe_->names.empty());
    }
    EXPECT_EQ(requestsOf("weapon/sale").size(), 2u);
}

// It swallows every touch outside its buttons: a menu of the screen under it gets none.
TEST_F(OtherCardTest, SwallowsTouchesOutsideItsButtons) {
    popup()->show(treasure(), root_.get());  // loads the art
    popup()->close();
    int pressed = 0;
    ui::addButton(root_.get(), {.normal = "CloseButtonOff"}, CGPointMake(30, 30), [&pressed](ZTMenuItem*) { ++pressed; });
    tap(CGPointMake(30, 30));
    EXPECT_EQ(pressed, 1) << "the screen's button works on its own";
    popup()->show(treasure(), root_.get());
    tap(CGPointMake(30, 30));
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(popup()->parent(), root_.get());
}

class OtherCardScreensTest : public OtherCardTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(OtherCardScreensTest, EachKind) {
    const std::vector<std::pair<const char*, json>> kinds = {
        {"othercard-treasure", treasure()}, {"othercard-formation", formation()}, {"othercard-skill", skill()}};
    for (const auto& [name, record] : kinds) {
        popup()->show(record, root_.get());
        advance(0.1);
        saveShot(name);
        expectFrameDrawn(nodeShowing("CloseButtonOff"), {180, 60, 40});
        popup()->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, OtherCardScreensTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
