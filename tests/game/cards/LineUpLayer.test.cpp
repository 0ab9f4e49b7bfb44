// The line-up on both phone screens, against the stand-in server's team of
// the fixture player (three cards, two empty places, the assisting friend's
// card): the fixed screen and the grid, the drops that swap cards or send
// them home and their glide, the check before a stage fight and its refusal,
// the team handed to the battle (PvP without the friend), the way into the
// battle scene, the return by game mode, and every failure ending where the
// player can go on.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/FightCard.h"
#include "game/cards/LineUpLayer.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "platform/fs/Folders.h"
#include "platform/kit/Analytics.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

constexpr const char* kNetworkError = "网络错误，请稍后重试";

// The places' offsets from the centre on the 3.5-inch screen, as the grid was drawn.
constexpr CGPoint kPlaces[] = {{-80.3f, 58.5f},  {0.8f, 58.5f},  {80.8f, 58.5f},
                               {-80.5f, -39.0f}, {0.8f, -39.0f}, {80.8f, -39.0f}};

json entry(int order, int playerCard, int systemCard, int level = 1) {
    return {{"f_order", std::to_string(order)},
            {"f_player_card_id", std::to_string(playerCard)},
            {"f_system_card_id", std::to_string(systemCard)},
            {"f_level", std::to_string(level)},
            {"f_is_master", "0"},
            {"f_zhenfa", "0"}};
}

std::vector<std::string> ids(const std::vector<Ref<FightCard>>& cards) {
    std::vector<std::string> found;
    for (const Ref<FightCard>& card : cards) found.push_back(card->cardDict().value("f_player_card_id", ""));
    return found;
}

// A glide's clock starts on the frame after it is run, and the check sees it a frame late at most.
constexpr double kGlideSlack = 2.0 / 60 + 1e-6;

bool samePoint(CGPoint a, CGPoint b) { return std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f; }

class LineUpTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    LineUpTest() { options_.rootLayer = true; }
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist", LineUpLayer::kSheet}) {
            frames->addSpriteFramesWithFile(sheet);
        }
        KWUC* state = KWUC::sharedKWUC();
        state->setGameMode(0);
        state->setGameSubStage(1);
        state->setFightBG("stage_bg/n000");
        state->setTeamString("before");
        state->teamArr() = json::array({"before"});
        up_ = Helper::sharedHelper()->is4Inch() ? 20 : 0;
    }
    void TearDown() override {
        KWUC* state = KWUC::sharedKWUC();
        state->setTeamString("");
        state->teamArr() = json::array();
        state->setGameMode(0);
        state->setFightBG("");
        ScreenTest::TearDown();
    }

    // A new line-up on the stand-in root layer, with its team's reply in.
    LineUpLayer* showLineUp() {
        LineUpLayer* screen = LineUpLayer::layer();
        root_->addChild(screen);
        EXPECT_TRUE(settle());
        return screen;
    }
    // The stage background lies unpacked on the device.
    void putBackground() {
        const std::filesystem::path folder = platform::cachesFolder() / "stage_bg";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "n000_SceneSheet-hd.pvr.ztz") << "tex";
    }
    CGPoint place(int order) const {
        const CGPoint offset = kPlaces[order - 1];
        return CGPointMake(centre().x + offset.x, centre().y + offset.y + up_);
    }
    CGPoint fromCentre(ZTNode* node) const {
        return CGPointMake(node->position().x - centre().x, node->position().y - centre().y);
    }
    // Drops the card where a place point (its own or another) lies inside its drop rectangle.
    static void dropNear(LineUpLayer* screen, FightCard* card, CGPoint point) {
        card->setPosition(CGPointMake(point.x + 5, point.y + 5));
        screen->fightCardClickEnd(card);
    }
    bool alertShows(const std::string& text) const {
        return ZTAlert::sharedZTAlert()->running() && ZTAlert::sharedZTAlert()->message() == text;
    }
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (ZTObject* child : *root_->children()) {
            if (auto* tip = dynamic_cast<CloudTip*>(child)) texts.push_back(tip->text());
        }
        return texts;
    }

    float up_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Screens, LineUpTest, testing::Values("iphone4", "iphone5"));

TEST_P(LineUpTest, TheScreenAndTheTeamStandWhereTheirPlacesSay) {
    LineUpLayer* screen = showLineUp();
    const Helper* helper = Helper::sharedHelper();
    const float down = up_;

    // The fixed screen: the 4-inch screen raises the grid and its frame and lowers the start button by 20.
    const float fix = helper->winSizeHFix();
    EXPECT_TRUE(samePoint(fromCentre(nodeShowing("BG2")), CGPointMake(0, 7 - fix)));
    EXPECT_EQ(nodeShowing("BG2")->position().y, up_ ? 284 - 38 : 240 + 6);
    EXPECT_TRUE(samePoint(nodeShowing("CommonNavBG")->position(), helper->cp(0, 134)));
    EXPECT_TRUE(samePoint(nodeShowing("PveLineUpTitle")->position(), helper->cp(0, 134)));
    EXPECT_TRUE(samePoint(centreOf(nodeShowing("CommonReturnButtonOff")), helper->cp(-105, 141)));
    EXPECT_TRUE(samePoint(fromCentre(nodeShowing("PveLineUpFrame")), CGPointMake(0, 3 + up_)));
    EXPECT_TRUE(samePoint(fromCentre(nodeShowing("PveLineUpMemoMask")), CGPointMake(0, -126)));
    const CGPoint start = centreOf(nodeShowing("PveLineUpStartButtonOff"));
    EXPECT_TRUE(samePoint(CGPointMake(start.x - centre().x, start.y - centre().y), CGPointMake(0, -168 - down)));

    // The team call: the login keys only, no wait overlay.
    const std::vector<json> sent = requestsOf("pve/getteam");
    ASSERT_EQ(sent.size(), 1u);
    json keys = json::array();
    for (const auto& [key, value] : sent[0]["params"].items()) keys.push_back(key);
    EXPECT_EQ(keys, json({"k", "s", "t", "u"}));
    EXPECT_TRUE(requestsOf("pvp/getteam").empty());
    EXPECT_FALSE(Loading::sharedLoading()->running());

    // The grid: every place, empty ones hidden, levels under the cards, the leader's formation.
    const std::vector<Ref<FightCard>>& cards = screen->lineUpCardList();
    ASSERT_EQ(cards.size(), 6u);
    ASSERT_EQ(screen->cardLabelList().size(), 6u);
    const char* levels[] = {"lv 5", "lv 4", "lv 4", " ", " ", "lv 12"};
    const bool shown[] = {true, true, true, false, false, true};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        FightCard* card = cards[i].get();
        EXPECT_EQ(card->order(), i + 1);
        EXPECT_TRUE(samePoint(card->position(), place(i + 1)));
        EXPECT_TRUE(samePoint(card->fightPoint(), place(i + 1)));
        EXPECT_FLOAT_EQ(card->scale(), 0.63f);
        EXPECT_EQ(card->isVisible(), shown[i]);
        EXPECT_EQ(card->parent(), screen);
        ZTLabelTTF* label = screen->cardLabelList()[i].get();
        EXPECT_EQ(label->string(), levels[i]);
        EXPECT_FLOAT_EQ(label->fontSize(), i == 3 || i == 4 ? 12 : 10);
        EXPECT_TRUE(samePoint(label->position(), CGPointMake(place(i + 1).x, place(i + 1).y - 52)));
    }
    EXPECT_EQ(ids(cards), (std::vector<std::string>{"10000501", "10000502", "10000503", "0", "0", "1"}));
    ZTLabelTTF* formation = nodeWithText("我军阵法：一字长蛇阵");
    ASSERT_NE(formation, nullptr);
    EXPECT_TRUE(samePoint(fromCentre(formation), CGPointMake(0, -126)));
    EXPECT_EQ(screenServices_.callsOf("checkTutorial").size(), 1u);

    waitFor([] { return FileMan::artCache().downloadsRunning() == 0; });
    stepFrames(2);
    saveShot("LineUpLayer");
}

TEST_P(LineUpTest, AFormationShowsOnlyForALeaderThatCarriesOne) {
    json leader = entry(1, 501, 1, 0);
    leader["f_is_master"] = "1";  // a leader without a formation
    json member = entry(2, 502, 2, 3);
    member["f_zhenfa"] = "4";  // a formation on a card that does not lead
    ASSERT_TRUE(server().control({{"path", "pve/getteam"}, {"mode", "ok"}, {"merge", {{"list", {leader, member}}}}}));
    LineUpLayer* screen = showLineUp();
    ASSERT_EQ(screen->cardLabelList().size(), 2u);
    EXPECT_EQ(findAll<ZTLabelTTF>(screen).size(), 2u) << "the level labels alone";
    EXPECT_EQ(screen->cardLabelList()[0]->string(), " ") << "level 0 is blank";
    EXPECT_EQ(screen->cardLabelList()[1]->string(), "lv 3");
}

TEST_P(LineUpTest, ADropSwapsWithTheFirstPlaceInsideItsRectangleOrGoesHome) {
    struct Case {
        const char* name;
        std::vector<json> team;          // empty: a team laid out like the server's
        int dropped;                     // index of the dropped card
        int onto;                        // the place whose point it is dropped near
        std::vector<std::string> after;  // ids in list order afterwards
        int partner;                     // index (before) of the card it swapped with; -1: none
    };
    const std::vector<Case> cases = {
        {"onto another card", {}, 0, 2, {"502", "501", "503", "0", "0", "1"}, 1},
        {"onto a hidden empty place", {}, 2, 4, {"501", "502", "0", "503", "0", "1"}, 3},
        {"onto the friend's card across the grid", {}, 0, 6, {"1", "502", "503", "0", "0", "501"}, 5},
        {"near its own place", {}, 1, 2, {"501", "502", "503", "0", "0", "1"}, -1},
        // Two cards of one place: the one earlier in the list is the partner.
        {"onto a place held twice",
         {entry(1, 501, 1), entry(2, 502, 2), entry(2, 503, 3)},
         0,
         2,
         {"502", "501", "503"},
         1},
        // Its own place is under it: home, though another card's point is there too.
        {"near its own place held twice", {entry(1, 501, 1), entry(1, 502, 2)}, 1, 1, {"501", "502"}, -1},
    };
    const std::vector<json> served = {entry(1, 501, 1, 5), entry(2, 502, 2, 4), entry(3, 503, 3, 4),
                                      entry(4, 0, 0, 0),   entry(5, 0, 0, 0),   entry(6, 1, 201, 30)};
    LineUpLayer* screen = showLineUp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen->layOutTeam({{"list", c.team.empty() ? served : c.team}});
        const std::vector<Ref<FightCard>> before = screen->lineUpCardList();
        const std::vector<Ref<ZTLabelTTF>> labels = screen->cardLabelList();
        FightCard* card = before[c.dropped].get();
        const CGPoint home = card->fightPoint();
        const int order = card->order();
        FightCard* partner = c.partner < 0 ? nullptr : before[c.partner].get();
        const CGPoint partnerHome = partner ? partner->fightPoint() : CGPointZero;
        const CGPoint partnerAt = partner ? partner->position() : CGPointZero;

        dropNear(screen, card, place(c.onto));
        EXPECT_EQ(ids(screen->lineUpCardList()), c.after);

        if (c.partner < 0) {
            EXPECT_EQ(card->order(), order);
            EXPECT_TRUE(samePoint(card->fightPoint(), home));
            // It glides home at 600 points a second.
            const float distance = std::hypot(5.0f, 5.0f);
            const double took = secondsUntil([&] { return samePoint(card->position(), home); }, 1);
            EXPECT_NEAR(took, distance / 600, kGlideSlack);
        } else {
            EXPECT_EQ(card->order(), c.onto);
            EXPECT_EQ(partner->order(), order);
            EXPECT_EQ(card->cardDict()["f_order"], std::to_string(card->order()));
            EXPECT_EQ(partner->cardDict()["f_order"], std::to_string(order));
            // The dropped card takes the partner's place at once; the partner glides to the vacated one.
            EXPECT_TRUE(samePoint(card->position(), partnerAt));
            EXPECT_TRUE(samePoint(card->fightPoint(), partnerHome));
            EXPECT_TRUE(samePoint(partner->fightPoint(), home));
            // Each label follows its card to its new index and place.
            EXPECT_EQ(screen->cardLabelList()[c.partner].get(), labels[c.dropped].get());
            EXPECT_EQ(screen->cardLabelList()[c.dropped].get(), labels[c.partner].get());
            EXPECT_TRUE(samePoint(labels[c.dropped]->position(), CGPointMake(partnerHome.x, partnerHome.y - 52)));
            EXPECT_TRUE(samePoint(labels[c.partner]->position(), CGPointMake(home.x, home.y - 52)));
            // One glide is timed; the others only start.
            if (c.dropped == 0 && c.onto == 2) {
                const float distance = std::hypot(home.x - partnerAt.x, home.y - partnerAt.y);
                const double took = secondsUntil([&] { return samePoint(partner->position(), home); }, 1);
                EXPECT_NEAR(took, distance / 600, kGlideSlack);
            } else {
                EXPECT_EQ(partner->numberOfRunningActions(), 1u);
            }
        }
    }
}

TEST_P(LineUpTest, ACardDraggedByTouchFollowsTheFingerAndATapLeavesItHome) {
    LineUpLayer* screen = showLineUp();
    FightCard* third = screen->lineUpCardList()[2].get();
    FightCard* hidden = screen->lineUpCardList()[3].get();

    // A tap: nothing moves.
    tap(place(3));
    EXPECT_TRUE(samePoint(third->position(), place(3)));
    EXPECT_EQ(third->order(), 3);

    // A drag from the card's centre to the empty fourth place.
    began(1, place(3));
    stepFrames(1);
    moved(1, place(4));
    stepFrames(1);
    EXPECT_TRUE(samePoint(third->position(), place(4))) << "the card follows the finger";
    ended(1, place(4));
    stepFrames(1);
    EXPECT_EQ(third->order(), 4);
    EXPECT_EQ(hidden->order(), 3);
    EXPECT_FALSE(hidden->isVisible());
    advance(0.5);
    EXPECT_TRUE(samePoint(hidden->position(), place(3)));
    EXPECT_TRUE(samePoint(third->position(), place(4)));
}

TEST_P(LineUpTest, AStageFightIsCheckedThenHandsTheTeamToTheBattle) {
    putBackground();
    KWUC* state = KWUC::sharedKWUC();
    // The first hard stage, which the server's stage list still lets the player fight.
    state->setGameMode(1);
    state->setGameSubStage(1);
    LineUpLayer* screen = showLineUp();
    // The friend's card moves to the front: the team goes in place order.
    dropNear(screen, screen->lineUpCardList()[5].get(), place(1));

    tapOn("PveLineUpStartButtonOff");
    EXPECT_FALSE(screen->fightMenuItem()->isEnabled());
    ASSERT_TRUE(settle());

    const std::vector<json> checks = requestsOf("BeforeFight/checkpve");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0]["params"]["sl_id"], "1");
    EXPECT_EQ(checks[0]["params"]["type"], "1");
    EXPECT_TRUE(checks[0]["params"].contains("u"));

    EXPECT_TRUE(screen->isFight());
    EXPECT_EQ(state->teamString(), "1,10000502,10000503,0,0,10000501,");
    ASSERT_EQ(state->teamArr().size(), 6u);
    EXPECT_EQ(state->teamArr()[0]["f_system_card_id"], "201");
    EXPECT_EQ(state->teamArr()[0]["f_order"], "1");
    EXPECT_EQ(state->teamArr()[5]["f_player_card_id"], "10000501");
    EXPECT_EQ(screenServices_.callsOf("releaseOtherArt"), std::vector<std::string>{"releaseOtherArt fight"});
    EXPECT_EQ(screenServices_.callsOf("closeBars").size(), 1u);
    EXPECT_EQ(screenServices_.callsOf("battleScene"), std::vector<std::string>{"battleScene multi"});
    stepFrames(1);
    EXPECT_EQ(screen->isRunning(), false) << "the battle scene replaced the line-up's";

    // Once under way, the hand-over does not start again.
    screen->goToFight();
    EXPECT_EQ(screenServices_.callsOf("releaseOtherArt"), std::vector<std::string>{"releaseOtherArt fight"});
    EXPECT_EQ(screenServices_.callsOf("battleScene").size(), 1u);
}

TEST_P(LineUpTest, OnlyHardActivityAndTowerStagesGoToTheThreeStageBattle) {
    LineUpLayer* screen = showLineUp();
    const std::pair<int, const char*> cases[] = {{0, "battleScene single"},
                                                 {1, "battleScene multi"},
                                                 {2, "battleScene multi"},
                                                 {3, "battleScene multi"},
                                                 {4, "battleScene single"}};
    for (const auto& [mode, scene] : cases) {
        KWUC::sharedKWUC()->setGameMode(mode);
        screenServices_.clear();
        screen->enterStage(nullptr);
        EXPECT_EQ(screenServices_.calls(), (std::vector<std::string>{"closeBars", scene})) << mode;
    }
}

TEST_P(LineUpTest, PvpStartsWithoutACheckKeepsReplyOrderForEqualPlacesAndLeavesTheFriendOut) {
    putBackground();
    KWUC::sharedKWUC()->setGameMode(4);
    LineUpLayer* screen = showLineUp();
    EXPECT_EQ(requestsOf("pvp/getteam").size(), 1u);
    EXPECT_TRUE(requestsOf("pve/getteam").empty());
    // Out of place order, the friend among them, two cards outside the grid.
    screen->layOutTeam(
        {{"list",
          {entry(3, 503, 3), entry(9, 602, 2), entry(1, 501, 1), entry(2, 1, 201), entry(9, 601, 3), entry(0, 0, 0)}}});
    // Cards outside the grid stand at the origin with a zero place point.
    for (int i : {1, 4, 5}) {
        EXPECT_TRUE(samePoint(screen->lineUpCardList()[i]->position(), CGPointZero)) << i;
        EXPECT_TRUE(samePoint(screen->lineUpCardList()[i]->fightPoint(), CGPointZero)) << i;
    }

    screen->startFight(nullptr);
    EXPECT_TRUE(screen->fightMenuItem()->isEnabled()) << "no check, so no disabled button";
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf("BeforeFight/checkpve").empty());
    EXPECT_EQ(KWUC::sharedKWUC()->teamString(), "0,501,503,602,601,");
    EXPECT_EQ(KWUC::sharedKWUC()->teamArr().size(), 5u);
    EXPECT_EQ(screenServices_.callsOf("battleScene"), std::vector<std::string>{"battleScene single"});
}

TEST_P(LineUpTest, ASwapWithACardOutsideTheGridKeepsEveryCardInTheTeam) {
    putBackground();
    KWUC::sharedKWUC()->setGameMode(4);
    LineUpLayer* screen = showLineUp();
    // Places out of order, and a card of place 0 at the origin.
    screen->layOutTeam({{"list", {entry(2, 502, 2), entry(1, 501, 1), entry(0, 600, 3)}}});
    FightCard* outside = screen->lineUpCardList()[2].get();
    dropNear(screen, outside, place(1));
    EXPECT_EQ(outside->order(), 1);
    EXPECT_EQ(ids(screen->lineUpCardList()), (std::vector<std::string>{"502", "600", "501"}));
    EXPECT_EQ(screen->cardLabelList().size(), 3u);
    screen->startFight(nullptr);
    EXPECT_EQ(KWUC::sharedKWUC()->teamString(), "501,600,502,");
}

TEST_P(LineUpTest, EveryFailureEndsWhereThePlayerCanGoOn) {
    struct Case {
        const char* name;
        json rule;
        bool start;         // the start button is tapped
        std::size_t cards;  // on the grid afterwards
        std::string alert;  // "" none
        std::string toast;  // "" none
        bool enabled;       // the start button afterwards
    };
    const std::vector<Case> cases = {
        {"the team's connection drops", {{"path", "pve/getteam"}, {"mode", "drop"}}, false, 0, kNetworkError, "", true},
        {"the check's connection drops",
         {{"path", "BeforeFight/checkpve"}, {"mode", "drop"}},
         true,
         6,
         kNetworkError,
         "",
         true},
        // A reply the game's reader turns down shows its text and changes nothing.
        {"the check is rejected",
         {{"path", "BeforeFight/checkpve"}, {"mode", "error"}, {"m", "关卡尚未开启"}},
         true,
         6,
         "关卡尚未开启",
         "",
         false},
        {"the check refuses the fight",
         {{"path", "BeforeFight/checkpve"}, {"mode", "ok"}, {"merge", {{"f_ret", "0"}, {"msg", "今日挑战次数已满"}}}},
         true,
         6,
         "",
         "今日挑战次数已满",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().reset();
        ASSERT_TRUE(server().control(c.rule));
        LineUpLayer* screen = showLineUp();
        if (c.start) {
            screen->startFight(nullptr);
            EXPECT_TRUE(Loading::sharedLoading()->running()) << "the check waits under the overlay";
            EXPECT_FALSE(screen->fightMenuItem()->isEnabled());
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(screen->lineUpCardList().size(), c.cards);
        EXPECT_EQ(ZTAlert::sharedZTAlert()->running(), !c.alert.empty());
        if (!c.alert.empty()) {
            EXPECT_TRUE(alertShows(c.alert));
        }
        EXPECT_EQ(toasts(), c.toast.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.toast});
        EXPECT_EQ(screen->fightMenuItem()->isEnabled(), c.enabled);
        EXPECT_FALSE(screen->isFight());
        EXPECT_EQ(KWUC::sharedKWUC()->teamString(), "before");
        EXPECT_TRUE(screenServices_.callsOf("releaseOtherArt").empty());
        ZTAlert::sharedZTAlert()->close();
        for (CloudTip* tip : findAll<CloudTip>(root_.get())) tip->close();
        screen->removeFromParentAndCleanup(true);
    }
}

TEST_P(LineUpTest, ABackgroundThatCannotBeMadeReadyLetsThePlayerStartAgain) {
    KWUC* state = KWUC::sharedKWUC();
    state->setGameMode(4);
    state->setFightBG("stage_bg/../../secrets");
    LineUpLayer* screen = showLineUp();
    screen->startFight(nullptr);
    settle();
    EXPECT_TRUE(alertShows(kNetworkError));
    advance(0.7);
    EXPECT_FALSE(Loading::sharedLoading()->running());
    EXPECT_FALSE(screen->isFight());
    EXPECT_TRUE(screen->fightMenuItem()->isEnabled());
    EXPECT_TRUE(screenServices_.callsOf("battleScene").empty());
    ZTAlert::sharedZTAlert()->close();

    putBackground();
    state->setFightBG("stage_bg/n000");
    screen->startFight(nullptr);
    EXPECT_EQ(screenServices_.callsOf("battleScene"), std::vector<std::string>{"battleScene single"});
}

TEST_P(LineUpTest, TheReturnGoesBackToTheListThatLedHere) {
    const std::pair<int, const char*> cases[] = {
        {0, "AssistingFriendLayer"}, {2, "AssistingFriendLayer"}, {4, "PvpListLayer"}};
    for (const auto& [mode, name] : cases) {
        KWUC::sharedKWUC()->setGameMode(mode);
        LineUpLayer* screen = showLineUp();
        probe_->names.clear();
        tapOn("CommonReturnButtonOff");
        EXPECT_EQ(probe_->names, std::vector<std::string>{name}) << mode;
        // The root scene takes the screen off the stage for good, and it goes.
        Ref<LineUpLayer> held(screen);
        screen->takeOffStage();
        EXPECT_NO_THROW(held = nullptr) << mode;
    }
    int pages = 0;
    for (const platform::Analytics::Record& record : platform::Analytics::shared().records()) {
        if (record.name == LineUpLayer::kPageName) ++pages;
    }
    EXPECT_EQ(pages, 6) << "a begin and an end for each screen";
}

}  // namespace
