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
#include <functional>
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
#include "game/cards/SmallCard.h"
#include "game/entry/AppStart.h"
#include "game/entry/MainLayer.h"
#include "game/foundation/download/FileMan.h"
#include "game/entry/RootLayer.h"
#include "game/shell/ScreenServices.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/ui/LocalDataFault.h"
#include "game/foundation/ui/Overlays.h"
#include "platform/fs/Folders.h"
#include "platform/image/Screenshot.h"
#include "platform/kit/Analytics.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/support/FullDisk.h"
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

// The screen services of the case: each one set runs its block, the others
// are recorded.
class HomeServices : public RecordingScreenServices {
public:
    std::function<void(ZTLayer* layer)> notice;
    std::function<ZTNode*(ZTLayer* layer, int count)> notifier;
    std::function<void(ZTNode* notifier)> closeNotifier;
    std::function<void()> tutorial;

    void showNotice(ZTLayer* layer) override { notice ? notice(layer) : RecordingScreenServices::showNotice(layer); }
    ZTNode* showNewsNotifier(ZTLayer* layer, int count) override {
        return notifier ? notifier(layer, count) : RecordingScreenServices::showNewsNotifier(layer, count);
    }
    void closeNewsNotifier(ZTNode* node) override {
        closeNotifier ? closeNotifier(node) : RecordingScreenServices::closeNewsNotifier(node);
    }
    void checkTutorial() override { tutorial ? tutorial() : RecordingScreenServices::checkTutorial(); }
};

class MainLayerTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    // Home's notice and notifier are recorded; its cards fetch their art from the stand-in server.
    MainLayerTest() { options_.rootLayer = true; }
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

        services_.notice = [this](ZTLayer* layer) { notices_.push_back(layer); };
        services_.notifier = [this](ZTLayer* layer, int count) -> ZTNode* {
            notifiers_.push_back({layer, count});
            ZTNode* notifier = ZTNode::node();
            layer->addChild(notifier);
            return notifier;
        };
        services_.closeNotifier = [this](ZTNode* notifier) { closed_.push_back(notifier); };
        services_.tutorial = [this] { ++tutorialChecks_; };
    }

    void TearDown() override {
        if (home_) home_->removeFromParentAndCleanup(true);
        home_.reset();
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

    struct Notifier {
        ZTLayer* layer;
        int count;
    };

    Ref<MainLayer> home_;
    HomeServices services_;
    ScopedScreenServices installed_{&services_};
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
    const std::vector<SmallCard*> cards = childrenOf<SmallCard>(home);
    ASSERT_EQ(cards.size(), 5u);
    const float slots[] = {-98, -32, 18, 68, 118};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->position(), fromCentre(slots[i], 86.5f)) << i;
        ASSERT_NE(cards[i]->thisCardDict(), nullptr);
        EXPECT_EQ(ztJsonInt((*cards[i]->thisCardDict())["f_order"]), int(i) + 1) << "the card keeps its team row";
        auto* art = dynamic_cast<FileMan*>(cards[i]->cardSprite());
        ASSERT_NE(art, nullptr) << i;
        EXPECT_EQ(art->type(), 2) << "small card art";
        EXPECT_EQ(cards[i]->touchPriority(), SmallCard::kPriority);
    }
    // The cards' art (the empty places' add-card art once) is fetched from the content host.
    ASSERT_TRUE(waitFor([] { return FileMan::artCache().downloadsRunning() == 0; }));
    std::vector<std::string> fetched;
    for (const char* art : {"card/s_1-hd.png", "card/s_2-hd.png", "card/s_card_add-hd.png", "card/s_4-hd.png"}) {
        if (!requestsOf(art).empty()) fetched.push_back(art);
    }
    EXPECT_EQ(fetched.size(), 4u) << ::testing::PrintToString(fetched);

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
    EXPECT_TRUE(childrenOf<SmallCard>(home).empty());
    std::vector<std::string> labels;
    for (ZTLabelTTF* label : childrenOf<ZTLabelTTF>(home)) labels.push_back(label->string());
    EXPECT_EQ(labels, (std::vector<std::string>{"0/0", "0"})) << "never \"(null)\"";
}

// A game database damaged in play (four bytes zeroed in the cards' page): the
// strip's cards read blank, and the player is told once, on the screen, with
// the alert that the launch wires to the game database.
TEST_P(MainLayerTest, AGameDatabaseDamagedInPlayIsToldOnceOnTheScreen) {
    SqlMan* sql = SqlMan::sharedSqlMan();
    sql->closeMyDB(true);
    ASSERT_GT(dbtest::zeroInTablePage(platform::cachesFolder() / Settings::shared().dbName, Settings::shared().desKey,
                                      "t_card", 500, 4),
              1);
    localdata::forgetFaultTold();
    watchGameDatabaseDamage();
    struct Unwatch {
        ~Unwatch() {
            SqlMan::sharedSqlMan()->setDamageListener({});
            localdata::forgetFaultTold();
        }
    } unwatch;

    showHome();
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    ASSERT_TRUE(alert->running());
    EXPECT_EQ(alert->message(), localdata::kFaultText);
    EXPECT_TRUE(std::filesystem::exists(sql->damageMarkPath())) << "the next start fetches the file again";
    alert->close();

    // Home again: the same blank cards, no second alert.
    home_->removeFromParentAndCleanup(true);
    showHome();
    stepFrames(1);
    EXPECT_FALSE(alert->running());
}

// A team change stored on a full disk (the team picker's reply) and the
// tutorial's lesson: nothing of either is stored, home shows the team stored
// before, and the player is told once, with the alert that the launch wires
// to both databases. Once there is room, the next team is stored.
TEST_P(MainLayerTest, WritesOfPlayOnAFullDiskAreToldOnceAndHomeShowsTheTeamStoredBefore) {
    FullDisk disk;
    SqlMan* sql = SqlMan::sharedSqlMan();
    UserMan* user = UserMan::sharedUserMan();
    sql->closeMyDB(true);
    user->closeMyDB(true);
    localdata::forgetStorageFullTold();
    watchFullDisk();
    struct Unwatch {
        ~Unwatch() {
            SqlMan::sharedSqlMan()->database().setFullDiskHandler({});
            UserMan::sharedUserMan()->database().setFullDiskHandler({});
            localdata::forgetStorageFullTold();
            KWUC::sharedKWUC()->setUserEmail("");
        }
    } unwatch;
    // The account row of the earlier login.
    KWUC::sharedKWUC()->setUserEmail("player@kwomb.test");
    ASSERT_TRUE(user->userReg("player@kwomb.test", {}));
    const json leader = sql->getMasterCard();
    ASSERT_EQ(leader.value("f_player_card_id", ""), "11");

    disk.fill();
    setTeam(json::array({place(1, 14, 4, 12, 1)}));
    EXPECT_FALSE(user->setLesson(3));
    MainLayer* home = showHome();
    ZTAlert* alert = ZTAlert::sharedZTAlert();
    ASSERT_TRUE(alert->running());
    EXPECT_EQ(alert->message(), localdata::kStorageFullText);
    std::vector<std::string> levels;
    for (ZTLabelTTF* label : childrenOf<ZTLabelTTF>(home)) {
        if (label->string().starts_with("Lv")) levels.push_back(label->string());
    }
    EXPECT_EQ(levels, (std::vector<std::string>{"Lv 5", "Lv 3", "Lv 12"})) << "the team stored before";
    EXPECT_EQ(sql->getMasterCard(), leader);
    alert->close();

    // Another write of the run on the full disk says nothing more.
    sql->setPlayerGold(5);
    stepFrames(1);
    EXPECT_FALSE(alert->running());
    EXPECT_FALSE(std::filesystem::exists(sql->damageMarkPath())) << "a full disk is no damage";

    disk.makeRoom();
    setTeam(json::array({place(1, 14, 4, 12, 1)}));
    EXPECT_EQ(sql->getMasterCard().value("f_player_card_id", ""), "14");
    EXPECT_TRUE(user->setLesson(3));
    stepFrames(1);
    EXPECT_FALSE(alert->running());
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
    moved(1, fromCentre(-92, 86.5f));
    stepFrames(1);
    ended(1, fromCentre(-92, 86.5f));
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
    using PageKind = platform::Analytics::Record::Kind;
    MainLayer* home = MainLayer::layer();
    EXPECT_EQ(tutorialChecks_, 0) << "not before the screen is on stage";
    home_ = home;
    root_->addChild(home);
    EXPECT_EQ(tutorialChecks_, 1);
    EXPECT_EQ(home->zOrder(), 11);
    home->removeFromParentAndCleanup(true);
    const auto& records = platform::Analytics::shared().records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, PageKind::PageBegin);
    EXPECT_EQ(records[1].kind, PageKind::PageEnd);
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
    // The home screen with the fixture team as the root scene shows it, over a
    // plain backdrop, the cards' art as the content host serves it.
    scene_->addChild(ZTLayerColor::layerWithColor(ztColor4B{40, 36, 60, 255}), -1);
    MainLayer* home = showHome();
    // No petal falls over the points looked at.
    quietPetals(home);
    stepSeconds(2.5);
    // Each piece of home's art is drawn at its place in its colour.
    struct Piece {
        const char* frame;
        ztColor3B colour;
    };
    const Piece pieces[] = {
        {"MainCenterBG", {92, 120, 80}},       {"MainFormation", {190, 150, 100}},
        {"MainFormationTitle", {150, 60, 30}}, {"MainHeroButton", {200, 120, 60}},
        {"MainUpgradeButton", {80, 140, 200}}, {"MainChangeButton", {170, 90, 190}},
        {"MainBoxButton", {210, 180, 60}},     {"MainHelpButton", {70, 170, 150}},
    };
    for (const Piece& a : pieces) {
        SCOPED_TRACE(a.frame);
        expectFrameDrawn(nodeShowing(a.frame, home), a.colour);
    }
    // The layout: the plate stays 96 points below the centre on both screens, the formation moves up with
    // the taller screen, and between them and above them the backdrop shows through.
    expectColourAt(CGPointMake(8, winHeight_ / 2 - 176), ztColor3B{92, 120, 80});
    expectColourAt(fromCentre(140, 34.5f), ztColor3B{190, 150, 100});
    expectColourAt(CGPointMake(160, winHeight_ / 2 + 5), ztColor3B{40, 36, 60});
    expectColourAt(CGPointMake(4, winHeight_ - 4), ztColor3B{40, 36, 60});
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

// What a person sees of petals drawn from the extremes of each draw: they
// start above the plate, from the left edge to just beyond the right one, are never drawn larger
// than their art nor too small to see, mirror as drawn, flutter fast or
// slow, and leave over the left edge.
TEST_P(MainLayerTest, PetalsFromExtremeDrawsStartOnScreenShowAndLeaveOverTheLeftEdge) {
    MainLayer* home = showHome();
    struct Case {
        const char* what;
        std::vector<std::uint32_t> draws;  // x, scale, flip x, flip y, flutter, D, E, F, stagger
        bool flipX, flipY, fastFlutter;
    };
    const Case cases[] = {
        {"all draws 0", {0, 0, 0, 0, 0, 0, 0, 10, 0}, true, true, true},
        {"the largest draws below each wrap", {184, 7, 7, 7, 7, 82, 183, 10, 0}, false, false, false},
        {"the draws that wrap", {185, 8, 16, 8, 8, 83, 184, 10, 0}, true, true, true},
        {"mid draws", {92, 3, 1, 9, 1, 40, 90, 10, 0}, false, false, false},
    };
    struct Seen {
        CGPoint start;
        float scale;
    };
    std::vector<Seen> seen;
    const float plateTop = fromCentre(0, 1).y;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto draws = std::make_shared<ScriptedDraws>();
        draws->values = {1};
        draws->values.insert(draws->values.end(), c.draws.begin(), c.draws.end());
        home->setDraw([draws] { return (*draws)(); });
        home->petalLayer()->removeAllChildrenWithCleanup(true);
        home->waitingForYou(0);
        ASSERT_EQ(home->petalLayer()->children()->count(), 1u);
        Ref<ZTSprite> petal(static_cast<ZTSprite*>(home->petalLayer()->children()->objectAtIndex(0)));
        const CGPoint start = petal->convertToWorldSpace(CGPointMake(petal->contentSize().width / 2,
                                                                     petal->contentSize().height / 2));
        EXPECT_GE(start.x, 0) << "never where it ends, off the left edge";
        EXPECT_LT(start.x, 360) << "at most just beyond the right edge, from where it drifts in";
        EXPECT_GT(start.y, plateTop) << "it starts above the middle of the screen";
        EXPECT_GE(petal->scale(), 0.3f) << "too small to see";
        EXPECT_LE(petal->scale(), 1.0f) << "larger than its art";
        EXPECT_EQ(petal->isFlipX(), c.flipX);
        EXPECT_EQ(petal->isFlipY(), c.flipY);
        seen.push_back({start, petal->scale()});

        // The flutter: frame changes over 0.36 s of its flight.
        const auto frameShown = [&petal] {
            for (const char* frame : {"petal01", "petal02", "petal03", "petal04"}) {
                if (shows(petal.get(), frame)) return std::string(frame);
            }
            return std::string();
        };
        int changes = 0;
        std::string shown = frameShown();
        for (int i = 0; i < 22; ++i) {
            stepFrames(1);
            const std::string now = frameShown();
            if (now != shown) ++changes;
            shown = now;
        }
        if (c.fastFlutter) {
            EXPECT_GE(changes, 7) << "a fast flutter";
        } else {
            EXPECT_LE(changes, 4) << "a slow flutter";
        }

        // Its wait (0.15 s) and flight (1 s) over, it is beyond the left edge; it goes
        // after waiting as long again.
        stepSeconds(0.9);
        const CGPoint end = petal->convertToWorldSpace(CGPointMake(petal->contentSize().width, 0));
        EXPECT_LT(end.x, 0) << "its right edge is off the screen";
        EXPECT_EQ(petal->parent(), home->petalLayer());
        stepSeconds(1.2);
        EXPECT_EQ(petal->parent(), nullptr);
    }
    // The draws that wrap start where the draws of 0 do; the largest draws start furthest right.
    EXPECT_EQ(seen[2].start, seen[0].start);
    EXPECT_GT(seen[1].start.x, seen[3].start.x);
    EXPECT_GT(seen[3].start.x, seen[0].start.x);
    EXPECT_GT(seen[1].scale, seen[3].scale);
    EXPECT_FLOAT_EQ(seen[2].scale, seen[0].scale);
}

}  // namespace
