// The card pop-up on cards of the fixture database: the basic view of a
// local card and the full tool bar of a player's card, the lock and unlock
// round trip through the stand-in server, the failures that must leave the
// lock as it was, and a reply that finds its opening closed.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "game/cards/BigCard.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/AniButton.h"
#include "tests/support/ScreenFixture.h"

namespace {

// The screen behind a card view: the records it was told of.
class LockScreen : public ZTLayer, public CardLockReceiver {
    ZT_CLASS(LockScreen)

public:
    // Copies out the text of f_lock at the moment of the call, so a later write to the shared
    // record cannot change an entry; a record without the field is noted as an empty string.
    void lockCard(const nlohmann::json& record) override { told.push_back(record.value("f_lock", std::string())); }
    std::vector<std::string> told;

protected:
    ~LockScreen() override = default;
};

// Drives the one shared pop-up from a screen_ that stands on root_. That pop-up outlives a test,
// so whatever a test leaves open must be closed before the next one starts.
class BigCardTest : public ScreenTest {
protected:
    BigCardTest() {
        options_.recordOverlays = true;
        options_.rootLayer = true;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        // A fatal failure inside the base SetUp() only returns from that function, so without this
        // check the lines below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        writeGameDatabase("");
        screen_ = LockScreen::layer();
        root_->addChild(screen_.get());
    }
    void TearDown() override {
        // show() does nothing while the pop-up is already shown, so one left open here would
        // swallow the first opening of the next test.
        pop()->close();
        screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        ScreenTest::TearDown();
    }

    static BigCard* pop() { return BigCard::sharedBigCard(); }
    // A card of the database by id, as the views show it; a player's card when `playerCardId` is given.
    static SharedCardRecord card(int id, const char* playerCardId = nullptr) {
        // Builds a new JSON object per call, so an f_lock written in one round does not leak into
        // the record of the next.
        auto record = std::make_shared<nlohmann::json>(SqlMan::sharedSqlMan()->getRoleCardDataByID(id));
        if (playerCardId) {
            (*record)["f_player_card_id"] = playerCardId;
            (*record)["f_system_card_id"] = std::to_string(id);
        }
        return record;
    }
    // Opens the record on root_ and names screen_ as commander, the object whose lockCard() hears
    // of a changed lock. Close an earlier opening first, or show() leaves the old record in place.
    void open(const SharedCardRecord& record) {
        pop()->show(record, root_.get());
        pop()->setParentCommander(screen_.get());
        stepFrames(1);
    }
    bool shows(const std::string& text) const { return nodeWithText(text) != nullptr; }

    Ref<LockScreen> screen_;
};

// The three cases use the same card 1, so only the player card id can make the difference. The
// tool bar begins above 10000000: that id still gets the basic view, 10000001 the full one.
TEST_F(BigCardTest, ALocalCardGetsTheBasicButtonsAndAPlayersCardTheToolBar) {
    struct Case {
        const char* what;
        int id;
        const char* playerCardId;
        bool full;
    };
    const Case cases[] = {
        {"a card of the local table", 1, nullptr, false},
        {"the last id below the player's cards", 1, "10000000", false},
        {"the first player's card", 1, "10000001", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SharedCardRecord record = card(c.id, c.playerCardId);
        // Makes sure the fixture row was really read before the view is judged by it.
        ASSERT_EQ(record->value("f_name", std::string()), "青锋剑客");
        open(record);
        ASSERT_TRUE(pop()->shown());
        EXPECT_EQ(pop()->parent(), root_.get());
        EXPECT_EQ(pop()->zOrder(), BigCard::kZOrder);
        // Both sides are shared pointers, so this compares identity, not content. The lock tests
        // rely on it: they read the new f_lock from the record they passed in.
        EXPECT_EQ(pop()->record(), record) << "the view's own record, not a copy";
        EXPECT_TRUE(shows("简介"));
        EXPECT_TRUE(shows("关闭"));
        EXPECT_FALSE(shows("装备"));
        // Comparing with c.full checks both directions: the button must be there for the player's
        // card and missing for the two others.
        EXPECT_EQ(shows("修真"), c.full);
        EXPECT_EQ(shows("转生"), c.full) << "card 1 evolves";
        EXPECT_EQ(shows("锁定"), c.full);
        EXPECT_FALSE(shows("解锁"));
        EXPECT_EQ(pop()->toolsLayer() != nullptr, c.full);
        pop()->show(card(2), root_.get());
        EXPECT_EQ(pop()->record(), record) << "a second opening while shown changes nothing";
        // Besides testing the button, this frees the pop-up for the next case, whose show() would
        // otherwise be ignored.
        ASSERT_TRUE(tapOn("关闭"));
        EXPECT_FALSE(pop()->shown());
        EXPECT_EQ(pop()->parent(), nullptr);
    }
}

TEST_F(BigCardTest, ALockedCardAtItsLastLevelAndFormShowsUnlockAndMax) {
    SharedCardRecord record = card(7, "10000002");
    (*record)["f_lock"] = "1";
    (*record)["f_card_level"] = (*record)["f_max_level"];
    (*record)["f_name"] = "青锋剑客＋1";
    // The fields are set before the opening because the view is built from them: lock "1" gives
    // the unlock button, and a level equal to f_max_level gives Max in place of the level-up
    // button.
    open(record);
    EXPECT_TRUE(shows("解锁"));
    EXPECT_FALSE(shows("锁定"));
    EXPECT_FALSE(shows("修真"));
    EXPECT_FALSE(shows("转生")) << "card 7 has no evolved form";
    EXPECT_TRUE(shows("Max"));

    // The introduction of the base name; the pages switch back and forth.
    const std::string intro = "青锋三尺，斩尽不平。周营年轻的剑客，出剑如风。";
    EXPECT_FALSE(shows(intro));
    ASSERT_TRUE(tapOn("简介"));
    EXPECT_TRUE(shows(intro));
    EXPECT_TRUE(shows("装备"));
    // The weapon page is hidden, not taken away, while the introduction shows, so weaponLayer()
    // can still be asked for its visibility.
    EXPECT_FALSE(pop()->weaponLayer()->isVisible());
    ASSERT_TRUE(tapOn("装备"));
    EXPECT_FALSE(shows(intro));
    EXPECT_TRUE(shows("简介"));
    EXPECT_TRUE(pop()->weaponLayer()->isVisible());
    // Digits and the full-width plus are dropped wherever they stand, not just at the end. In the
    // same way the name set above, 青锋剑客＋1, is looked up as 青锋剑客.
    EXPECT_EQ(BigCard::introName("金1刚2力3士＋3"), "金刚力士");
}

// Both halves run on one opening: the reply to the lock must turn the button over, or there would
// be no unlock button to tap.
TEST_F(BigCardTest, LockThenUnlockWritesTheSharedRecordAndTellsTheScreen) {
    SharedCardRecord record = card(1, "10000005");
    open(record);
    ASSERT_TRUE(tapOn("锁定"));
    // The reply comes in after the tap returns, so the requests, the record and the labels may be
    // read only once settle() has succeeded.
    ASSERT_TRUE(settle());
    const std::vector<nlohmann::json> locks = requestsOf("card/lock");
    ASSERT_EQ(locks.size(), 1u);
    // The player card id travels under the name of the action: "lock" here, "unlock" in the second
    // half.
    EXPECT_EQ(locks[0]["params"].value("lock", std::string()), "10000005");
    EXPECT_FALSE(locks[0]["params"].value("u", std::string()).empty()) << "the login keys ride along";
    EXPECT_EQ(record->value("f_lock", std::string()), "1");
    // The entry is "1" because the record handed to the screen already carries the new value when
    // lockCard() is called.
    EXPECT_EQ(screen_->told, (std::vector<std::string>{"1"}));
    EXPECT_TRUE(shows("解锁"));
    EXPECT_FALSE(shows("锁定"));
    EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).empty());

    ASSERT_TRUE(tapOn("解锁"));
    ASSERT_TRUE(settle());
    const std::vector<nlohmann::json> unlocks = requestsOf("card/unlock");
    ASSERT_EQ(unlocks.size(), 1u);
    EXPECT_EQ(unlocks[0]["params"].value("unlock", std::string()), "10000005");
    EXPECT_EQ(record->value("f_lock", std::string()), "0");
    EXPECT_EQ(screen_->told, (std::vector<std::string>{"1", "0"}));
    EXPECT_TRUE(shows("锁定"));
    EXPECT_FALSE(shows("解锁"));
}

// Four kinds of failure are run for locking and for unlocking, eight rounds in total, and the lock
// must stay as it was in each.
TEST_F(BigCardTest, AFailedLockOrUnlockLeavesTheLockAndClosesTheOverlay) {
    struct Case {
        const char* what;
        nlohmann::json rule;
        std::vector<std::string> alerts;  // the reply reader's own; the pop-up adds none
    };
    const std::vector<Case> cases = {
        {"refused", {{"mode", "error"}, {"m", "卡牌不存在"}, {"c", "E1"}}, {"卡牌不存在"}},
        {"a server error", {{"mode", "raw"}, {"status", 500}, {"body", "oops"}}, {"系统繁忙, 请稍候重试"}},
        {"an ended login", {{"mode", "sys0001"}}, {"操作已过期,请重新登录"}},
        {"a dropped connection", {{"mode", "drop"}}, {}},
    };
    for (const bool locked : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (locked ? ", unlocking" : ", locking"));
            SharedCardRecord record = card(1, "10000005");
            (*record)["f_lock"] = locked ? "1" : "0";
            open(record);
            // A copy, since the table is const and the path depends on the direction. The rule
            // must reach the server before the tap sends the request.
            nlohmann::json rule = c.rule;
            rule["path"] = locked ? "card/unlock" : "card/lock";
            ASSERT_TRUE(server().control(rule));
            // Drops the alerts and overlay closings of earlier rounds, which would otherwise
            // satisfy or spoil the checks below.
            recorder_.clear();
            ASSERT_TRUE(tapOn(locked ? "解锁" : "锁定"));
            ASSERT_TRUE(settle());
            EXPECT_EQ(record->value("f_lock", std::string()), locked ? "1" : "0");
            EXPECT_EQ(shows("解锁"), locked);
            EXPECT_EQ(shows("锁定"), !locked);
            EXPECT_TRUE(screen_->told.empty());
            EXPECT_FALSE(recorder_.recordsOf(Kind::CloseLoading).empty()) << "the overlay is closed";
            std::vector<std::string> alerts;
            for (const auto& alert : recorder_.recordsOf(Kind::Alert)) alerts.push_back(alert.text);
            // Compares the whole list, so an extra alert fails too; for the dropped connection the
            // list must be empty.
            EXPECT_EQ(alerts, c.alerts);
            pop()->close();
        }
    }
}

TEST_F(BigCardTest, LevelUpAndEvolutionLeaveTheCardForTheirScreenAndClose) {
    struct Case {
        const char* button;
        const char* screen;
        // A pointer to a KWUC getter, so one loop body can read either cache through
        // (object->*c.cache)().
        const nlohmann::json& (KWUC::*cache)() const;
    };
    const Case cases[] = {
        {"修真", "UpgradeLayer", &KWUC::cacheUpgradeDict},
        {"转生", "EvolveLayer", &KWUC::cacheEvolveDict},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        SharedCardRecord record = card(1, "10000005");
        open(record);
        ASSERT_TRUE(tapOn(c.button));
        EXPECT_EQ(probe_->names.back(), c.screen);
        // Compares content, not identity: the next screen finds a dictionary equal to the card's
        // record in the cache.
        EXPECT_EQ((KWUC::sharedKWUC()->*c.cache)(), *record);
        EXPECT_FALSE(pop()->shown());
    }
}

// The pop-up was closed, or its layer went, while the reply was on the way:
// the card and the screen hear nothing of it.
TEST_F(BigCardTest, AReplyToAClosedOpeningIsDropped) {
    SharedCardRecord record = card(1, "10000005");
    open(record);
    // Calls the handler directly so that close() follows at once, before settle() lets the reply
    // in.
    pop()->lockClick(nullptr);
    pop()->close();
    SharedCardRecord other = card(2, "10000006");
    // The reply for 10000005 now arrives while 10000006 is shown, so it must be told apart by its
    // opening and not merely by whether the pop-up is visible.
    open(other);
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("card/lock").size(), 1u);
    // The fixture record has no f_lock to begin with, so a write of either value would show up as
    // the field's presence.
    EXPECT_FALSE(record->contains("f_lock"));
    EXPECT_FALSE(other->contains("f_lock"));
    EXPECT_TRUE(screen_->told.empty());
    EXPECT_TRUE(shows("锁定")) << "the new opening keeps its own state";
    pop()->close();

    Ref<ZTLayer> layer = ZTLayer::node();
    root_->addChild(layer.get());
    pop()->show(record, layer.get());
    pop()->setParentCommander(screen_.get());
    pop()->lockClick(nullptr);
    layer->removeFromParentAndCleanup(true);
    // Gives up the test's own reference as well, so the test does not keep the layer alive until
    // the reply comes.
    layer = nullptr;
    EXPECT_FALSE(pop()->shown()) << "leaving the stage closes it";
    ASSERT_TRUE(settle());
    EXPECT_FALSE(record->contains("f_lock"));
    EXPECT_TRUE(screen_->told.empty());

    // Reopened after its layer left: only the new opening's parts.
    open(record);
    // Parts left over from the opening whose layer was removed would make this count more than
    // one.
    std::size_t closeButtons = 0;
    for (ZTLabelTTF* label : findAll<ZTLabelTTF>(pop())) closeButtons += label->string() == "关闭" ? 1 : 0;
    EXPECT_EQ(closeButtons, 1u);
}

// Both views on the 3.5-inch and the 4-inch screen.
class BigCardShotsTest : public BigCardTest, public ::testing::WithParamInterface<std::string> {
protected:
    std::string profileKey() const override { return GetParam(); }
};

TEST_P(BigCardShotsTest, BothViews) {
    open(card(1));
    saveShot("bigcard-basic");
    pop()->close();
    open(card(1, "10000001"));
    saveShot("bigcard-full");
    expectFrameDrawn(nodeShowing("BCardLevel"), {180, 40, 40}, 0.1f, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Profiles, BigCardShotsTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
