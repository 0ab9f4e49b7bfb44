// The PvP team page against the stand-in server's feud log ("message/enyuan":
// three defeats, the second without a rank lost) and a game database whose
// PvP team holds 青锋剑客 (level 5) as leader and 杨戬 (level 30) in the third
// place: the five places with the empty ones as the empty-place picture, the
// totals, the taps that open the pickers, the log lines growing upward, the
// failures of the log, and screenshots on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/PvpNavBar.h"
#include "game/adventure/PvpTeamLayer.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "platform/bundle/Bundle.h"
#include "tests/game/shell/FixturePlayer.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

// The PvP team of the cases: places 1 and 3 hold cards, 2, 4 and 5 are empty.
constexpr const char* kPvpTeamRowsSql =
    "INSERT INTO t_player_pvp_team (f_order, f_player_card_id, f_system_card_id, f_level, f_is_master) VALUES"
    " (1, 10000501, 1, 5, 1), (2, 0, 0, 0, 0), (3, 10000504, 201, 30, 0), (4, 0, 0, 0, 0), (5, 0, 0, 0, 0);";
// A team table whose places hold no card at all.
constexpr const char* kPvpTeamEmptySql =
    "INSERT INTO t_player_pvp_team (f_order, f_player_card_id, f_system_card_id, f_level, f_is_master) VALUES"
    " (1, 0, 0, 0, 1), (2, 0, 0, 0, 0), (3, 0, 0, 0, 0), (4, 0, 0, 0, 0), (5, 0, 0, 0, 0);";

class PvpTeamTest : public RootScreenTest {
protected:
    PvpTeamTest() {
        options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
    }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        writeGameDatabase(std::string(kFixturePlayerSql) + kPvpTeamRowsSql);
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist", "BSICardFrameSprite_Sheet.plist"}) {
            ZTSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet);
        }
    }
    void TearDown() override {
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        ScreenTest::TearDown();
    }

    // A new page on the root layer with its log's reply in.
    PvpTeamLayer* showPage() {
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = PvpTeamLayer::layer();
        EXPECT_TRUE(page_);
        root_->addChild(page_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        stepFrames(1);
        return page_.get();
    }
    // The next log request is answered by this rule.
    void answerWith(json rule) {
        rule["path"] = PvpTeamLayer::kLogPath;
        ASSERT_TRUE(server().control(rule));
    }
    static std::vector<std::string> lineTexts(const ZTLayer* line) {
        return labelTexts(const_cast<ZTLayer*>(line));
    }
    float contentHeight() const { return ScrollMan::sharedScrollMan()->scrollView()->contentSize().height; }

    Ref<PvpTeamLayer> page_;
};

// Cases on the one phone screen.
INSTANTIATE_TEST_SUITE_P(Phone, PvpTeamTest, testing::Values("iphone4"));

// Cases on both phone screens.
class PvpTeamProfiles : public PvpTeamTest {};

INSTANTIATE_TEST_SUITE_P(Screens, PvpTeamProfiles, testing::Values("iphone4", "iphone5"));

}  // namespace

TEST_P(PvpTeamProfiles, TheTeamStandsInItsPlacesWithItsTotalsAndTheLogGrowsUpward) {
    showPage();
    const Helper* helper = Helper::sharedHelper();
    const float w = helper->winSizeW();
    const float h = helper->winSizeH();
    const float fix = helper->winSizeHFix();
    const bool tall = std::string(GetParam()) == "iphone5";

    // The header of the team tab, its info line from KWUC.
    PvpNavBar* bar = page_->pvpNavBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->curLayer(), PvpNavBar::kTeam);
    EXPECT_NE(nodeShowing("PvpListBuZhenOn", bar), nullptr);
    EXPECT_NE(bar->rankLabel(), nullptr);

    // The places by "f_order"; the empty ones show the empty-place picture and keep their row.
    const auto& cards = page_->cards();
    ASSERT_EQ(cards.size(), 5u);
    const float xs[] = {-98, -32, 18, 68, 118};
    for (std::size_t k = 0; k < cards.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cards[k]->position(), CGPointMake(w + xs[k], h + 7.5f + fix));
        ASSERT_TRUE(cards[k]->thisCardDict());
        EXPECT_EQ(ztJsonInt(ztJsonMember(*cards[k]->thisCardDict(), "f_order")), int(k + 1));
        EXPECT_EQ(cards[k]->parentLayer(), page_.get());
    }
    // 青锋剑客 6 LP, 300 + 5 × 2 × 5 attack; 杨戬 15 LP, 620 + 7 × 3 × 30; the player leads 45.
    EXPECT_EQ(page_->lpLabel()->string(), "21/45");
    EXPECT_EQ(page_->apLabel()->string(), "1600");
    EXPECT_EQ(page_->lpLabel()->position(), CGPointMake(w - 40, h - 51.2f + fix));
    EXPECT_EQ(page_->apLabel()->position(), CGPointMake(w + 82, h - 51.2f + fix));

    // The log's area: 106 (195 on the 4-inch screen) plus twice the offset, at (0, H - 200 (334)).
    EXPECT_EQ(page_->scrollH(), tall ? 195 : 106);
    EXPECT_EQ(page_->scrollUp(), tall ? 334 : 200);
    VKScrollView* view = ScrollMan::sharedScrollMan()->scrollView();
    EXPECT_EQ(view->viewSize().height, page_->scrollH() + 2 * fix);
    EXPECT_EQ(ScrollMan::sharedScrollMan()->position(), CGPointMake(0, h - page_->scrollUp()));
    EXPECT_FALSE(view->bounces());

    // Three lines, the first lowest, 28 points apart from the foot (46, or 90 on the 4-inch screen).
    const float foot = tall ? 90 : 46;
    EXPECT_EQ(page_->logFoot(), foot);
    const auto& lines = page_->itemList();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(contentHeight(), foot + 28 * 4);
    const std::vector<std::vector<std::string>> texts = {
        {"12-16 21:05", "【西周】云中君 Lv24 主动找你斗法并击败了你，仙阶跌落至 121 【真仙】"},
        {"12-15 09:40", "【殷商】碧霄 Lv19 主动找你斗法并击败了你"},
        {"12-14 18:22", "【殷商】赵公明 Lv31 主动找你斗法并击败了你，仙阶跌落至 120 【真仙】"},
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]->parent(), view->container());
        EXPECT_EQ(lineTexts(lines[i].get()), texts[i]);
        const auto* date = static_cast<ZTNode*>(lines[i]->children()->objectAtIndex(0));
        const auto* text = static_cast<ZTNode*>(lines[i]->children()->objectAtIndex(1));
        EXPECT_EQ(date->position(), CGPointMake(32, foot + 28 * float(i + 1)));
        EXPECT_EQ(text->position(), CGPointMake(182, foot + 28 * float(i + 1)));
    }
    const std::vector<json> asked = requestsOf(PvpTeamLayer::kLogPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0]["params"].value("u", "").empty()) << "the login keys ride along";
}

TEST_P(PvpTeamTest, TheLeadersPlaceOpensTheLeaderPickerAndEveryOtherPlaceTheMemberPicker) {
    for (const char* team : {kPvpTeamRowsSql, kPvpTeamEmptySql}) {
        SCOPED_TRACE(team);
        writeGameDatabase(std::string(kFixturePlayerSql) + team);
        showPage();
        probe_->names.clear();
        ASSERT_EQ(page_->cards().size(), 5u);
        for (const Ref<SmallCard>& card : page_->cards()) {
            tap(centreOf(card.get()));
            stepFrames(1);
        }
        EXPECT_EQ(probe_->names, (std::vector<std::string>{"selectPvpMaster", "selectPvpSlave", "selectPvpSlave",
                                                            "selectPvpSlave", "selectPvpSlave"}));
    }
    // The team without cards: leadership 0 of 45, attack 0.
    EXPECT_EQ(page_->lpLabel()->string(), "0/45");
    EXPECT_EQ(page_->apLabel()->string(), "0");
}

TEST_P(PvpTeamTest, AFailedOrRefusedLogLeavesTheTeamAndAReplyWithoutAListAnEmptyLog) {
    struct Case {
        const char* what;
        json rule;
        const char* alert;  // the alert shown, or null
        bool emptied;       // the log's content height is that of no line
    };
    const Case cases[] = {
        {"transport failure", {{"mode", "drop"}}, "网络错误，请稍后重试", false},
        {"error reply", {{"mode", "error"}, {"m", "仇人录暂不可看"}, {"c", "MSG0001"}}, "仇人录暂不可看", false},
        {"no list", {{"mode", "ok"}, {"merge", {{"list", nullptr}}}}, nullptr, true},
        {"empty list", {{"mode", "ok"}, {"merge", {{"list", json::array()}}}}, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder_.clear();
        answerWith(c.rule);
        showPage();
        expectAlert(c.alert);
        EXPECT_TRUE(page_->itemList().empty());
        EXPECT_EQ(page_->cards().size(), 5u) << "the team stays";
        EXPECT_EQ(page_->lpLabel()->string(), "21/45");
        if (c.emptied) {
            EXPECT_EQ(contentHeight(), page_->logFoot() + 28);
        }
    }
}

TEST_P(PvpTeamTest, ALogReplyForAPageThatWentIsDropped) {
    holdReplies({{"path", PvpTeamLayer::kLogPath}});
    Ref<PvpTeamLayer> page = PvpTeamLayer::layer();
    root_->addChild(page.get());
    stepFrames(1);
    page->removeFromParentAndCleanup(true);
    ZTWeak<PvpTeamLayer> gone(page.get());
    page = nullptr;
    stepFrames(1);
    EXPECT_TRUE(gone.expired());
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());
}

TEST_P(PvpTeamProfiles, Screenshot) {
    scene_->addChild(ZTLayerColor::layerWithColor(ztColor4B{40, 36, 60, 255}), -1);
    showPage();
    advance(0.5);
    expectFrameDrawn(page_->pvpNavBar()->navBG(), {96, 62, 36});
    expectFrameDrawn(nodeShowing("MainFormation"), {190, 150, 100}, 0.03f, 0.05f);
    saveShot("PvpTeamLayer");
}
