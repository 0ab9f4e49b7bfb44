// The view of both teams of a PvP fight over a stand-in result screen: both
// sides' headers and cards from a fixture fight reply, the row heights on
// both screen profiles, the touches it takes and lets through, one opening at
// a time, replies missing keys or rows, and screenshots on both profiles.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/battle/scenes/PvpViewTeam.h"
#include "game/cards/CardView.h"
#include "game/cards/SmallCard.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TouchCounter.h"

namespace {

using nlohmann::json;

// The fixture PvP fight of the test data, with the header keys the view shows.
json fixtureFight() {
    const char* data = std::getenv("ZT_TEST_DATA");
    std::ifstream in(std::filesystem::path(data ? data : ZT_SOURCE_DIR "/tests/data") / "fights" / "pvp.json");
    json fight = json::parse(in, nullptr, false);
    if (!fight.is_object()) return fight;
    fight["our_data"]["f_camp"] = "1";
    fight["our_data"]["f_pvp_strength"] = "8850";
    fight["our_data"]["f_zhenfa"] = "1";
    fight["pk_data"]["f_camp"] = "2";
    fight["pk_data"]["f_pvp_strength"] = "9120";
    fight["pk_data"]["f_zhenfa"] = "2";
    return fight;
}

class PvpViewTeamTest : public ScreenTest {
protected:
    // The content host serves the built placeholder art of the cards.
    PvpViewTeamTest() { options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"}; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The screen under the pop-up: it counts the touches that reach it.
        under_ = TouchCounter::node();
        scene_->addChild(under_.get());
        savedBigCard_ = CardPopUps::bigCard();
        CardPopUps::bigCard() = [this](const CardRecordRef& record, ZTLayer* layer, ZTObject*) {
            openedCards_.push_back(ztJsonString(ztJsonMember(*record, "f_name")));
            EXPECT_EQ(layer, pop());
        };
        fight_ = fixtureFight();
        ASSERT_TRUE(fight_.is_object());
    }
    void TearDown() override {
        pop()->close();
        CardPopUps::bigCard() = savedBigCard_;
        KWUC::sharedKWUC()->setLastFightDict(nullptr);
        under_ = nullptr;
        ScreenTest::TearDown();
    }

    static PvpViewTeam* pop() { return PvpViewTeam::sharedPvpViewTeam(); }

    void open(const json& fight) {
        KWUC::sharedKWUC()->setLastFightDict(fight);
        pop()->show(under_.get());
        stepFrames(1);
    }

    std::vector<SmallCard*> cards() { return findAll<SmallCard>(pop()); }
    std::vector<float> cardRowsAt(float x) {
        std::vector<float> rows;
        for (SmallCard* card : cards())
            if (card->position().x == x) rows.push_back(card->position().y);
        return rows;
    }

    Ref<TouchCounter> under_;
    json fight_;
    std::vector<std::string> openedCards_;
    CardPopUps::Show savedBigCard_;
};

TEST_F(PvpViewTeamTest, BothTeamsSideBySide) {
    open(fight_);
    ASSERT_TRUE(pop()->running());
    EXPECT_EQ(pop()->parent(), under_.get());
    EXPECT_EQ(pop()->zOrder(), PvpViewTeam::kZOrder);

    // The headers: camp, nick, level, strength and formation of each side.
    for (const char* text : {"云中君", "Lv:    32", "实力: 8850", "阵法: 九曲黄河阵", "截教门徒", "Lv:    35",
                             "实力: 9120", "阵法: 九曲黄河阵+1"})
        EXPECT_NE(nodeWithText(text, pop()), nullptr) << text;
    ZTSprite* ourCamp = nodeShowing("MainTribeZ", pop());
    ZTSprite* theirCamp = nodeShowing("MainTribeS", pop());
    ASSERT_TRUE(ourCamp && theirCamp);
    EXPECT_LT(ourCamp->position().x, theirCamp->position().x);

    // Five cards on the player's side, four on the opponent's, each with its
    // figures from the game database; rows 80 apart, then 69.
    const float x = helper_->winSizeW();
    const float y0 = PvpViewTeam::firstRowY();
    EXPECT_EQ(cardRowsAt(x - 128), (std::vector<float>{y0, y0 - 80, y0 - 149, y0 - 218, y0 - 287}));
    EXPECT_EQ(cardRowsAt(x + 34), (std::vector<float>{y0, y0 - 80, y0 - 149, y0 - 218}));
    for (SmallCard* card : cards()) {
        const json& record = *card->thisCardDict();
        ASSERT_FALSE(ztJsonString(ztJsonMember(record, "f_name")).empty());
        EXPECT_NE(nodeWithText("生命: " + ztJsonString(ztJsonMember(record, "f_hp")), pop()), nullptr);
        EXPECT_NE(nodeWithText("Lv " + ztJsonString(ztJsonMember(record, "f_card_level")), pop()), nullptr);
    }

    // A second opening adds nothing.
    const std::size_t children = pop()->children()->count();
    pop()->show(under_.get());
    EXPECT_EQ(pop()->children()->count(), children);
}

TEST_F(PvpViewTeamTest, TouchesStopAtThePopUpExceptItsCardsAndButton) {
    open(fight_);
    std::vector<SmallCard*> shown = cards();
    ASSERT_FALSE(shown.empty());
    const std::string name = ztJsonString(ztJsonMember(*shown.front()->thisCardDict(), "f_name"));
    tap(centreOf(shown.front()));
    EXPECT_EQ(openedCards_, std::vector<std::string>{name});
    // A tap beside everything ends at the pop-up.
    tap(CGPointMake(4, 4));
    EXPECT_EQ(under_->touches, 0);
    EXPECT_TRUE(pop()->running());

    ASSERT_TRUE(tapOn("FightEndBtnYesOff"));
    EXPECT_FALSE(pop()->running());
    EXPECT_FALSE(pop()->isVisible());
    EXPECT_EQ(pop()->parent(), nullptr);
    EXPECT_EQ(pop()->children()->count(), 0u);
    tap(CGPointMake(4, 4));
    EXPECT_EQ(under_->touches, 1);
}

TEST_F(PvpViewTeamTest, LeavingTheStageClosesIt) {
    open(fight_);
    under_->removeFromParentAndCleanup(true);
    EXPECT_FALSE(pop()->running());
    EXPECT_FALSE(pop()->isVisible());
    // Opened again on a new layer, it is built anew there.
    Ref<TouchCounter> next(TouchCounter::node());
    scene_->addChild(next.get());
    KWUC::sharedKWUC()->setLastFightDict(fight_);
    pop()->show(next.get());
    EXPECT_EQ(pop()->parent(), next.get());
    EXPECT_NE(nodeWithText("云中君", pop()), nullptr);
    pop()->close();
}

// Replies the server may send short: each opens, shows what it has, leaves
// the rest empty and closes again.
TEST_F(PvpViewTeamTest, ShortRepliesShowEmpty) {
    struct Case {
        const char* what;
        json fight;
        std::size_t ourCards;
        std::size_t theirCards;
        const char* shownText;
    };
    json noSides = fight_;
    noSides.erase("our_data");
    noSides["pk_data"] = "lost";
    json noKeys = fight_;
    noKeys["our_data"] = json::object();
    noKeys["pk_data"] = json::object({{"f_pvp", nullptr}});
    json unknownFormation = fight_;
    unknownFormation["our_data"]["f_zhenfa"] = "99999";
    unknownFormation["pk_data"]["f_zhenfa"] = json::array();
    json oddCards = fight_;
    oddCards["our_data"]["f_pvp"] = json::array({7, "card", nullptr, {{"f_system_card_id", "0"}}, json::array()});
    oddCards["pk_data"]["f_pvp"] = {{"f_system_card_id", "205"}};
    json unknownCard = fight_;
    unknownCard["our_data"]["f_pvp"][0]["f_system_card_id"] = "987654";
    json sixCards = fight_;
    sixCards["our_data"]["f_pvp"].push_back(sixCards["our_data"]["f_pvp"][0]);
    json twoCards = fight_;
    json& theirCards = twoCards["pk_data"]["f_pvp"];
    theirCards.erase(theirCards.begin() + 2, theirCards.end());
    const std::vector<Case> cases{
        {"no reply at all", nullptr, 0, 0, "阵法: "},
        {"sides missing or not objects", noSides, 0, 0, "Lv:    "},
        {"sides without keys", noKeys, 0, 0, "实力: "},
        {"formation without a row", unknownFormation, 5, 4, "阵法: "},
        {"card entries that are not cards", oddCards, 0, 0, "阵法: 九曲黄河阵"},
        {"a card missing from the database", unknownCard, 5, 4, "阵法: 九曲黄河阵"},
        {"six cards", sixCards, 5, 4, "云中君"},
        {"two cards", twoCards, 5, 2, "截教门徒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(c.fight);
        ASSERT_TRUE(pop()->running());
        EXPECT_EQ(cardRowsAt(helper_->winSizeW() - 128).size(), c.ourCards);
        EXPECT_EQ(cardRowsAt(helper_->winSizeW() + 34).size(), c.theirCards);
        EXPECT_NE(nodeWithText(c.shownText, pop()), nullptr);
        EXPECT_NE(nodeShowing("FightEndBtnYesOff", pop()), nullptr);
        pop()->close();
    }
}

TEST(PvpViewTeamJobs, EveryJobHasAnIcon) {
    const struct {
        int job;
        const char* frame;
    } cases[] = {{1, "SJob_01"}, {9, "SJob_09"}, {14, "SJob_14"}, {0, "SJob_01"}, {15, "SJob_01"}, {-3, "SJob_01"}};
    for (const auto& c : cases) EXPECT_EQ(PvpViewTeam::jobFrame(c.job), c.frame) << c.job;
}

class PvpViewTeamScreensTest : public PvpViewTeamTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(PvpViewTeamScreensTest, BothTeams) {
    // The first row stands 124 points above the window's middle (and 45 higher on the tall window).
    EXPECT_EQ(PvpViewTeam::firstRowY(), std::string(GetParam()) == "iphone5" ? 453.0f : 365.0f);
    open(fight_);
    director_->renderScene();
    saveShot("pvp-view-team");
}

INSTANTIATE_TEST_SUITE_P(Profiles, PvpViewTeamScreensTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
