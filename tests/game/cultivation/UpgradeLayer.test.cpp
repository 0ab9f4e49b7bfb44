// The level-up screen against the stand-in server: its three states from the
// hand-over, the picker opened from its card areas, a level-up of the fixture
// player's card (what is sent, the sequence on the virtual clock, the figures
// and teams written back, kept also when the player leaves at once, a reply
// without a readable silver), what it refuses before sending, a failed or
// refused request freeing the screen, the tab bar, and screenshots.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/nodes/ZTProgressTimer.h"
#include "game/cards/SmallCard.h"
#include "game/cultivation/UpgradeLayer.h"
#include "game/cultivation/UpgradeNavBar.h"
#include "game/foundation/ui/AniButton.h"
#include "game/foundation/ui/RollNumber.h"
#include "tests/game/cultivation/UpgradeScreenTest.h"

namespace {

// Puts a hand-over into the shared KWUC, opens the screen, taps its buttons and then checks the
// widgets, KWUC, the stored teams and the requests the server received. The order matters: the
// screen's state follows from the hand-over present when it opens, so a test that changes KWUC's
// cards takes the old screen away and opens a new one. After a tap on the upgrade button, settle()
// brings the reply in and advance() moves the virtual clock to a chosen moment of the sequence.
// The shot tests at the end reuse the same helpers once for each device profile.
class UpgradeLayerTest : public UpgradeScreenTest {
protected:
    // The sequences are timed from the reply: each reply is delivered before
    // the frame after its request, as the headless client does, whatever the
    // machine's speed.
    UpgradeLayerTest() {
        // Settling before every frame keeps network time out of the virtual clock. Without it a
        // slow reply would arrive some frames late, and the checks at fixed seconds would look at
        // the wrong part of the sequence.
        beforeEachFrame_ = [this] { settle(); };
    }
    // The master 10000501 (level 5 at its threshold, 380) and the eaten cards' hand-over.
    void handOver(const std::vector<std::pair<const char*, int>>& eaten, float getExp) {
        // cardRecord reads from the game database, so this works only after SetUp has written it.
        // Calling it again replaces the master, the list, the experience and the price together,
        // which also undoes changes a test made to the master's record.
        KWUC* kwuc = KWUC::sharedKWUC();
        kwuc->setCacheUpgradeDict(cardRecord("10000501", 1, 5, 380));
        nlohmann::json list = nlohmann::json::array();
        // Each eaten card is level 1 with no experience. The experience it yields is not worked
        // out here but comes from getExp, so the caller has to pass a sum that fits the cards.
        for (const auto& [id, systemId] : eaten) list.push_back(cardRecord(id, systemId, 1, 0));
        kwuc->setCacheList(list);
        kwuc->setCacheGetExp(getExp);
        // The price is 500 silver a card: 1500 for three cards, 500 for one and 0 when only a
        // master is handed over.
        kwuc->setCacheNeedGold(5 * static_cast<int>(eaten.size()) * 100);
    }
    UpgradeLayer* openUpgrade() { return open(UpgradeLayer::layer()); }
    // Taps the middle of the button's normal picture, then runs one more frame so that what the
    // tap set off is in place before the caller checks it.
    void tapButton(AniButton* button) {
        tap(centreOf(button->normalSprite()));
        stepFrames(1);
    }
};

}  // namespace

TEST(UpgradeEatText, EachIdFollowedByAComma) {
    // The inner braces make one object each and the outer ones an array of three. The last id is a
    // number rather than a string, and it must come out in the same form as the others.
    const nlohmann::json cards = {{{"f_player_card_id", "11"}}, {{"f_player_card_id", "12"}},
                                  {{"f_player_card_id", 13}}};
    EXPECT_EQ(UpgradeLayer::eatText(cards), "11,12,13,");
    // No cards give an empty text, not a lone comma.
    EXPECT_EQ(UpgradeLayer::eatText(nlohmann::json::array()), "");
}

TEST_F(UpgradeLayerTest, EachStateShowsItsButtonsAndLabels) {
    // One row for each state. The labels are listed in the order of hintLabel(0) to hintLabel(3),
    // and slotMarkers counts the sprites that show the CardAddTag frame.
    struct Case {
        const char* what;
        bool master;
        bool eaten;
        bool selectMaster, selectSlave, upgrade;
        std::vector<bool> labels;
        std::size_t slotMarkers;
    };
    const std::vector<Case> cases = {
        {"no master", false, false, true, false, false, {true, true, false, false}, 0},
        {"a master alone", true, false, false, true, false, {false, false, true, true}, 5},
        {"ready", true, true, false, false, true, {false, false, false, false}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the hand-over of the row before. The first row needs KWUC to be without a master.
        KWUC::sharedKWUC()->removeCache();
        if (c.master) handOver(c.eaten ? std::vector<std::pair<const char*, int>>{{"10000506", 301}}
                                       : std::vector<std::pair<const char*, int>>{},
                               15);
        // On the first pass there is no screen yet. Later the old one has to leave the stage
        // before the next opens, or two screens would lie on top of each other.
        if (screen_) screen_->removeFromParentAndCleanup(true);
        UpgradeLayer* screen = openUpgrade();
        EXPECT_EQ(screen->btnSelectMaster()->isVisible(), c.selectMaster);
        EXPECT_EQ(screen->btnSelectSlave()->isVisible(), c.selectSlave);
        EXPECT_EQ(screen->btnUpgrade()->isVisible(), c.upgrade);
        EXPECT_EQ(screen->heroUpgradeHint()->isVisible(), c.upgrade);
        EXPECT_TRUE(screen->selMasterBG()->isVisible()) << "never hidden";
        for (int i = 0; i < 4; ++i) EXPECT_EQ(screen->hintLabel(i)->isVisible(), c.labels[std::size_t(i)]) << i;
        // The markers have no accessor, so they are counted by the frame they show among all the
        // sprites under the screen. The count stays 5 with one card to eat, so a filled slot keeps
        // its marker.
        std::size_t markers = 0;
        for (ZTSprite* sprite : findAll<ZTSprite>(screen)) markers += shows(sprite, "CardAddTag") ? 1 : 0;
        EXPECT_EQ(markers, c.slotMarkers);
        EXPECT_EQ(screen->ourSlaveCard().size(), c.eaten ? 1u : 0u);
        EXPECT_EQ(screen->navBar()->curTab(), UpgradeNavBar::kUpgrade);
    }
}

TEST_F(UpgradeLayerTest, TheCardAreasOpenThePicker) {
    UpgradeLayer* screen = openUpgrade();
    // Both areas are tapped but only one name is expected. The first tap must do nothing, as there
    // is no master to feed.
    tap(centreOf(screen->selSlaveBG()));
    tap(centreOf(screen->selMasterBG()));
    EXPECT_EQ(probe_->names, std::vector<std::string>{"selectWithUpgrade"}) << "no eaten cards without a master";

    handOver({}, 0);
    screen->removeFromParentAndCleanup(true);
    screen = openUpgrade();
    // Forgets the name recorded in the first half, so the list below holds only the taps on the
    // second screen.
    probe_->names.clear();
    tap(centreOf(screen->selSlaveBG()));
    tapButton(screen->btnSelectSlave());
    // With a master present, its card icon leads back to choosing a master, while the area and the
    // button before it both lead to choosing the cards to eat.
    tap(centreOf(screen->cardIcon()));
    EXPECT_EQ(probe_->names,
              (std::vector<std::string>{"selectWithForUpgrade", "selectWithForUpgrade", "selectWithUpgrade"}));
    EXPECT_EQ(KWUC::sharedKWUC()->cacheUpgradeDict().value("f_player_card_id", ""), "10000501")
        << "the picker keeps the master";
}

TEST_F(UpgradeLayerTest, ALevelUpSendsMasterAndEatAndPlaysTheSequence) {
    // 15 + 22 + 135 experience for 1500 silver: 380 + 172 = 552 passes level 6 (550).
    handOver({{"10000506", 301}, {"10000507", 302}, {"10000508", 303}}, 172);
    UpgradeLayer* screen = openUpgrade();
    const UpgradePreview& p = screen->preview();
    EXPECT_EQ(p.getLevel, 6);
    EXPECT_EQ(p.getLevelExp, 552);
    EXPECT_EQ(screen->afterLevelLabel()->string(), "Lv 6");
    // The master stands exactly at level 5's threshold, so (380 - 380) of the 170 points up to
    // level 6 is 0 percent.
    EXPECT_EQ(screen->curExpTimer()->percentage(), 0) << "level 5's progress";
    EXPECT_EQ(screen->afterExpTimer()->percentage(), 100) << "172 of level 5's 170: a bar shows at most 100";
    EXPECT_EQ(screen->curNeedGlodRN()->getCurNum(), 1500);

    tapButton(screen->btnUpgrade());
    ASSERT_TRUE(settle());
    // The reply came within the tap's last frame: the sequence's clock runs from there.
    tapButton(screen->btnUpgrade());
    tapButton(screen->btnSelectMaster());
    ASSERT_TRUE(settle());
    const std::vector<nlohmann::json> sent = requestsOf(UpgradeLayer::kPath);
    // Fatal on purpose: the lines below read sent[0], which must exist.
    ASSERT_EQ(sent.size(), 1u) << "nothing is sent twice while a request runs";
    EXPECT_EQ(sent[0]["params"].value("master", ""), "10000501");
    // The ids follow the order of the hand-over list, and the comma after the last one is part of
    // what is sent.
    EXPECT_EQ(sent[0]["params"].value("eat", ""), "10000506,10000507,10000508,");
    EXPECT_TRUE(screen->isDoing());
    EXPECT_TRUE(probe_->names.empty()) << "the buttons are dead while busy";
    // The new level and experience are in KWUC as soon as the reply is in, long before the bars
    // and numbers show them. They are kept as strings, like the rest of the record.
    EXPECT_EQ(KWUC::sharedKWUC()->cacheUpgradeDict().value("f_card_level", ""), "6");
    EXPECT_EQ(KWUC::sharedKWUC()->cacheUpgradeDict().value("f_exp", ""), "552");
    EXPECT_FALSE(screen->afterTipLayer()->isVisible());

    // The two taps after the reply used up 0.6 s, three frames of 0.1 s each, so 0.3 s more makes
    // 0.9 s. A tap added or removed above shifts all the times below.
    advance(0.3);  // 0.9 s
    ASSERT_EQ(screen->ourSlaveCard().size(), 3u) << "still being eaten";
    EXPECT_LT(screen->ourSlaveCard()[0]->scale(), 1.0f);
    // By now the eating is over: the card sprites are gone from the screen and the cards from
    // KWUC's list, so the same cards can't be offered a second time.
    advance(0.6);  // 1.5 s
    EXPECT_TRUE(screen->ourSlaveCard().empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->cacheList().empty());
    // Going from level 5 to 6 needs a single fill, and the last step that sets the final progress
    // runs beside it as a second action.
    advance(0.2);  // 1.7 s
    EXPECT_EQ(screen->curExpTimer()->numberOfRunningActions(), 2u) << "one fill, then the last step";
    EXPECT_EQ(teamEntries("10000501", "f_level"), (std::vector<std::string>{"6", "6"})) << "both stored teams";
    // All the rolling numbers have reached their ends here, yet the screen is still busy. The
    // experience and the price roll down to 0 because the eaten cards are used up.
    advance(1.6);  // 3.3 s
    EXPECT_EQ(screen->curLevelRN()->getCurNum(), 6);
    EXPECT_EQ(screen->curExpRN()->getCurNum(), 552);
    EXPECT_EQ(screen->curGetExpRN()->getCurNum(), 0);
    EXPECT_EQ(screen->curNeedGlodRN()->getCurNum(), 0);
    EXPECT_EQ(screen->curHPRN()->getCurNum(), p.afterHP);
    EXPECT_NEAR(screen->curExpTimer()->percentage(), 1.0f, 1e-3) << "(552 - 550) of level 6's 200";
    EXPECT_EQ(KWUC::sharedKWUC()->userGold(), 10500) << "the reply's silver";
    EXPECT_TRUE(screen->isDoing());
    // One fill takes 0.5 s, so the screen is released at 0.5 + 3.1 = 3.6 s. The check at 3.3 s
    // lies before that moment and this one just after it.
    advance(0.4);  // 3.7 s
    EXPECT_FALSE(screen->isDoing()) << "free again at the end + 3.1 s";
    // The master stays and the list is empty, so the screen is back in the state of a master
    // alone.
    EXPECT_TRUE(screen->btnSelectSlave()->isVisible());
    EXPECT_FALSE(screen->btnUpgrade()->isVisible());
}

TEST_F(UpgradeLayerTest, WhatTheReplyChangesIsKeptWhenThePlayerLeavesAtOnce) {
    // Each row names the silver in the reply and the silver kept. Without an override the server
    // takes 1500 from 12000, which leaves 10500. A null or a text can't be read as an amount, so
    // the old 12000 has to stay.
    const SilverCase cases[] = {{"the server's silver", std::nullopt, 10500},
                                {"a null silver", nlohmann::json(nullptr), 12000},
                                {"a silver that is no number", nlohmann::json("银两"), 12000}};
    for (const SilverCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The pass before levelled up the card and spent silver on the server. Without a reset the
        // same cards couldn't be eaten again.
        server().reset();
        setSilver(12000);
        // Puts the stored teams back to level 5. The pass before left them at 6, and the check for
        // "6" below would then hold even if nothing were written.
        SqlMan::sharedSqlMan()->setTeamForLevelUp(cardRecord("10000501", 1, 5, 380));
        handOver({{"10000506", 301}, {"10000507", 302}, {"10000508", 303}}, 172);
        UpgradeLayer* screen = openUpgrade();
        // Has to come before the tap, because it prepares the next reply of this path.
        answerWithSilver(UpgradeLayer::kPath, c);
        tapButton(screen->btnUpgrade());
        ASSERT_TRUE(settle());
        // Makes sure the player leaves in the middle of the sequence. If it had not begun or were
        // already over, the checks below would prove nothing about leaving early.
        ASSERT_TRUE(screen->isDoing()) << "the reply came and its sequence has begun";
        leave();
        EXPECT_EQ(teamEntries("10000501", "f_level"), (std::vector<std::string>{"6", "6"})) << "both stored teams";
        EXPECT_TRUE(KWUC::sharedKWUC()->cacheList().empty()) << "the eaten cards are gone";
        EXPECT_EQ(KWUC::sharedKWUC()->cacheUpgradeDict().value("f_card_level", ""), "6");
        // The counter must still show 12000 at 1.3 s after the reply, and the kept silver once it
        // has had its 0.5 s to roll from 1.6 s on, although the screen is gone.
        expectSilverKept(12000, c.kept, 1.6, 0.5);
    }
}

TEST_F(UpgradeLayerTest, FiveLevelsFillTheBarFiveTimes) {
    // Two experience cards: 600 + 800 = 1400 more, 1780 lies in level 10.
    handOver({{"10000511", 994}, {"10000512", 995}}, 1400);
    UpgradeLayer* screen = openUpgrade();
    // 380 + 1400 = 1780 lies between level 10's threshold, 1530, and level 11's, 1850.
    EXPECT_EQ(screen->preview().getLevel, 10);
    tapButton(screen->btnUpgrade());
    ASSERT_TRUE(settle());
    EXPECT_EQ(screen->plan().fills, 5);
    // Five fills of 0.5 s each. With the 3.1 s that follow, the screen is released at 5.6 s, so it
    // is still busy at 5.3 s and free at 5.9 s.
    EXPECT_FLOAT_EQ(screen->plan().endExpActionTime, 2.5f);
    advance(1.7);
    EXPECT_EQ(screen->curExpTimer()->numberOfRunningActions(), 6u) << "five fills and the last step";
    advance(3.6);  // 5.3 s of the 5.6
    EXPECT_TRUE(screen->isDoing());
    advance(0.6);
    EXPECT_FALSE(screen->isDoing());
    EXPECT_EQ(screen->curLevelRN()->getCurNum(), 10);
}

TEST_F(UpgradeLayerTest, MaxLevelAndMissingSilverAreRefusedBeforeSending) {
    handOver({{"10000506", 301}}, 15);
    // Works on a copy and stores it back. With the level equal to the maximum, the card has no
    // room left to grow.
    nlohmann::json master = KWUC::sharedKWUC()->cacheUpgradeDict();
    master["f_card_level"] = "5";
    master["f_max_level"] = "5";
    KWUC::sharedKWUC()->setCacheUpgradeDict(master);
    UpgradeLayer* screen = openUpgrade();
    EXPECT_EQ(screen->afterLevelLabel()->string(), "MAX");
    tapButton(screen->btnUpgrade());
    EXPECT_EQ(toasts(), std::vector<std::string>{UpgradeLayer::kMaxLevelToast});

    // A fresh hand-over brings back the card's own maximum level, so that only the silver can stop
    // this second try.
    handOver({{"10000506", 301}}, 15);
    // One card costs 500, so 499 is the largest amount that must be refused.
    KWUC::sharedKWUC()->setUserGold(499);
    screen->removeFromParentAndCleanup(true);
    screen = openUpgrade();
    tapButton(screen->btnUpgrade());
    // Only the newest toast is compared, as the one from the first half may still be running.
    EXPECT_EQ(toasts().back(), UpgradeLayer::kNoGoldToast);
    // Gives a request sent by mistake the time to reach the server, so that the empty list below
    // really means nothing went out.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(requestsOf(UpgradeLayer::kPath).empty());
    EXPECT_FALSE(screen->isDoing());
}

TEST_F(UpgradeLayerTest, AFailedOrRefusedRequestFreesTheScreen) {
    handOver({{"10000506", 301}}, 15);
    UpgradeLayer* screen = openUpgrade();
    // The server's list of requests is not cleared between the modes, so the expected count grows
    // by one with each try.
    std::size_t sends = 0;
    for (const char* mode : {"error", "drop", "badsig"}) {
        SCOPED_TRACE(mode);
        // Clears the recorded alerts and service calls, so that the counts of one below belong to
        // this mode alone.
        recorder_.clear();
        screenServices_.clear();
        // Sets how the next reply of the path fails: an error answer, a lost reply or a wrong
        // signature. The screen must end up the same after each of them.
        ASSERT_TRUE(server().control({{"path", UpgradeLayer::kPath}, {"mode", mode}, {"m", "升级失败"}}));
        tapButton(screen->btnUpgrade());
        ASSERT_TRUE(settle());
        EXPECT_EQ(requestsOf(UpgradeLayer::kPath).size(), ++sends);
        EXPECT_FALSE(screen->isDoing()) << "usable again";
        EXPECT_EQ(alerts().size(), 1u) << "the reason is shown once";
        EXPECT_EQ(KWUC::sharedKWUC()->cacheUpgradeDict().value("f_card_level", ""), "5") << "nothing changed";
        EXPECT_EQ(screen->ourSlaveCard().size(), 1u);
        EXPECT_EQ(screenServices_.callsOf("tutorialStepFailed").size(), 1u) << "the tutorial's step comes again";
    }
    recorder_.clear();
    tapButton(screen->btnUpgrade());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf(UpgradeLayer::kPath).size(), sends + 1) << "a later try goes out";
    // The server did level up on the calls whose reply was lost or unsigned:
    // the eaten card is gone, it refuses, and the screen is free again.
    EXPECT_EQ(alerts().size(), 1u);
    EXPECT_FALSE(screen->isDoing());
}

TEST_F(UpgradeLayerTest, TheTabsClearTheHandOverAndOpenTheirScreens) {
    handOver({{"10000506", 301}}, 15);
    UpgradeLayer* screen = openUpgrade();
    UpgradeNavBar* bar = screen->navBar();
    for (int tab = 0; tab < UpgradeNavBar::kTabs; ++tab) {
        // The tap on the tab before emptied the record, so a new one is planted each time.
        // Otherwise the check below would hold without the tab clearing anything.
        KWUC::sharedKWUC()->setCacheUpgradeDict({{"f_player_card_id", "1"}});
        tap(centreOf(bar->tab(tab)));
        stepFrames(1);
        EXPECT_TRUE(KWUC::sharedKWUC()->cacheUpgradeDict().empty()) << tab;
    }
    // The first tab opens its own screen again, so a tap on the current tab counts like any other.
    // The probe only records the names, which is why the same bar can be tapped five times.
    EXPECT_EQ(probe_->names, (std::vector<std::string>{"UpgradeLayer", "EvolveLayer", "StrengthenLayer",
                                                       "StrengthenLayerWithZhenfa", "StrengthenLayerWithSkill"}));
    EXPECT_TRUE(shows(bar->tab(0)->normalImage() ? dynamic_cast<ZTSprite*>(bar->tab(0)->normalImage()) : nullptr,
                      "HeroUpgradeNav1On"));
}

// Runs the same fixture under a device profile taken from the test parameter. The plain tests of
// the base class are not repeated for the parameters.
class UpgradeShotTest : public UpgradeLayerTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(UpgradeShotTest, TheScreenAndItsSequenceAsAPlayerSeesThem) {
    UpgradeLayer* screen = openUpgrade();
    saveShot("upgrade_empty");
    screen->removeFromParentAndCleanup(true);
    handOver({{"10000506", 301}, {"10000507", 302}, {"10000508", 303}}, 172);
    screen = openUpgrade();
    advance(0.2);
    saveShot("upgrade_ready");
    tapButton(screen->btnUpgrade());
    ASSERT_TRUE(settle());
    // At 1.0 s the cards are still being eaten; they are gone by 1.5 s.
    advance(1.0);
    saveShot("upgrade_eating");
    // At 2.3 s the bar and the numbers are on their way, well before the release at 3.6 s.
    advance(1.3);
    saveShot("upgrade_rolling");
}

// Each profile gets a run of its own with a fresh fixture.
INSTANTIATE_TEST_SUITE_P(Profiles, UpgradeShotTest, ::testing::Values("iphone4", "iphone5"));
