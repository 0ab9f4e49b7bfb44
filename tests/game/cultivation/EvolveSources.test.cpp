// The evolution screen's sources list (the shared tip dialog), opened by a
// tap on the suit's materials with the rows the screen makes of them: each
// row an item view with its plate, the material's name and where it drops,
// and a "获取" that makes the stage the next fight's and opens the
// assisting-friend picker, for a stage the stand-in server has; a material
// that drops on no stage has no "获取". The close button and a touch outside
// close the list. Every stage the game database names for an item is one
// the server lists, with the background and title the trial screens use.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/cards/MiniCard.h"
#include "game/cultivation/EvolveLayer.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/Helper.h"
#include "game/shell/Tip.h"
#include "tests/game/cultivation/UpgradeScreenTest.h"

namespace {

class EvolveSourcesTest : public UpgradeScreenTest {
protected:
    EvolveSourcesTest() {
        beforeEachFrame_ = [this] { settle(); };
    }
    void TearDown() override {
        tip()->close();
        tip()->removeFromParentAndCleanup(false);
        UpgradeScreenTest::TearDown();
    }

    static Tip* tip() { return Tip::sharedTip(); }

    // The evolution screen of the card with its materials, and the sources
    // list opened by a tap on them.
    EvolveLayer* openSources(const char* playerCardId, int systemCardId, int level) {
        KWUC::sharedKWUC()->setCacheEvolveDict(cardRecord(playerCardId, systemCardId, level, 0));
        EvolveLayer* screen = open(EvolveLayer::layer());
        EXPECT_EQ(screen->evolType(), EvolveLayer::kSuit);
        if (screen->itemList().empty()) {
            ADD_FAILURE() << "no materials";
            return screen;
        }
        tap(centreOf(screen->itemList()[0].get()));
        advance(0.5);
        EXPECT_TRUE(tip()->running());
        return screen;
    }
    // The "获取" buttons of the list by the material's id.
    std::vector<AniButton*> getButtons() const {
        std::vector<AniButton*> found;
        for (AniButton* b : findAll<AniButton>(tip())) {
            if (!b->selectTag().empty()) found.push_back(b);
        }
        return found;
    }
    AniButton* getButton(const std::string& itemId) const {
        for (AniButton* b : getButtons()) {
            if (b->selectTag() == itemId) return b;
        }
        return nullptr;
    }
    // The payload of a call to the stand-in server (null when it failed).
    nlohmann::json ask(const std::string& path, const nlohmann::json& params) {
        nlohmann::json reply;
        EXPECT_TRUE(
            GameCall::send(root_.get(), path, params, [&reply](const nlohmann::json& payload) { reply = payload; }));
        EXPECT_TRUE(settle());
        return reply;
    }
};

}  // namespace

TEST_F(EvolveSourcesTest, EachMaterialIsAnItemViewAndGetLeadsToTheStageItNames) {
    openSources("10000501", 1, 5);
    EXPECT_EQ(tip()->parent(), root_.get());
    EXPECT_EQ(tip()->position(), Helper::sharedHelper()->cp(0, 0)) << "at the screen centre";
    EXPECT_NE(nodeShowing("TipTitleEvolveItems"), nullptr);
    const std::vector<Tip::EvolveRow>& rows = tip()->itemList();
    ASSERT_EQ(rows.size(), 3u);
    const char* ids[] = {"5", "6", "7"};
    const float ys[] = {60, 23, -14};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(ztJsonString(ztJsonMember(rows[i].record, "f_id")), ids[i]);
        auto* view = dynamic_cast<MiniCard*>(rows[i].view.get());
        ASSERT_NE(view, nullptr) << "an item card view";
        EXPECT_EQ(view->parent(), tip()->infoLayer());
        EXPECT_EQ(view->position(), CGPointMake(-100, ys[i]));
        EXPECT_FLOAT_EQ(view->scale(), Tip::kRowViewScale);
        EXPECT_TRUE(shows(view->cardBg(), "ItemBG2"));
        EXPECT_TRUE(shows(view->cardFrame(), "ItemFrame2"));
        ASSERT_NE(view->bgMaskSprite(), nullptr) << "the plate behind it";
        EXPECT_TRUE(shows(view->bgMaskSprite(), "ICardBGMask"));
        EXPECT_FLOAT_EQ(view->bgMaskSprite()->scale(), 1.8f);
        EXPECT_EQ(view->bgMaskSprite()->zOrder(), 0);
        ASSERT_NE(view->thisCardDict(), nullptr);
        EXPECT_EQ(*view->thisCardDict(), rows[i].record);
    }
    for (const char* text : {"九叶灵芝", "紫菱草", "玉髓花", "金鸡岭·一", "每日签到赠送"}) {
        EXPECT_NE(nodeWithText(text, tip()), nullptr) << text;
    }
    // The material given elsewhere has no stage to go to: no "获取".
    std::vector<std::string> tags;
    for (AniButton* b : getButtons()) tags.push_back(b->selectTag());
    EXPECT_EQ(tags, (std::vector<std::string>{"5", "6"}));

    ASSERT_NE(getButton("5"), nullptr);
    tap(centreOf(getButton("5")->normalSprite()));
    stepFrames(1);
    const KWUC* state = KWUC::sharedKWUC();
    const nlohmann::json title = SqlMan::sharedSqlMan()->myDBGetRowBySQL("SELECT * FROM t_stage WHERE f_id = 2");
    EXPECT_EQ(int(state->gameMode()), 0);
    EXPECT_EQ(state->gameStage(), 2);
    EXPECT_EQ(state->gameSubStage(), 5);
    EXPECT_EQ(state->fightBG(), "stage_bg/n005");
    EXPECT_EQ(state->gameStageTitle(), "stage/t_2.png");
    EXPECT_EQ(state->gameStageTitle(), title.value("f_title_img", "-"));
    EXPECT_EQ(state->gameStageTitleMD5(), title.value("f_title_md5", "-"));
    EXPECT_EQ(probe_->names, (std::vector<std::string>{"AssistingFriendLayer"}));
    EXPECT_FALSE(tip()->running());

    // The server fights that stage (the line-up's check of it).
    const nlohmann::json check = ask("BeforeFight/checkpve", {{"sl_id", "5"}, {"type", "0"}});
    EXPECT_EQ(ztJsonString(ztJsonMember(check, "f_ret")), "1") << check.dump();
}

TEST_F(EvolveSourcesTest, FourMaterialsStandInFourRowsAndTheListClosesWithoutSwitching) {
    EvolveLayer* screen = openSources("10000502", 2, 4);
    std::vector<float> buttons;
    for (AniButton* b : getButtons()) buttons.push_back(b->position().y);
    EXPECT_EQ(buttons, (std::vector<float>{54, 17, -20, -57})) << "rows at 60, 23, -14, -51, each button 6 lower";
    ASSERT_EQ(tip()->itemList().size(), 4u);
    EXPECT_EQ(tip()->itemList()[3].view->position(), CGPointMake(-100, -51));

    ASSERT_TRUE(tapOn("TipClose"));
    stepFrames(1);
    EXPECT_FALSE(tip()->running());
    tap(centreOf(screen->itemList()[0].get()));
    advance(0.5);
    ASSERT_TRUE(tip()->running());
    tap(CGPointMake(4, 4));
    stepFrames(1);
    EXPECT_FALSE(tip()->running());
    EXPECT_TRUE(probe_->names.empty());
}

// The game database's items and the stand-in server's stages agree: each
// stage an item names is listed by the server in its mode and group, with the
// item's background, and the item's title is its group's.
TEST_F(EvolveSourcesTest, EveryStageAnItemNamesIsOneTheServerLists) {
    SqlMan* sql = SqlMan::sharedSqlMan();
    const nlohmann::json items = sql->myDBGetMoreRowsBySQL("SELECT * FROM t_items ORDER BY f_id");
    ASSERT_FALSE(items.empty());
    int staged = 0;
    for (const nlohmann::json& item : items) {
        const std::string id = item.value("f_id", "");
        SCOPED_TRACE("item " + id);
        if (!Tip::namesStage(item)) {
            EXPECT_EQ(item.value("f_stage_list_id", ""), "0");
            continue;
        }
        ++staged;
        EXPECT_NE(item.value("f_source", ""), "");
        const std::string mode = item.value("f_stage_type", "");
        const std::string group = item.value("f_stage_id", "");
        const char* table = mode == "0" ? "t_stage" : mode == "1" ? "t_hard_stage" : "t_activity_stage";
        ASSERT_TRUE(mode == "0" || mode == "1" || mode == "2") << mode;
        const nlohmann::json stageGroup =
            sql->myDBGetRowBySQL(std::string("SELECT * FROM ") + table + " WHERE f_id = " + group);
        EXPECT_EQ(stageGroup.value("f_title_img", "-"), item.value("f_stage_title_img", ""));
        EXPECT_EQ(stageGroup.value("f_title_md5", "-"), item.value("f_stage_title_md5", ""));

        const nlohmann::json list =
            ask(mode == "2" ? "act/sublist" : "pve/sublist", {{"type", mode}, {"stage", group}});
        const nlohmann::json* stage = nullptr;
        for (const nlohmann::json& entry : ztJsonMember(list, "list")) {
            if (ztJsonString(ztJsonMember(entry, "f_id")) == item.value("f_stage_list_id", "")) stage = &entry;
        }
        ASSERT_NE(stage, nullptr) << "the server lists the stage";
        EXPECT_EQ(ztJsonString(ztJsonMember(*stage, "f_bg")), item.value("f_stage_bg", ""));
    }
    EXPECT_GE(staged, 12);
}

class EvolveSourcesShotTest : public EvolveSourcesTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(EvolveSourcesShotTest, TheListAsAPlayerSeesIt) {
    openSources("10000501", 1, 5);
    saveShot("evolve_sources");
    expectFrameDrawn(tip()->tipBG(), {236, 214, 170}, 0.03f, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Profiles, EvolveSourcesShotTest, ::testing::Values("iphone4", "iphone5"));
