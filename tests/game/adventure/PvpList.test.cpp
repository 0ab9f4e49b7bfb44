// The PvP ladder against the stand-in server's fixture ("pvp/players": five
// players round the player 10001, ranked 118 to 122, the player 120): the
// rows in place with the own row's salary button and the challenge buttons
// by rank (both at 0.9, shrinking from there while pressed), the header's
// info line, a challenge through the pre-fight check to the line-up and a
// refused check, the tabs, an empty ladder, failed, refused and list-less
// replies that change nothing, a ladder without the player's figures that
// leaves them, and a screenshot on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/menus/ZTMenuItemSprite.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/adventure/PvpListItem.h"
#include "game/adventure/PvpListLayer.h"
#include "game/adventure/PvpNavBar.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/Overlays.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/foundation/ui/VKScrollView.h"
#include "platform/bundle/Bundle.h"
#include "tests/support/ScreenFixture.h"

using nlohmann::json;

namespace {

using Uids = std::vector<std::string>;

// The fixture's players top to bottom; the player is the third.
const Uids kLadderUids = {"20417", "10003", "10001", "10002", "20533"};

// Fixture for the ladder page. KWUC is one shared object that outlives a case, so the fields the
// page reads or writes are set before and put back after each case. showPage() must run before the
// helpers that read page_.
class PvpListTest : public RootScreenTest {
protected:
    PvpListTest() {
        options_.contentFolders = {platform::Bundle::main().rootPath() + "/content"};
    }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        state->setUserID("10001");
        // The rank starts at 0, so the 120 expected later can only have come from the reply.
        state->setUserPvpRanking(0);
        state->setPkUserID("");
        state->setFightBG("");
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet : {"Common_Sheet.plist", "CommonBar_Sheet.plist", "HeroList_Sheet.plist",
                                  "BSICardFrameSprite_Sheet.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
    }
    // Takes the page down first, then puts the shared state back so that no later case in the same
    // process meets this player or opponent. page_ is null when SetUp() failed early.
    void TearDown() override {
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = nullptr;
        KWUC* state = KWUC::sharedKWUC();
        state->setUserID("");
        state->setUserPvpRanking(0);
        state->setPkUserID("");
        state->setFightBG("");
        ScreenTest::TearDown();
    }

    // A new ladder on the root layer, its reply in and its rows slid in.
    PvpListLayer* showPage() {
        // The old page goes first, which lets a case load the ladder several times with one page
        // on the root at a time.
        if (page_) page_->removeFromParentAndCleanup(true);
        page_ = PvpListLayer::layer();
        EXPECT_TRUE(page_);
        root_->addChild(page_.get());
        stepFrames(1);
        EXPECT_TRUE(settle());
        stepFrames(1);
        // The rows slide in one after another, 0.03 s apart: five rows wait 0.15 + 0.2 = 0.35 s,
        // an empty ladder 0.2 s. Reading positions or tapping earlier would meet rows still on
        // their way.
        advance(0.03 * double(page_->itemList().size()) + 0.2);
        return page_.get();
    }
    // Follows the order of itemList(), which is top to bottom, so it can be compared with
    // kLadderUids directly.
    Uids rowUids() const {
        Uids uids;
        for (const Ref<PvpListItem>& row : page_->itemList()) uids.push_back(row->uid());
        return uids;
    }
    // The toasts up on the root layer.
    std::vector<std::string> toasts() const {
        std::vector<std::string> texts;
        for (ZTObject* child : *root_->children()) {
            // Looks only at direct children of the root and skips tips that have stopped running,
            // so a toast that is over does not count.
            if (auto* tip = dynamic_cast<CloudTip*>(child); tip && tip->running()) texts.push_back(tip->text());
        }
        return texts;
    }
    // The next request to the path answers with these members merged in.
    void answerWith(const char* path, const json& merge) {
        // With a count of 1 the rule is spent on one request; the one after it gets the fixture's
        // plain reply again.
        ASSERT_TRUE(server().control({{"path", path}, {"mode", "ok"}, {"merge", merge}, {"count", 1}}));
    }

    // Owns the page between calls, so it stays valid for a case even if it leaves the tree.
    Ref<PvpListLayer> page_;
};

// Cases on the one phone screen.
INSTANTIATE_TEST_SUITE_P(Phone, PvpListTest, testing::Values("iphone4"));

// Cases on both phone screens.
class PvpListProfiles : public PvpListTest {};

// The derived class adds nothing of its own; it gives the cases under its name a second set of
// parameters, while those of PvpListTest stay on one phone.
INSTANTIATE_TEST_SUITE_P(Screens, PvpListProfiles, testing::Values("iphone4", "iphone5"));

}  // namespace

TEST_P(PvpListTest, TheLadderListsThePlayersWithTheOwnRowMarkedAndTheStandingInTheHeader) {
    showPage();
    // Read right after the first page, so the count of 1 also shows that building the page does
    // not ask twice.
    const std::vector<json> asked = requestsOf(PvpListLayer::kListPath);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_FALSE(asked[0]["params"].value("u", "").empty()) << "the login keys ride along";

    KWUC* state = KWUC::sharedKWUC();
    EXPECT_EQ(state->userPvpRanking(), 120);
    EXPECT_EQ(state->userPvpTitle(), "真仙");
    EXPECT_EQ(state->userPvpCounts(), 3);
    PvpNavBar* bar = page_->pvpNavBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->rankLabel(), nullptr);
    EXPECT_EQ(bar->titleLabel()->string(), "真仙");
    EXPECT_EQ(bar->rankLabel()->string(), "第120名");
    EXPECT_EQ(bar->countLabel()->string(), "3");
    // The ladder's tab is lit, the other two are not.
    EXPECT_NE(nodeShowing("PvpListYunXuBangOn", bar), nullptr);
    EXPECT_NE(nodeShowing("PvpListBuZhenOff", bar), nullptr);
    EXPECT_NE(nodeShowing("PvpListFengLuOff", bar), nullptr);

    EXPECT_EQ(rowUids(), kLadderUids);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    // Five rows of 86 points make 430.
    const float height = 5 * 86;
    EXPECT_EQ(scroller->scrollView()->contentSize().height, height);
    const auto& rows = page_->itemList();
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(k);
        const float w = rows[k]->contentSize().width;
        // The content's origin is at its foot, so rows count down from the top: the first centre
        // is at 430 - 43 = 387, the last at 387 - 4 × 86 = 43, half a row above the foot.
        EXPECT_EQ(rows[k]->position(), CGPointMake(w / 2 + 15, height - 43 - 86 * float(k)));
        EXPECT_EQ(rows[k]->isSelf(), k == 2);
        // The rope hangs between a row and the one under it.
        EXPECT_EQ(rows[k]->bottomSprite()->isVisible(), k + 1 < rows.size()) << "the last row has no rope";
        EXPECT_NE(rows[k]->card(), nullptr) << "the leader card";
    }
    EXPECT_NE(nodeShowing("PvpListItemBgSelf", rows[2].get()), nullptr);
}

TEST_P(PvpListTest, TheOwnRowHasTheSalaryButtonAndOnlyPlayersRankedAtOrAboveThePlayerCanBeChallenged) {
    struct Case {
        const char* ranking;       // the player's rank in the reply's "user"
        std::vector<bool> pkShown;  // per row; the own row (third) has no challenge button
    };
    // A row can be challenged when its rank number is not above the player's. At 119 that holds
    // for 118 and 119 but not for 121 and 122; at 122 it holds for all four opponents, and at 118
    // for the first alone.
    const Case cases[] = {
        {"120", {true, true, false, false, false}},
        {"119", {true, true, false, false, false}},  // equal rank: shown
        {"118", {true, false, false, false, false}},
        {"122", {true, true, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ranking);
        // The count is 0 in each case and the buttons still show, so the rank alone decides here.
        answerWith(PvpListLayer::kListPath, {{"user", {{"f_ranking", c.ranking}, {"f_title", "真仙"},
                                                       {"f_pvp_counts", "0"}}}});
        showPage();
        const auto& rows = page_->itemList();
        ASSERT_EQ(rows.size(), c.pkShown.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            SCOPED_TRACE(k);
            // The own row is known by its uid: the reply's "user" changes the player's rank from
            // case to case, yet the third row stays the own one.
            const bool own = k == 2;
            EXPECT_EQ(rows[k]->prizeButton() != nullptr, own);
            // The own row has no challenge button at all, whereas the others have one that is
            // shown or hidden, so pkShown() is the thing to ask there.
            EXPECT_EQ(rows[k]->pkButton() == nullptr, own);
            EXPECT_EQ(rows[k]->pkShown(), c.pkShown[k]);
        }
    }
}

TEST_P(PvpListTest, TheRowButtonsStandAtNineTenthsAndShrinkFromThereWhilePressed) {
    showPage();
    const auto& rows = page_->itemList();
    ASSERT_EQ(rows.size(), kLadderUids.size());
    struct Case {
        const char* what;
        ZTMenuItemImage* button;
    };
    // Row 2 is the own row with the salary button; row 1, ranked 119, has a challenge button that
    // is shown to a player at 120.
    for (const Case& c : {Case{"salary", rows[2]->prizeButton()}, Case{"challenge", rows[1]->pkButton()}}) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.button, nullptr);
        EXPECT_FLOAT_EQ(c.button->scale(), 0.9f);
        EXPECT_TRUE(c.button->useScale());
        // Held: it shrinks from its own scale; slid off: it bounces back to it.
        const CGPoint at = centreOf(c.button);
        began(1, at);
        stepFrames(1);
        advance(0.2);
        // The press multiplies the button's own scale: 0.9 × 0.8 = 0.72. Shrinking from 1 would
        // give 0.8 and fail here.
        EXPECT_NEAR(c.button->scale(), 0.9f * 0.8f, 0.001f);
        // 80 points to the left takes the finger off the button while it is still down, which
        // cancels the press.
        moved(1, CGPointMake(at.x - 80, at.y));
        stepFrames(1);
        advance(0.3);
        EXPECT_FLOAT_EQ(c.button->scale(), 0.9f);
        // The finger is lifted outside, so no click follows; this also frees touch 1 for the next
        // button.
        ended(1, CGPointMake(at.x - 80, at.y));
        stepFrames(1);
    }
    EXPECT_TRUE(requestsOf(PvpListLayer::kCheckPath).empty()) << "a press slid off sends nothing";
    EXPECT_TRUE(probe_->names.empty());
}

TEST_P(PvpListTest, AChallengeKeepsTheOpponentPassesTheCheckAndOpensTheLineUp) {
    showPage();
    // The second row, since the first would give another background.
    PvpListItem* row = page_->itemList()[1].get();
    ASSERT_TRUE(row->pkShown());
    tap(centreOf(row->pkButton()));
    ASSERT_TRUE(settle());
    stepFrames(1);

    KWUC* state = KWUC::sharedKWUC();
    // The opponent is kept in KWUC because the check itself does not name one.
    EXPECT_EQ(state->pkUserID(), "10003");
    EXPECT_EQ(state->fightBG(), "2");
    const std::vector<json> checks = requestsOf(PvpListLayer::kCheckPath);
    ASSERT_EQ(checks.size(), 1u);
    // The check names no opponent: only the login keys go.
    std::vector<std::string> keys;
    for (const auto& [key, value] : checks[0]["params"].items()) keys.push_back(key);
    // Sorted so that the comparison does not hang on the order in which the parameters are listed.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"k", "s", "t", "u"}));
    // The probe notes the names of the pages asked for; the ladder itself stays up in the test.
    EXPECT_EQ(probe_->names, std::vector<std::string>{"LineUpLayer"});
}

TEST_P(PvpListTest, ARefusedCheckToastsItsMessageAndTheNextChallengeTakesItsPlace) {
    showPage();
    // The refusal comes inside a reply that is otherwise fine: "f_ret" of 0 refuses and "msg" is
    // what the toast says.
    answerWith(PvpListLayer::kCheckPath, {{"f_ret", "0"}, {"msg", "对手正在斗法"}});
    // The handler is called directly; the tap on the button is covered by the case before.
    page_->pkClick(page_->itemList()[0].get());
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_EQ(toasts(), std::vector<std::string>{"对手正在斗法"});
    EXPECT_TRUE(probe_->names.empty()) << "the page stays";
    KWUC* state = KWUC::sharedKWUC();
    // The opponent is stored even though the check refused, so the value is only good once the
    // line-up opens.
    EXPECT_EQ(state->pkUserID(), "20417") << "the refused opponent stays kept";
    EXPECT_EQ(state->fightBG(), "3");

    // The refusing rule is spent, so this check passes and the second row's opponent and
    // background replace the first's.
    page_->pkClick(page_->itemList()[1].get());
    ASSERT_TRUE(settle());
    stepFrames(1);
    EXPECT_EQ(state->pkUserID(), "10003");
    EXPECT_EQ(state->fightBG(), "2");
    EXPECT_EQ(probe_->names, std::vector<std::string>{"LineUpLayer"});
}

TEST_P(PvpListTest, TheOwnRowsButtonAndTheTabsLoadTheirPages) {
    showPage();
    tap(centreOf(page_->itemList()[2]->prizeButton()));
    stepFrames(1);
    PvpNavBar* bar = page_->pvpNavBar();
    // The ladder's own tab loads its page again even while the ladder is up, so four taps give
    // four names, with the salary page reached both by the row's button and by its tab.
    for (int type : {PvpNavBar::kLadder, PvpNavBar::kTeam, PvpNavBar::kSalary}) {
        tap(centreOf(bar->tab(type)));
        stepFrames(1);
    }
    EXPECT_EQ(probe_->names,
              (std::vector<std::string>{"SalaryLayer", "PvpListLayer", "PvpTeamLayer", "SalaryLayer"}));
}

TEST_P(PvpListTest, AnEmptyLadderHasNoRowsAndTheLeastContentHeight) {
    // An empty array is still a list: it is taken and clears the ladder, unlike a missing one,
    // which changes nothing.
    answerWith(PvpListLayer::kListPath, {{"list", json::array()}});
    showPage();
    EXPECT_TRUE(page_->itemList().empty());
    // No rows would make a height of 0; the content keeps at least 297.
    EXPECT_EQ(ScrollMan::sharedScrollMan()->scrollView()->contentSize().height, 297);
}

TEST_P(PvpListTest, AFailedRefusedOrListlessReplyLeavesTheLadderAsItWas) {
    struct Case {
        const char* what;
        json rule;          // for the second "pvp/players"
        const char* alert;  // null: none
    };
    // The first two cases end in an alert, the last two in silence. The third also carries new
    // figures for the player, rank 1 and count 9, which must not get through without a list; in
    // the fourth "list" is an object instead of an array.
    const Case cases[] = {
        {"a transport failure", {{"mode", "drop"}}, "网络错误，请稍后重试"},
        {"an error reply", {{"mode", "error"}, {"m", "天梯正在整理"}, {"c", "PVP01"}}, "天梯正在整理"},
        {"a reply without a list",
         {{"mode", "ok"},
          {"merge", {{"list", nullptr}, {"user", {{"f_ranking", "1"}, {"f_title", "天仙"}, {"f_pvp_counts", "9"}}}}}},
         nullptr},
        {"a list that is no list", {{"mode", "ok"}, {"merge", {{"list", {{"f_uid", "20417"}}}}}}, nullptr},
    };
    KWUC* state = KWUC::sharedKWUC();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showPage();
        // Holds the rows themselves, so the later comparison is by identity: rows rebuilt with the
        // same players would not pass.
        const std::vector<Ref<PvpListItem>> before = page_->itemList();
        ASSERT_EQ(before.size(), kLadderUids.size());
        // Drops what was recorded while the page came up, so the alert checked below belongs to
        // the failing reply.
        recorder_.clear();

        // A copy, as the cases are const; path and count are the same for all of them and are
        // added here.
        json rule = c.rule;
        rule["path"] = PvpListLayer::kListPath;
        rule["count"] = 1;
        ASSERT_TRUE(server().control(rule));
        // Loads again on the same page, since a new one would have no earlier rows to keep.
        page_->loadPage();
        ASSERT_TRUE(settle());
        stepFrames(1);

        expectAlert(c.alert);
        EXPECT_EQ(page_->itemList(), before) << "the same rows";
        // The references in before keep the rows alive in any event, so being in the tree has to
        // be checked on its own.
        for (const Ref<PvpListItem>& row : before) EXPECT_NE(row->parent(), nullptr);
        EXPECT_EQ(rowUids(), kLadderUids);
        EXPECT_EQ(state->userPvpRanking(), 120);
        EXPECT_EQ(state->userPvpTitle(), "真仙");
        EXPECT_EQ(state->userPvpCounts(), 3);
        EXPECT_EQ(page_->pvpNavBar()->rankLabel()->string(), "第120名");
        EXPECT_EQ(ScrollMan::sharedScrollMan()->scrollView()->contentSize().height, 5 * 86);
    }
}

// A ladder whose "user" lacks a readable rank or count (null, or no number)
// leaves the player's as they were: in KWUC, in the header, and in which
// rows may be challenged.
TEST_P(PvpListTest, ALadderReplyWithoutThePlayersFiguresLeavesThem) {
    KWUC* state = KWUC::sharedKWUC();
    // Three ways to be unreadable: null, a text that is no number, and a value of another type.
    for (const json& none : {json(nullptr), json("未上榜"), json::array()}) {
        SCOPED_TRACE(none.dump());
        // A plain ladder first puts 120 and 3 in place, so there is something for the incomplete
        // reply to leave alone.
        showPage();
        ASSERT_EQ(state->userPvpRanking(), 120);
        ASSERT_EQ(state->userPvpCounts(), 3);
        answerWith(PvpListLayer::kListPath, {{"user", {{"f_ranking", none}, {"f_title", "真仙"}, {"f_pvp_counts", none}}}});
        // This is a new page, so its header and buttons cannot have the figures from the old one;
        // they come from KWUC.
        showPage();
        EXPECT_EQ(state->userPvpRanking(), 120);
        EXPECT_EQ(state->userPvpCounts(), 3);
        EXPECT_EQ(page_->pvpNavBar()->rankLabel()->string(), "第120名");
        EXPECT_EQ(page_->pvpNavBar()->countLabel()->string(), "3");
        std::vector<bool> pkShown;
        for (const Ref<PvpListItem>& row : page_->itemList()) pkShown.push_back(row->pkShown());
        // The same pattern as for rank 120 above. A rank that fell to 0 would hide every challenge
        // button.
        EXPECT_EQ(pkShown, (std::vector<bool>{true, true, false, false, false}));
    }
}

TEST_P(PvpListProfiles, Screenshot) {
    // A plain dark layer on the scene at order -1 lies behind the root, so the shot has a backdrop
    // where the page draws nothing.
    scene_->addChild(ZTLayerColor::layerWithColor(ztColor4B{40, 36, 60, 255}), -1);
    showPage();
    advance(0.5);
    PvpNavBar* bar = page_->pvpNavBar();
    // These two checks compare drawn colours, so the shot is not saved unnoticed with the header
    // or the own row's background missing.
    expectFrameDrawn(bar->navBG(), {96, 62, 36});
    expectFrameDrawn(page_->itemList()[2]->background(), {240, 220, 130}, 0.03f, 0.15f);
    saveShot("PvpListLayer");
}
