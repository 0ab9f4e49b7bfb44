// The home screen on both phone screens: the team strip from the game
// database with its totals, the six buttons and the cards that ask for other
// screens, the announcement page and the news notifier as the login and the
// tutorial allow, the falling petals on the frame clock, the music and the
// page view on entry, and a screenshot of each screen.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/audio/RVAudioManager.h"
#include "engine/audio/RVLongAudioSource.h"
#include "engine/audio/RVSimpleAudio.h"
#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/gl/ZTES2Renderer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/entry/MainLayer.h"
#include "game/entry/RootLayer.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/Settings.h"
#include "platform/fs/Folders.h"
#include "platform/image/Screenshot.h"
#include "platform/kit/Analytics.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

json place(int order, int playerCard, int systemCard, int level, int master) {
    return {{"f_order", order},
            {"f_player_card_id", playerCard},
            {"f_system_card_id", systemCard},
            {"f_level", level},
            {"f_is_master", master}};
}

// The team of the fixture: the leader (card 1, level 5), two members (cards
// 2 and 4) and two empty member places; 30 leadership at most.
const json kTeam = json::array({place(1, 11, 1, 5, 1), place(2, 12, 2, 3, 0), place(3, 0, 0, 0, 0),
                                place(4, 14, 4, 12, 0), place(5, 0, 0, 0, 0)});

template <class T>
std::vector<T*> childrenOf(const ZTNode* node) {
    std::vector<T*> found;
    if (const ZTArray* children = node->children()) {
        for (ZTObject* child : *children) {
            if (T* t = dynamic_cast<T*>(child)) found.push_back(t);
        }
    }
    return found;
}

class MainLayerTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    // Home talks to no server here: its card art, notice and notifier are recorded.
    MainLayerTest() {
        options_.server = false;
        options_.rootLayer = true;
    }
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        setTeam(kTeam);
        // What the root scene loads before it shows home.
        ASSERT_TRUE(RootLayer::loadArtOf("MainLayer"));
        SqlMan::sharedSqlMan()->resetPlayer({{"f_nick", "小明"}, {"f_max_lp", 30}});

        KWUC* kwuc = KWUC::sharedKWUC();
        kwuc->setShowNotice(0);
        kwuc->setWingSaberMain(false);
        kwuc->setWingSaberMsg(false);
        kwuc->setCloseMusic(0);

        MainLayer::Hooks hooks;
        hooks.cardArt = [this](const std::string& path, const std::string& md5, int type) -> ZTNode* {
            art_.push_back({path, md5, type});
            return ZTSprite::spriteWithSpriteFrameName("s_card_loading.png");
        };
        hooks.showNotice = [this](ZTLayer* layer) { notices_.push_back(layer); };
        hooks.showNewsNotifier = [this](ZTLayer* layer, int count) -> ZTNode* {
            notifiers_.push_back({layer, count});
            ZTNode* notifier = ZTNode::node();
            layer->addChild(notifier);
            return notifier;
        };
        hooks.closeNewsNotifier = [this](ZTNode* notifier) { closed_.push_back(notifier); };
        hooks.checkTutorial = [this] { ++tutorialChecks_; };
        MainLayer::setHooks(hooks);
    }

    void TearDown() override {
        if (home_) home_->removeFromParentAndCleanup(true);
        home_.reset();
        MainLayer::setHooks({});
        KWUC* kwuc = KWUC::sharedKWUC();
        kwuc->setShowNotice(0);
        kwuc->setWingSaberMain(false);
        kwuc->setWingSaberMsg(false);
        kwuc->setWingSaberMsgNum(0);
        ScreenTest::TearDown();
    }

    static void setTeam(const json& team) { SqlMan::sharedSqlMan()->resetPveTeam(team); }

    // A new home screen as the root scene shows it: on the root layer, on stage.
    MainLayer* showHome() {
        home_ = MainLayer::layer();
        root_->addChild(home_.get());
        stepFrames(1);
        return home_.get();
    }

    // Steps frames until `seconds` have passed since the first stepTo of the case.
    void stepTo(double seconds) {
        const int target = int(std::lround(seconds * 60));
        stepFrames(target - frames_);
        frames_ = target;
    }
    int frames_ = 0;

    // No more petals on the screen: cases that do not look at them draw fewer frames' worth of them.
    static void quietPetals(MainLayer* home) {
        home->setDraw([] { return 0u; });
        home->petalLayer()->removeAllChildrenWithCleanup(true);
        home->waitingForYou(0);
    }

    bool is4Inch() const { return winHeight_ == 568; }
    // A centre-relative point as the 4-inch screen moves it (45 points away from the centre).
    CGPoint fromCentre(float x, float y) const {
        const float shift = is4Inch() && y != 0 ? (y > 0 ? 45.0f : -45.0f) : 0.0f;
        return CGPointMake(160 + x, winHeight_ / 2 + y + shift);
    }

    struct Art {
        std::string path, md5;
        int type;
    };
    struct Notifier {
        ZTLayer* layer;
        int count;
    };

    Ref<MainLayer> home_;
    std::vector<Art> art_;
    std::vector<ZTLayer*> notices_;
    std::vector<Notifier> notifiers_;
    std::vector<ZTNode*> closed_;
    int tutorialChecks_ = 0;
};

INSTANTIATE_TEST_SUITE_P(Screens, MainLayerTest, testing::Values("iphone4", "iphone5"));

TEST_P(MainLayerTest, EachButtonAsksForItsScreen) {
    struct Case {
        const char* screen;
        CGPoint at35;  // on the 3.5-inch screen
        float y4;      // y on the 4-inch screen
    };
    const Case cases[] = {
        {"HeroLayer", {45, 170}, 201},      {"UpgradeLayer", {100, 110}, 141}, {"StrengthenLayer", {160, 130}, 161},
        {"PackageLayer", {220, 160}, 191},  {"HelpMainLayer", {275, 140}, 171}, {"MessageLayer", {287, 385}, 474},
    };
    showHome();
    for (const Case& c : cases) {
        probe_->names.clear();
        tap(CGPointMake(c.at35.x, is4Inch() ? c.y4 : c.at35.y));
        EXPECT_EQ(probe_->names, std::vector<std::string>{c.screen}) << c.screen;
    }
}

TEST_P(MainLayerTest, TheStripShowsTheTeamInItsOrderWithLevelsAndTotals) {
    MainLayer* home = showHome();
    const std::vector<MainSmallCard*> cards = childrenOf<MainSmallCard>(home);
    ASSERT_EQ(cards.size(), 5u);
    const float slots[] = {-98, -32, 18, 68, 118};
    const char* const arts[] = {"card/s_1.png", "card/s_2.png", "card/s_card_add.png", "card/s_4.png",
                                "card/s_card_add.png"};
    ASSERT_EQ(art_.size(), 5u);
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->position(), fromCentre(slots[i], 86.5f)) << i;
        EXPECT_EQ(ztJsonInt(cards[i]->thisCardDict()["f_order"]), int(i) + 1) << "the card keeps its team row";
        EXPECT_EQ(art_[i].path, arts[i]) << i;
        EXPECT_EQ(art_[i].type, 2);
    }
    EXPECT_EQ(art_[0].md5.size(), 32u) << "a card's art is checked with its MD5";
    EXPECT_EQ(art_[2].md5, "") << "the empty place's art has none";

    std::vector<std::tuple<std::string, CGPoint>> labels;
    for (ZTLabelTTF* label : childrenOf<ZTLabelTTF>(home)) labels.emplace_back(label->string(), label->position());
    const std::vector<std::tuple<std::string, CGPoint>> expected = {
        {"Lv 5", fromCentre(-98, 49)},         {"Lv 3", fromCentre(-32, 49)}, {"Lv 12", fromCentre(68, 49)},
        {"18/30", fromCentre(-40, 27.8f)}, {"1054", fromCentre(82, 27.8f)},
    };
    EXPECT_EQ(labels, expected) << "levels only under cards; leadership 3 x 6 of 30; attack 350 + 284 + 420";
}

TEST_P(MainLayerTest, AnUnreadableDatabaseGivesAnEmptyStripWithZeroTotals) {
    SqlMan::sharedSqlMan()->closeMyDB(true);
    std::filesystem::resize_file(platform::cachesFolder() / Settings::shared().dbName, 100);
    MainLayer* home = showHome();
    EXPECT_TRUE(childrenOf<MainSmallCard>(home).empty());
    std::vector<std::string> labels;
    for (ZTLabelTTF* label : childrenOf<ZTLabelTTF>(home)) labels.push_back(label->string());
    EXPECT_EQ(labels, (std::vector<std::string>{"0/0", "0"})) << "never \"(null)\"";
}

TEST_P(MainLayerTest, ATappedCardOpensThePickerOfItsPlace) {
    struct Case {
        json team;
        float slot;  // x from the centre
        const char* screen;
    };
    const Case cases[] = {
        {kTeam, -98, "selectPveMaster"},
        {kTeam, -32, "selectPveSlave"},
        {kTeam, 18, "selectPveSlave"},  // an empty member place
        {json::array({place(1, 0, 0, 0, 1)}), -98, "selectPveMaster"},  // an empty leader place
    };
    for (const Case& c : cases) {
        setTeam(c.team);
        if (home_) home_->removeFromParentAndCleanup(true);
        showHome();
        probe_->names.clear();
        tap(fromCentre(c.slot, 86.5f));
        EXPECT_EQ(probe_->names, std::vector<std::string>{c.screen}) << c.slot;
    }
    // A touch that moves on the card is no tap.
    probe_->names.clear();
    began(1, fromCentre(-98, 86.5f));
    stepFrames(1);
    moved(1, fromCentre(-97, 86.5f));
    stepFrames(1);
    ended(1, fromCentre(-97, 86.5f));
    stepFrames(1);
    EXPECT_TRUE(probe_->names.empty());
}

TEST_P(MainLayerTest, TheNoticeShowsOnlyWhenTheLoginAskedAndNoTutorialRuns) {
    struct Case {
        int showNotice, needTeach;
        bool shown;
    };
    const Case cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        KWUC::sharedKWUC()->setShowNotice(c.showNotice);
        KWUC::sharedKWUC()->setNeedTeach(c.needTeach);
        notices_.clear();
        if (home_) home_->removeFromParentAndCleanup(true);
        showHome();
        EXPECT_EQ(notices_, c.shown ? std::vector<ZTLayer*>{root_.get()} : std::vector<ZTLayer*>{})
            << c.showNotice << " " << c.needTeach;
    }
}

TEST_P(MainLayerTest, EntryChecksTheTutorialAndReportsThePageUntilExit) {
    using RecordKind = platform::Analytics::Record::Kind;
    MainLayer* home = MainLayer::layer();
    EXPECT_EQ(tutorialChecks_, 0) << "not before the screen is on stage";
    home_ = home;
    root_->addChild(home);
    EXPECT_EQ(tutorialChecks_, 1);
    EXPECT_EQ(home->zOrder(), 11);
    home->removeFromParentAndCleanup(true);
    const auto& records = platform::Analytics::shared().records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, RecordKind::PageBegin);
    EXPECT_EQ(records[1].kind, RecordKind::PageEnd);
    EXPECT_EQ(records[0].name, "Notice");
    EXPECT_EQ(records[1].name, "Notice");
    EXPECT_EQ(tutorialChecks_, 1);
}

TEST_P(MainLayerTest, TheNewsNotifierComesOnceAfterOneSecondAndGoesWithTheScreen) {
    struct Case {
        bool main, msg;
        bool made;
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        KWUC::sharedKWUC()->setWingSaberMain(c.main);
        KWUC::sharedKWUC()->setWingSaberMsg(c.msg);
        KWUC::sharedKWUC()->setWingSaberMsgNum(12);
        notifiers_.clear();
        closed_.clear();
        MainLayer* home = showHome();
        quietPetals(home);
        stepSeconds(0.95);
        EXPECT_TRUE(notifiers_.empty());
        stepSeconds(0.1);
        ASSERT_EQ(notifiers_.size(), c.made ? 1u : 0u) << c.main << c.msg;
        if (c.made) {
            EXPECT_EQ(notifiers_[0].layer, root_.get());
            EXPECT_EQ(notifiers_[0].count, 12);
        }
        ZTNode* made = home->mainWingSaber();
        EXPECT_EQ(made != nullptr, c.made);
        home->removeFromParentAndCleanup(true);
        home_.reset();
        EXPECT_EQ(closed_, c.made ? std::vector<ZTNode*>{made} : std::vector<ZTNode*>{});
    }
    // A screen that goes before its second is up makes none.
    KWUC::sharedKWUC()->setWingSaberMain(true);
    KWUC::sharedKWUC()->setWingSaberMsg(false);
    notifiers_.clear();
    quietPetals(showHome());
    home_->removeFromParentAndCleanup(true);
    home_.reset();
    stepSeconds(1.5);
    EXPECT_TRUE(notifiers_.empty());
}

// Draws from a list, then 0 for ever; counts them.
struct ScriptedDraws {
    std::vector<std::uint32_t> values;
    std::size_t taken = 0;
    std::uint32_t operator()() { return taken < values.size() ? values[taken++] : (++taken, 0u); }
};

TEST_P(MainLayerTest, APetalFallsFromItsStartAlongItsFlightAndGoes) {
    MainLayer* home = showHome();
    auto draws = std::make_shared<ScriptedDraws>();
    // One petal: x 100, scale 3, mirrored horizontally only, fast flutter, D 50, E 10, F 1.5 s, stagger 0.424 s.
    draws->values = {1, 100, 3, 8, 1, 16, 50, 10, 15, 2};
    home->setDraw([draws] { return (*draws)(); });
    home->petalLayer()->removeAllChildrenWithCleanup(true);
    home->waitingForYou(0);

    ASSERT_EQ(home->petalLayer()->children()->count(), 1u);
    auto* petal = static_cast<ZTSprite*>(home->petalLayer()->children()->objectAtIndex(0));
    const float t = 0.1f + 0.424f;
    const float D = 50 * 1.62f - 33, F = 1.5f;
    const CGPoint start = fromCentre(100 * 1.72f - 131, 30);
    EXPECT_EQ(petal->position(), start);
    EXPECT_FLOAT_EQ(petal->scale(), 3 * 0.212f);
    EXPECT_TRUE(petal->isFlipX());
    EXPECT_FALSE(petal->isFlipY());

    stepTo(t - 0.05);
    EXPECT_EQ(petal->position(), start) << "it waits t first";
    EXPECT_EQ(draws->taken, 10u);
    stepTo(t + 0.07);
    EXPECT_EQ(draws->taken, 11u) << "the next batch (empty) came after t";
    stepTo(t + 0.17);
    EXPECT_EQ(draws->taken, 12u) << "an empty batch re-arms after 0.1 s";
    EXPECT_NE(petal->position(), start) << "in flight";
    EXPECT_EQ(petal->opacity(), 255);

    stepTo((F + t) / 2 - 0.05);
    EXPECT_EQ(petal->opacity(), 255);
    stepTo((F + t) / 2 + 0.06);
    EXPECT_GT(petal->opacity(), 0) << "it fades over 0.08 F from (F + t) / 2 on";
    EXPECT_LT(petal->opacity(), 255);
    stepTo(t + F + 0.05);
    EXPECT_NEAR(petal->position().x, -200, 0.01);
    EXPECT_NEAR(petal->position().y, 0.8f * D, 0.01);
    EXPECT_EQ(petal->opacity(), 0) << "the fade of 0.08 F ended long before";
    stepTo(2 * (t + F) - 0.1);
    ASSERT_EQ(home->petalLayer()->children()->count(), 1u) << "it waits F + t at its end";
    stepTo(2 * (t + F) + 0.1);
    EXPECT_EQ(home->petalLayer()->children()->count(), 0u);
}

TEST_P(MainLayerTest, APetalWithoutFlightTimeJumpsToItsEndAndGoesRightAfterItsWaits) {
    MainLayer* home = showHome();
    auto draws = std::make_shared<ScriptedDraws>();
    draws->values = {1, 0, 0, 1, 1, 1, 0, 0, 0, 0};  // F 0, D -33, stagger 0.05 s: t = 0.15 s
    home->setDraw([draws] { return (*draws)(); });
    home->petalLayer()->removeAllChildrenWithCleanup(true);
    home->waitingForYou(0);
    auto* petal = static_cast<ZTSprite*>(home->petalLayer()->children()->objectAtIndex(0));
    EXPECT_FLOAT_EQ(petal->scale(), 0.3f) << "raised to 0.3";
    stepTo(0.19);
    EXPECT_NEAR(petal->position().x, -200, 0.01);
    EXPECT_NEAR(petal->position().y, 0.8f * -33, 0.01);
    EXPECT_EQ(home->petalLayer()->children()->count(), 1u);
    stepTo(0.35);
    EXPECT_EQ(home->petalLayer()->children()->count(), 0u);
}

TEST_P(MainLayerTest, LeavingEndsThePetalTimer) {
    MainLayer* home = showHome();
    auto draws = std::make_shared<ScriptedDraws>();
    home->setDraw([draws] { return (*draws)(); });
    home->waitingForYou(0);
    home->removeFromParentAndCleanup(true);
    home_.reset();
    const std::size_t taken = draws->taken;
    stepSeconds(1);
    EXPECT_EQ(draws->taken, taken);
}

TEST_P(MainLayerTest, EntryStartsTheMainMusic) {
    showHome();
    ASSERT_NE(RVSimpleAudio::audioManager()->backgroundMusic(), nullptr);
    const std::string file = RVSimpleAudio::audioManager()->backgroundMusic()->audioSourceFilePath();
    EXPECT_EQ(std::filesystem::path(file).filename(), "01.BGM.mp3");
    EXPECT_TRUE(RVSimpleAudio::sharedEngine()->isBackgroundMusicPlaying());
}

TEST_P(MainLayerTest, Screenshot) {
    // The home screen with the fixture team as the root scene shows it, over a plain backdrop.
    MainLayer::setHooks({});
    scene_->addChild(ZTLayerColor::layerWithColor(ztColor4B{40, 36, 60, 255}), -1);
    showHome();
    stepSeconds(2.5);
    saveShot("MainLayer");
}

// ---- The petal batches, as planned from the random draws -------------------------------

TEST(MainLayerPetals, ABatchHasZeroToFiftyNinePetalsAndReArmsAfterItsLastStagger) {
    struct Case {
        std::uint32_t count;     // the first draw
        std::uint32_t stagger;   // every stagger draw
        std::size_t petals;
        float rearm;
    };
    const Case cases[] = {
        {0, 0, 0, 0.1f},                    // an empty batch
        {60, 0, 0, 0.1f},                   // 60 mod 60
        {59, 2, 59, 0.1f + 59 * 0.424f},    // about 25 s
        {3, 1, 3, 0.1f + 3 * 0.212f},
        {2, 3, 2, 0.1f + 2 * 0.05f},        // 3 mod 3
    };
    for (const Case& c : cases) {
        std::size_t n = 0;
        const MainLayer::PetalBatch batch = MainLayer::planPetals([&]() -> std::uint32_t {
            const std::size_t i = n++;
            return i == 0 ? c.count : (i % 9 == 0 ? c.stagger : 0);
        });
        EXPECT_EQ(batch.petals.size(), c.petals) << c.count;
        EXPECT_NEAR(batch.rearm, c.rearm, 1e-4) << c.count;
        EXPECT_EQ(n, 1 + 9 * c.petals) << "nine draws a petal";
        const float staggers[] = {0.05f, 0.212f, 0.424f};
        float t = 0.1f;
        for (const MainLayer::Petal& petal : batch.petals) {
            t += staggers[c.stagger % 3];
            EXPECT_NEAR(petal.wait, t, 1e-4) << "each petal waits the stagger so far";
        }
    }
}

TEST(MainLayerPetals, APetalsGeometryComesFromItsDraws) {
    struct Case {
        std::vector<std::uint32_t> draws;  // x, scale, flip x, flip y, flutter, D, E, F, stagger
        float x, scale;
        bool flipX, flipY;
        float frameDelay, d, e, f;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, -131, 0.3f, true, true, 0.04f, -33, 0, 0},
        {{184, 7, 1, 9, 3, 82, 183, 182, 0}, 184 * 1.72f - 131, 1.0f, false, false, 0.09f, 82 * 1.62f - 33,
         183 * 2.12f, 18.2f},
        {{185, 4, 16, 7, 8, 83, 184, 183, 0}, -131, 4 * 0.212f, true, false, 0.04f, -33, 0, 0},
        {{10, 2, 3, 8, 1, 20, 50, 40, 0}, 10 * 1.72f - 131, 2 * 0.212f, false, true, 0.09f, 20 * 1.62f - 33,
         50 * 2.12f, 4.0f},
    };
    for (const Case& c : cases) {
        std::size_t n = 0;
        const MainLayer::PetalBatch batch =
            MainLayer::planPetals([&]() -> std::uint32_t { return n++ == 0 ? 1 : c.draws[(n - 2) % 9]; });
        ASSERT_EQ(batch.petals.size(), 1u);
        const MainLayer::Petal& p = batch.petals[0];
        EXPECT_FLOAT_EQ(p.startX, c.x);
        EXPECT_FLOAT_EQ(p.scale, c.scale);
        EXPECT_EQ(p.flipX, c.flipX);
        EXPECT_EQ(p.flipY, c.flipY);
        EXPECT_FLOAT_EQ(p.frameDelay, c.frameDelay);
        EXPECT_FLOAT_EQ(p.flightD, c.d);
        EXPECT_FLOAT_EQ(p.flightE, c.e);
        EXPECT_NEAR(p.flightTime, c.f, 1e-5);
        const ztBezierConfig flight = p.flight();
        EXPECT_EQ(flight.endPosition, CGPointMake(-200, 0.8f * c.d));
        EXPECT_EQ(flight.controlPoint_1, CGPointMake(c.e, 0.2f * c.d));
        EXPECT_EQ(flight.controlPoint_2, CGPointMake(0.1f * c.e, 0.6f * c.d));
        EXPECT_FLOAT_EQ(p.fadeDelay(), (p.flightTime + p.wait) / 2);
        EXPECT_FLOAT_EQ(p.fadeTime(), 0.08f * p.flightTime);
    }
}

}  // namespace
