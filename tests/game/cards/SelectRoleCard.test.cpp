// The card picker against the stand-in server (twelve cards, five a page):
// the marks of each scene's first page, the team string, the leadership cap,
// the four-member toast, the leader alert with its save, the level-up
// materials with their preview, toasts, limit and hand-over, the evolution
// and equip picks with their alerts and the tutorial's bypass, a change reply
// without a team, the title bar; a screenshot on both phone screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <climits>
#include <string>
#include <vector>

#include "engine/render/menus/ZTMenu.h"
#include "engine/render/menus/ZTMenuItem.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/cards/Filter.h"
#include "game/cards/RoleCardList.h"
#include "game/cards/SelectRoleCard.h"
#include "game/cards/SelectRoleCardNavBar.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/ScrollMan.h"
#include "game/shell/BottomToolsBar.h"
#include "tests/support/ScreenFixture.h"

namespace {

using nlohmann::json;

// One place of a stored team, with numbers as strings. Place 1 is marked as the leader, and an
// empty place carries "0" for both ids.
json place(int order, const char* card, const char* systemCard) {
    return {{"f_order", std::to_string(order)},
            {"f_player_card_id", card},
            {"f_system_card_id", systemCard},
            {"f_level", "1"},
            {"f_is_master", order == 1 ? "1" : "0"}};
}
// Just the two keys that the team getters give back, so their results can be compared with ==
// directly.
json slot(const char* card, const char* systemCard) {
    return {{"f_player_card_id", card}, {"f_system_card_id", systemCard}};
}

std::string playerCardIdOf(const RoleCardList* row) {
    return ztJsonString(ztJsonMember(*row->itemDict(), "f_player_card_id"));
}

// A row's marks: L leadership, U used, S ticked, A asks first, M level at its
// maximum, N level too low.
std::string marksOf(const RoleCardList* row) {
    // The letters come in a fixed order, so a ticked row that asks first reads "SA" and not "AS".
    // A row without marks gives "-", which keeps it apart from a missing text.
    std::string marks;
    if (row->isShowLp()) marks += 'L';
    if (row->isShowUsed()) marks += 'U';
    if (row->isSelected()) marks += 'S';
    if (row->isAlertUsed()) marks += 'A';
    if (row->isLevelEnough()) marks += 'M';
    if (row->isLevelNotEnough()) marks += 'N';
    return marks.empty() ? "-" : marks;
}

// Fixture that opens a card picker on stored teams and reads rows, tool bar, toasts and alerts
// back as short strings. The teams come from the game database, the materials and the items to be
// equipped from KWUC, so both are put in a known state before a picker opens.
class SelectRoleCardTest : public ScreenTest, public testing::WithParamInterface<const char*> {
protected:
    // The options are set in the constructor because SetUp runs after it and its base part already
    // prepares the screen.
    SelectRoleCardTest() {
        options_.recordOverlays = true;
        options_.rootLayer = true;
    }
    std::string profileKey() const override { return GetParam(); }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure()) return;
        // The teams must be stored before a picker opens, since its ticks and leadership start
        // from them.
        useDatabase("");
        ZTSpriteFrameCache* frames = ZTSpriteFrameCache::sharedSpriteFrameCache();
        for (const char* sheet :
             {"Common_Sheet.plist", "CommonBar_Sheet.plist", "List_Sheet.plist", "TitleSprite_Sheet.plist",
              "BSICardFrameSprite_Sheet.plist", "MCardFrameSprite_Sheet.plist", "Filter_Sheet.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
        KWUC* kwuc = KWUC::sharedKWUC();
        // Below the 18 the stage team needs, so the default state already shows the leadership
        // mark; tests that want free picks raise it.
        kwuc->setUserMaxLP(14);
        kwuc->setUserCamp(1);
        kwuc->setUserGold(100000);
        kwuc->setNeedTeach(0);
        kwuc->setCacheUpgradeDict(json::object());
        kwuc->setCacheWeaponDict(json::object());
        kwuc->setCacheZhenfaDict(json::object());
    }
    // The sort pop-up and the tool bar are shared objects that may still refer to this picker, so
    // they are closed before it goes. The tutorial flag and the selection are process-wide too and
    // are put back for the next test.
    void TearDown() override {
        Filter::sharedFilter()->close();
        BottomToolsBar::sharedBottomToolsBar()->close();
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = nullptr;
        KWUC::sharedKWUC()->setNeedTeach(0);
        KWUC::sharedKWUC()->cacheList() = json::array();
        ScreenTest::TearDown();
    }

    // The game database anew, with the stored teams: the stage team's leader
    // 501 with members 502 and 503, the PvP team's leader 502 with member 504.
    void useDatabase(const std::string& extraSql) {
        writeGameDatabase(extraSql);
        // An assertion that fails inside writeGameDatabase only leaves that function, so the teams
        // are not stored into a database that was not written.
        if (HasFatalFailure()) return;
        SqlMan* sql = SqlMan::sharedSqlMan();
        // The two empty places are written out as "0"; the PvP team below shows that a shorter
        // list is accepted as well.
        sql->resetPveTeam(json::array({place(1, "10000501", "1"), place(2, "10000502", "2"), place(3, "10000503", "3"),
                                       place(4, "0", "0"), place(5, "0", "0")}));
        sql->resetPvpTeam(json::array({place(1, "10000502", "2"), place(2, "10000504", "201")}));
    }

    // A new picker of the scene on the root layer, its first page in (the
    // rows slide into place only as frames pass).
    SelectRoleCard* open(int scene) {
        // Replaces the former picker, so the pointer returned is good until the next open. The
        // first page is in when this returns, but the rows have not slid into place yet.
        if (screen_) screen_->removeFromParentAndCleanup(true);
        screen_ = SelectRoleCard::layerWithScene(scene);
        root_->addChild(screen_.get());
        EXPECT_TRUE(settle());
        return screen_.get();
    }
    void nextPage() {
        screen_->pageNext(ScrollMan::sharedScrollMan());
        EXPECT_TRUE(settle());
    }
    // Looks on the page shown only. A miss is recorded as a failure and gives nullptr, which
    // tapRow turns into no tap at all.
    RoleCardList* row(const std::string& id) const {
        for (const Ref<RoleCardList>& r : screen_->itemList()) {
            if (playerCardIdOf(r.get()) == id) return r.get();
        }
        ADD_FAILURE() << "no row of card " << id;
        return nullptr;
    }
    void tapRow(const std::string& id) {
        if (RoleCardList* r = row(id)) screen_->rCLClick(r);
    }
    // "id:marks" of the rows shown, in order.
    std::string marks() const {
        // Cuts the first five characters of an id, so "10000501" reads as "501". Ids must be at
        // least that long, because substr throws past the end.
        std::string all;
        for (const Ref<RoleCardList>& r : screen_->itemList()) {
            all += (all.empty() ? "" : " ") + playerCardIdOf(r.get()).substr(5) + ":" + marksOf(r.get());
        }
        return all;
    }
    std::vector<std::string> toasts() const {
        // Gives the toasts since the recorder was last cleared, oldest first, so a test can check
        // their order as well as their wording.
        std::vector<std::string> texts;
        for (const auto& record : recorder_.recordsOf(Kind::Toast)) texts.push_back(record.text);
        return texts;
    }
    std::vector<std::string> alerts() const {
        std::vector<std::string> texts;
        for (const auto& record : recorder_.recordsOf(Kind::Alert)) texts.push_back(record.text);
        return texts;
    }
    std::string slaveIds() const {
        // Puts a comma after each id, so one member reads "10000505," and an empty team is the
        // empty string.
        std::string ids;
        for (const json& s : screen_->slaveCardList()) ids += ztJsonString(ztJsonMember(s, "f_player_card_id")) + ",";
        return ids;
    }
    std::vector<std::string> cacheIds() const {
        std::vector<std::string> ids;
        for (const json& card : KWUC::sharedKWUC()->cacheList()) {
            ids.push_back(ztJsonString(ztJsonMember(card, "f_player_card_id")));
        }
        return ids;
    }
    // What a label holds depends on the scene. With a team, 0 is the leadership used and allowed
    // and 1 the number of members; with level-up materials the labels are silver, count,
    // experience and the level reached.
    static std::string barText(int index) { return BottomToolsBar::sharedBottomToolsBar()->label(index)->string(); }

    float H() const { return winHeight_ / 2; }
    // The margin added on the taller screen, 45 against 1; the layout test places the scroller and
    // the title bar with it.
    float F() const { return winHeight_ == 568 ? 45.0f : 1.0f; }

    Ref<SelectRoleCard> screen_;
};

INSTANTIATE_TEST_SUITE_P(Screens, SelectRoleCardTest, testing::Values("iphone4", "iphone5"));

// The rules do not depend on the screen's height, so they run on one phone; the layout test stays
// on the base fixture and runs on both.
class SelectRoleCardPhone : public SelectRoleCardTest {};
INSTANTIATE_TEST_SUITE_P(Phone, SelectRoleCardPhone, testing::Values("iphone4"));

// The leader comes first, then four places filled up with 0, with a comma after the last one too.
// A null list counts as no members. With 13 leading members 12 and 13, the second 13 is sent as 0,
// so no card appears twice.
TEST(SelectRoleCardTeam, TheTeamStringHoldsTheLeaderAndFourPlacesEachFollowedByAComma) {
    struct Case {
        int master;
        json slaves;
        const char* team;
    };
    const Case cases[] = {
        {11, json::array({slot("12", "2"), slot("13", "3")}), "11,12,13,0,0,"},
        {11, json::array(), "11,0,0,0,0,"},
        {11, json(), "11,0,0,0,0,"},
        {11, json::array({slot("12", "2"), slot("13", "3"), slot("14", "4"), slot("15", "5")}), "11,12,13,14,15,"},
        // A member made leader keeps its place, sent as 0.
        {13, json::array({slot("12", "2"), slot("13", "3")}), "13,12,0,0,0,"},
        {0, json::array({slot("12", "2")}), "0,12,0,0,0,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.team);
        EXPECT_EQ(SelectRoleCard::teamString(c.master, c.slaves), c.team);
    }
}

TEST(SelectRoleCardPreview, MaterialsGiveTheirExperienceCutPerCardAndCostTheLevelTimesTheCountTimesAHundred) {
    // The figures are stored as strings, the way the card records carry them, so the reading of
    // strings is tested along with the sums.
    auto card = [](const char* id, int level, int base, int camp) {
        return json{{"f_id", id},
                    {"f_card_level", std::to_string(level)},
                    {"f_exp_base", std::to_string(base)},
                    {"f_camp", std::to_string(camp)}};
    };
    struct Case {
        const char* what;
        json materials;
        int userCamp;
        int levelled;  // the level of the card being levelled
        int experience, silver;
    };
    const Case cases[] = {
        {"own camp and camp 3", json::array({card("5", 10, 50, 1), card("309", 10, 50, 3)}), 1, 20, 1350, 4000},
        {"a spirit child of any camp", json::array({card("995", 3, 40, 1)}), 1, 7, 240, 700},
        {"992 to 997 double", json::array({card("992", 1, 10, 3), card("997", 1, 10, 2), card("998", 1, 10, 5)}), 2, 1,
         20 + 20 + 10, 300},
        {"camp 2 is its own for any other camp", json::array({card("5", 2, 10, 2), card("5", 2, 10, 1)}), 2, 1, 30 + 20,
         200},
        {"each product cut before the sum", json::array({card("5", 3, 7, 1), card("5", 3, 7, 3)}), 1, 1, 31 + 25, 200},
        {"none", json::array(), 1, 30, 0, 0},
        // Cards at the largest level: each figure and the sum stop at the int's limit.
        {"the largest levels", json::array({card("5", INT_MAX, 50, 1), card("992", INT_MAX, 50, 2)}), 1, INT_MAX,
         INT_MAX, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto preview =
            SelectRoleCard::materialPreview(c.materials, {{"f_card_level", std::to_string(c.levelled)}}, c.userCamp);
        EXPECT_EQ(preview.experience, c.experience);
        EXPECT_EQ(preview.silver, c.silver);
    }
}

// Opens the nine scenes in turn and compares the marks of their first page with the table. The
// stored teams decide scenes 0 to 3, the cards' levels 4 and 6, the card being levelled 5, and
// what a card carries 7 and 8.
TEST_P(SelectRoleCardPhone, EachScenesFirstPageShowsTheMarksOfItsRules) {
    KWUC* kwuc = KWUC::sharedKWUC();
    // Scene 5 sends this id as select_id and marks the card as used; the other scenes must leave
    // the key out.
    kwuc->setCacheUpgradeDict({{"f_player_card_id", "10000501"}});
    struct Case {
        int scene;
        const char* endpoint;
        const char* marks;  // cards 501 to 505: 1 / 1 / 5 / 5 leadership; levels 5/50, 4/50, 4/50, 30/60, 60/60
    };
    const Case cases[] = {
        // The stage team: leader 501, members 502 and 503 (18 leadership of 14).
        {0, "list/pvemonsterlist", "501:S 502:A 503:A 504:L 505:L"},
        {1, "list/pvelist", "501:U 502:S 503:S 504:L 505:L"},
        // The PvP team: leader 502, member 504 (21 leadership).
        {2, "list/pvpmonsterlist", "501:- 502:S 503:- 504:LA 505:L"},
        {3, "list/pvplist", "501:L 502:U 503:L 504:S 505:L"},
        {4, "list/uplist", "501:- 502:- 503:- 504:- 505:M"},
        {5, "list/eatlist", "501:U 502:- 503:- 504:- 505:-"},
        {6, "list/evlovelist", "501:N 502:N 503:N 504:N 505:-"},
        {7, "list/equiplist", "501:- 502:A 503:- 504:- 505:-"},
        {8, "list/equipzhenfalist", "501:- 502:- 503:A 504:- 505:-"},
    };
    // Gives card 502 a treasure and card 503 a formation. Without it the last two scenes would
    // have nothing to ask about.
    useVariants({"fitted_cards"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        open(c.scene);
        // Stops the table at the first failure of any kind, since a picker that did not open
        // properly would only add misleading mismatches.
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(marks(), c.marks);
        const std::vector<json> sent = requestsOf(c.endpoint);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["params"].value("page", ""), "1");
        EXPECT_EQ(sent[0]["params"].value("type", ""), "0");
        // The default "-" stands for an absent key, so this also proves that the key is not sent,
        // not even empty.
        EXPECT_EQ(sent[0]["params"].value("select_id", "-"), c.scene == 5 ? "10000501" : "-");
        for (const Ref<RoleCardList>& r : screen_->itemList()) {
            EXPECT_EQ(r->funType(), c.scene == 5 ? RoleCardList::kExperience : RoleCardList::kPicker);
        }
        EXPECT_TRUE(nodeShowing(SelectRoleCardNavBar::titleOf(c.scene), screen_->navBar()));
    }
    // Checked after the loop because it covers all the openings: a mark for a question must not
    // raise the question by itself.
    EXPECT_TRUE(alerts().empty());
}

// Tests the boundary. With 90 of 100 used, 10 are left: the card that needs 11 is blocked, while
// the one that needs exactly 10 may join. Once it has, the bar reads 100/100 and the cards outside
// the team are marked, but not the leader or the ticked member.
TEST_P(SelectRoleCardPhone, TheLeadershipLeftDecidesWhichMemberMayBeTicked) {
    // The leader needs 90 of 100; card 504 needs 11 and card 505 needs 10.
    useDatabase(
        "UPDATE t_card SET f_need_lp=90 WHERE f_id=1; UPDATE t_card SET f_need_lp=11 WHERE f_id=201; "
        "UPDATE t_card SET f_need_lp=10 WHERE f_id=202;");
    // Must follow useDatabase, which stores the usual team of three; here the leader stands alone
    // so that the sum is exactly 90.
    SqlMan::sharedSqlMan()->resetPveTeam(json::array({place(1, "10000501", "1")}));
    KWUC::sharedKWUC()->setUserMaxLP(100);
    open(SelectRoleCard::kPveSlave);
    EXPECT_EQ(screen_->curLPValue(), 90);
    EXPECT_EQ(barText(0), "90/100");
    EXPECT_EQ(barText(1), "0/4");
    EXPECT_EQ(marks(), "501:U 502:- 503:- 504:L 505:-");

    tapRow("10000504");
    EXPECT_EQ(slaveIds(), "") << "the leadership mark blocks the pick";
    tapRow("10000505");
    EXPECT_EQ(slaveIds(), "10000505,");
    EXPECT_EQ(screen_->curLPValue(), 100);
    EXPECT_EQ(barText(0), "100/100");
    EXPECT_EQ(barText(1), "1/4");
    EXPECT_EQ(marks(), "501:U 502:L 503:L 504:L 505:S");
    // The leader is on the page but marked as used, so a tap must not make it a member as well.
    tapRow("10000501");
    EXPECT_EQ(slaveIds(), "10000505,") << "the leader is used here";
}

// The leader is a card of the second page and the limit is 1000, so neither the leader rule nor
// leadership can be what refuses the fifth member. After an untick the remaining members close up,
// which the saved team string shows.
TEST_P(SelectRoleCardPhone, AFifthMemberIsRefusedWithAToastAndATickedOneStillLeaves) {
    SqlMan::sharedSqlMan()->resetPveTeam(json::array({place(1, "10000506", "301"), place(2, "10000502", "2"),
                                                      place(3, "10000503", "3"), place(4, "10000504", "201")}));
    KWUC::sharedKWUC()->setUserMaxLP(1000);
    open(SelectRoleCard::kPveSlave);
    // Fills the fourth and last place, the largest team that passes without a toast.
    tapRow("10000505");
    EXPECT_EQ(slaveIds(), "10000502,10000503,10000504,10000505,");
    EXPECT_TRUE(toasts().empty());
    tapRow("10000501");
    EXPECT_EQ(toasts(), std::vector<std::string>{"只能上阵4位副将"});
    EXPECT_EQ(slaveIds(), "10000502,10000503,10000504,10000505,");
    EXPECT_EQ(marksOf(row("10000501")), "-");
    tapRow("10000503");
    EXPECT_EQ(slaveIds(), "10000502,10000504,10000505,");
    EXPECT_EQ(barText(1), "3/4");

    // The save sends the edited team, and the reply's team is stored.
    screen_->bottomToolsClick(BottomToolsBar::sharedBottomToolsBar());
    ASSERT_TRUE(settle());
    const std::vector<json> sent = requestsOf("card/change");
    ASSERT_EQ(sent.size(), 1u);
    // 503 has left and the others moved up, so the single 0 stands at the end.
    EXPECT_EQ(sent[0]["params"].value("team", ""), "10000506,10000502,10000504,10000505,0,");
    EXPECT_EQ(probe_->names, std::vector<std::string>{"MainLayer"});
    EXPECT_EQ(SqlMan::sharedSqlMan()->getSlaveCard(),
              json::array({slot("10000502", "2"), slot("10000504", "201"), slot("10000505", "202")}));
}

// The tutorial flag lets an equip pick through without its question, but not this one. On
// confirming, 503 becomes leader while staying in the member list, hence the mark "SA" and the 0
// in its place when the team is sent. The former leader drops out of the team.
TEST_P(SelectRoleCardPhone, AMemberMadeLeaderAsksFirstEvenInTheTutorialAndLeavesItsPlaceEmpty) {
    KWUC::sharedKWUC()->setUserMaxLP(100);
    KWUC::sharedKWUC()->setNeedTeach(1);
    open(SelectRoleCard::kPveMaster);
    EXPECT_EQ(barText(0), "18/100");
    // A tap on the card that already leads must raise neither an alert nor a change.
    tapRow("10000501");
    EXPECT_TRUE(alerts().empty()) << "the leader itself does nothing";

    tapRow("10000503");
    ASSERT_EQ(alerts(), std::vector<std::string>{"此卡已任命为副将，是否替换为主将？"});
    const auto alert = recorder_.recordsOf(Kind::Alert).back();
    EXPECT_TRUE(alert.options.twoButtons);
    EXPECT_EQ(alert.layer, root_.get());
    EXPECT_EQ(screen_->masterCardID(), 10000501) << "nothing before the answer";
    ASSERT_TRUE(recorder_.confirmLastAlert());
    EXPECT_EQ(screen_->masterCardID(), 10000503);
    EXPECT_EQ(screen_->masterCardSystemID(), 3);
    EXPECT_EQ(marks(), "501:- 502:A 503:SA 504:- 505:-");
    // The sum falls from 18 to 12 because 501 has left, and 503 is not added a second time for its
    // old place.
    EXPECT_EQ(barText(0), "12/100") << "the leader counted once";

    screen_->bottomToolsClick(BottomToolsBar::sharedBottomToolsBar());
    ASSERT_TRUE(settle());
    const std::vector<json> sent = requestsOf("card/change");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"].value("team", ""), "10000503,10000502,0,0,0,");
    EXPECT_EQ(SqlMan::sharedSqlMan()->getMasterCard(), slot("10000503", "3"));
}

// Hands replies straight to the picker, without the server. A list that is missing, a string or
// null leaves the stored teams alone, yet the picker still goes on to its next screen.
TEST_P(SelectRoleCardPhone, AChangeReplyWithoutATeamKeepsTheStoredOne) {
    SqlMan* sql = SqlMan::sharedSqlMan();
    const json master = sql->getMasterCard();
    const json slaves = sql->getSlaveCard();
    // Makes sure there is a real team to lose, because two empty lists would compare equal as
    // well.
    ASSERT_EQ(slaves.size(), 2u);
    for (int scene : {SelectRoleCard::kPveSlave, SelectRoleCard::kPvpSlave}) {
        SCOPED_TRACE(scene);
        open(scene);
        const json pvpMaster = sql->getPvpMasterCard();
        for (const json& reply : {json::object(), json{{"list", "none"}}, json{{"list", nullptr}}}) {
            probe_->names.clear();
            screen_->changeFinished(reply);
            EXPECT_EQ(sql->getMasterCard(), master);
            EXPECT_EQ(sql->getSlaveCard(), slaves);
            EXPECT_EQ(sql->getPvpMasterCard(), pvpMaster);
            EXPECT_EQ(probe_->names,
                      std::vector<std::string>{scene == SelectRoleCard::kPveSlave ? "MainLayer" : "PvpTeamLayer"});
        }
    }
    // An empty list is a team of its own: it is stored.
    screen_->changeFinished({{"list", json::array()}});
    // The loop ended on the PvP scene, so the empty list went to that team, whose leader now reads
    // as "0".
    EXPECT_EQ(sql->getPvpMasterCard(), slot("0", "0"));
}

// Follows a selection through ticking, limits, paging, saving and the next opening. Cost is the
// level of the card being levelled x the count x 100, so two materials cost exactly the 1000 in
// hand and raise no toast, while a third makes it 1500.
TEST_P(SelectRoleCardPhone, MaterialsAreKeptInTheCacheWithTheirPreviewUpToFive) {
    KWUC* kwuc = KWUC::sharedKWUC();
    kwuc->setUserGold(1000);
    kwuc->setCacheUpgradeDict({{"f_player_card_id", "10000501"},
                               {"f_card_level", "5"},
                               {"f_exp", "0"},
                               {"f_exp_type", "1"},
                               {"f_max_level", "20"}});
    // A selection and an experience left over on purpose, so that the checks after the opening
    // prove both are cleared.
    kwuc->cacheList() = json::array({json{{"f_player_card_id", "1"}}});
    kwuc->setCacheGetExp(9);
    open(SelectRoleCard::kForUpgrade);
    EXPECT_TRUE(kwuc->cacheList().empty()) << "a new scene starts without materials";
    EXPECT_FLOAT_EQ(kwuc->cacheGetExp(), 0);
    // The bar is shared, so it may be visible elsewhere; what counts is that it does not show
    // under this picker.
    EXPECT_FALSE(BottomToolsBar::sharedBottomToolsBar()->isVisible() &&
                 BottomToolsBar::sharedBottomToolsBar()->parent() == screen_.get());

    // The card being levelled is in the list but may not be spent on itself.
    tapRow("10000501");
    EXPECT_TRUE(kwuc->cacheList().empty()) << "the card being levelled";
    tapRow("10000502");
    tapRow("10000503");
    // Two cards of the player's camp at level 4, 30 a level: 180 each.
    EXPECT_EQ(cacheIds(), (std::vector<std::string>{"10000502", "10000503"}));
    // 4 x 30 x 1.5 for the own camp is 180 per card.
    EXPECT_FLOAT_EQ(kwuc->cacheGetExp(), 360);
    EXPECT_EQ(kwuc->cacheNeedGold(), 1000);
    BottomToolsBar* bar = BottomToolsBar::sharedBottomToolsBar();
    EXPECT_EQ(bar->parent(), screen_.get());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(barText(0), "1000");
    EXPECT_EQ(barText(1), "2");
    EXPECT_EQ(barText(2), "360");
    // Asks the same level table with the same experience type, so the check does not depend on the
    // table's figures. It starts from 0 because the card has no experience yet.
    EXPECT_EQ(barText(3), std::to_string(SqlMan::sharedSqlMan()->countLevelByExp(360, 1)));
    EXPECT_TRUE(toasts().empty());
    EXPECT_EQ(marks(), "501:U 502:S 503:S 504:- 505:-");

    // Silver short of the cost: 5 x 3 x 100 > 1000; the level-60 card takes it past level 20.
    tapRow("10000505");
    EXPECT_EQ(kwuc->cacheNeedGold(), 1500);
    // One tap crosses both limits, and the toast about silver comes before the one about the
    // level.
    EXPECT_EQ(toasts(),
              (std::vector<std::string>{"大仙，修真需要的银两不够啦！", "将星马上就满级啦！选再多也是浪费啊..."}));
    EXPECT_EQ(barText(3), "MAX");
    tapRow("10000504");
    // Page 2: a fifth is taken, a sixth refused without a word.
    nextPage();
    tapRow("10000506");
    const std::size_t toastCount = toasts().size();
    tapRow("10000507");
    // The order is that of the ticks and not of the rows: 505 was taken before 504. The sixth card
    // is missing.
    EXPECT_EQ(cacheIds(), (std::vector<std::string>{"10000502", "10000503", "10000505", "10000504", "10000506"}));
    EXPECT_EQ(toasts().size(), toastCount);
    EXPECT_EQ(marksOf(row("10000507")), "-");
    // Page 1 again: the same cards come back ticked; a tick taken away leaves the cache.
    screen_->pageUp(ScrollMan::sharedScrollMan());
    ASSERT_TRUE(settle());
    // Rows are marked from the cached selection, so the ticks survive a trip to another page.
    EXPECT_EQ(marks(), "501:U 502:S 503:S 504:S 505:S");
    tapRow("10000505");
    EXPECT_EQ(cacheIds(), (std::vector<std::string>{"10000502", "10000503", "10000504", "10000506"}));
    EXPECT_EQ(barText(1), "4");

    // The save keeps the selection for the level-up screen; the next scene empties it.
    screen_->bottomToolsClick(bar);
    // The save needs no request; the level-up screen finds the selection in the cache.
    EXPECT_EQ(probe_->names, std::vector<std::string>{"UpgradeLayer"});
    EXPECT_EQ(kwuc->cacheList().size(), 4u);
    open(SelectRoleCard::kEvolve);
    EXPECT_TRUE(kwuc->cacheList().empty());
}

// Goes through the scenes one by one. Only the material scene has something to drop, so one card
// is ticked there first to make the empty cache at the end mean something.
TEST_P(SelectRoleCardPhone, TheReturnButtonLeadsBackAndDropsTheMaterials) {
    KWUC* kwuc = KWUC::sharedKWUC();
    // The card being levelled is 501, which leaves 502 free as a material.
    kwuc->setCacheUpgradeDict({{"f_player_card_id", "10000501"}, {"f_card_level", "5"}, {"f_max_level", "50"}});
    for (int scene = 0; scene < SelectRoleCard::kSceneCount; ++scene) {
        SCOPED_TRACE(scene);
        open(scene);
        if (scene == SelectRoleCard::kForUpgrade) tapRow("10000502");
        EXPECT_EQ(kwuc->cacheList().size(), scene == SelectRoleCard::kForUpgrade ? 1u : 0u);
        probe_->names.clear();
        screen_->navBar()->returnLayer(nullptr);
        EXPECT_EQ(probe_->names, std::vector<std::string>{SelectRoleCardNavBar::returnScreenOf(scene)});
        EXPECT_TRUE(kwuc->cacheList().empty());
    }
    // The loop compares with the same function the button may rely on, so two names are written
    // out here to pin its results down.
    EXPECT_EQ(std::string(SelectRoleCardNavBar::returnScreenOf(SelectRoleCard::kPvpSlave)), "PvpTeamLayer");
    EXPECT_EQ(std::string(SelectRoleCardNavBar::returnScreenOf(SelectRoleCard::kEquipZhenfa)), "ZhenfaLayer");
}

// The two scenes judge the level in opposite ways: card 505 at 60 of 60 is refused for levelling
// up and taken for evolving, and card 504 at 30 of 60 the other way round.
TEST_P(SelectRoleCardPhone, TheLevelUpAndEvolutionScenesHandOverOnlyTheCardsTheyMayTake) {
    KWUC* kwuc = KWUC::sharedKWUC();
    open(SelectRoleCard::kUpgrade);
    tapRow("10000505");
    EXPECT_TRUE(probe_->names.empty()) << "at its maximum level";
    tapRow("10000504");
    EXPECT_EQ(probe_->names, std::vector<std::string>{"UpgradeLayer"});
    EXPECT_EQ(kwuc->cacheUpgradeDict(), *row("10000504")->itemDict());

    probe_->names.clear();
    open(SelectRoleCard::kEvolve);
    tapRow("10000504");
    EXPECT_TRUE(probe_->names.empty()) << "below its maximum level";
    tapRow("10000505");
    EXPECT_EQ(probe_->names, std::vector<std::string>{"EvolveLayer"});
    EXPECT_EQ(ztJsonString(ztJsonMember(kwuc->cacheEvolveDict(), "f_player_card_id")), "10000505");
}

// Runs each equip scene twice, without and with the tutorial. Without it the request waits for the
// answer to the alert; with it the tap sends the request at once. Either way one change goes out
// and the item's cache is empty afterwards.
TEST_P(SelectRoleCardPhone, AFittedCardAsksWithTheNameOfWhatItCarriesUnlessTheTutorialRuns) {
    useVariants({"fitted_cards"});
    KWUC* kwuc = KWUC::sharedKWUC();
    struct Case {
        int scene;
        const char* card;
        const char* alert;
        const char* path;
        const char* key;
        const char* screen;
    };
    const Case cases[] = {
        {SelectRoleCard::kEquipWeapon, "10000502", "此卡已装备[打神鞭]，是否替换？", "weapon/change", "weapon_id",
         "WeaponLayer"},
        {SelectRoleCard::kEquipZhenfa, "10000503", "此卡已装备[九曲黄河阵]，是否替换？", "zhenfa/change", "zhenfa_id",
         "ZhenfaLayer"},
    };
    for (const Case& c : cases) {
        for (const bool tutorial : {false, true}) {
            SCOPED_TRACE(std::string(c.path) + (tutorial ? " in the tutorial" : ""));
            // Filled anew in each round because a finished change empties the cache, and the
            // request takes its item id from here.
            kwuc->setCacheWeaponDict({{"f_player_weapon_id", "77"}});
            kwuc->setCacheZhenfaDict({{"f_player_zhenfa_id", "88"}});
            kwuc->setNeedTeach(tutorial ? 1 : 0);
            recorder_.clear();
            probe_->names.clear();
            // Starts the request log afresh, so that exactly one change can be expected per round.
            // The variant is chosen after the reset and before the opening that loads the cards.
            server().reset();
            useVariants({"fitted_cards"});
            open(c.scene);
            tapRow(c.card);
            if (!tutorial) {
                EXPECT_EQ(alerts(), std::vector<std::string>{c.alert});
                EXPECT_TRUE(recorder_.recordsOf(Kind::Alert).back().options.twoButtons);
                // Lets anything pending through first; otherwise a request sent too early could go
                // unnoticed.
                ASSERT_TRUE(settle());
                EXPECT_TRUE(requestsOf(c.path).empty()) << "nothing before the answer";
                ASSERT_TRUE(recorder_.confirmLastAlert());
            } else {
                EXPECT_TRUE(alerts().empty());
            }
            ASSERT_TRUE(settle());
            const std::vector<json> sent = requestsOf(c.path);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0]["params"].value("card_id", ""), c.card);
            EXPECT_EQ(sent[0]["params"].value(c.key, ""), c.scene == SelectRoleCard::kEquipWeapon ? "77" : "88");
            EXPECT_EQ(probe_->names, std::vector<std::string>{c.screen});
            EXPECT_TRUE(
                (c.scene == SelectRoleCard::kEquipWeapon ? kwuc->cacheWeaponDict() : kwuc->cacheZhenfaDict()).empty());
        }
    }
    // A bare card goes through at once.
    kwuc->setNeedTeach(0);
    recorder_.clear();
    open(SelectRoleCard::kEquipWeapon);
    tapRow("10000501");
    // Card 501 carries nothing, so no question comes even though the tutorial is off.
    EXPECT_TRUE(alerts().empty());
    ASSERT_TRUE(settle());
    EXPECT_EQ(requestsOf("weapon/change").back()["params"].value("card_id", ""), "10000501");
}

// Checks the layout on both screen heights, then sorts through the pop-up. The scroller's bottom
// is 38 on either phone, 240 - 201 - 1 and 284 - 201 - 45, and the extra room goes into its
// height.
TEST_P(SelectRoleCardTest, TheScreenItsTitleBarAndToolBarStandWhereTheyBelong) {
    KWUC::sharedKWUC()->setUserMaxLP(45);
    open(SelectRoleCard::kPveSlave);
    // Gives the rows time to slide in, since open returns before they have moved.
    stepSeconds(0.5);
    ScrollMan* scroller = ScrollMan::sharedScrollMan();
    EXPECT_EQ(scroller->parent(), screen_.get());
    EXPECT_EQ(scroller->position(), CGPointMake(0, H() - 201 - F()));
    EXPECT_FLOAT_EQ(scroller->scrollViewSize().height, 320 + 2 * F());
    EXPECT_TRUE(scroller->arrowLeftMenu()->isVisible()) << "three pages";
    EXPECT_FLOAT_EQ(scroller->scrollView()->contentSize().height, 550);
    const auto& rows = screen_->itemList();
    ASSERT_EQ(rows.size(), 5u);
    const float w = rows[0]->contentSize().width;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Five rows with a pitch of 110 fill the 550 of content. The first centre is half a pitch
        // below the top at 495, and the last stands at 55.
        EXPECT_EQ(rows[i]->position(), CGPointMake(w / 2 + 10, 495 - 110 * float(i))) << i;
    }

    SelectRoleCardNavBar* bar = screen_->navBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->navBG()->position(), CGPointMake(160, H() + F() + 133));
    EXPECT_EQ(bar->title()->position(), CGPointMake(160, H() + F() + 133));
    EXPECT_EQ(bar->returnButton()->position(), CGPointMake(160 - 105, H() + F() + 140));
    EXPECT_EQ(bar->filterButton()->position(), CGPointMake(160 + 108, H() + F() + 140));
    // Compared with the bar's own constant, so a change of priority there does not have to be
    // repeated here.
    EXPECT_EQ(bar->returnButton()->touchPriority(), SelectRoleCardNavBar::kTouchPriority);
    EXPECT_TRUE(nodeShowing("SelectSlaveCardTitle", bar));
    EXPECT_TRUE(nodeShowing("ButtonBrownOrderOff", bar));

    BottomToolsBar* tools = BottomToolsBar::sharedBottomToolsBar();
    EXPECT_EQ(tools->parent(), screen_.get());
    EXPECT_EQ(tools->parentCommander(), screen_.get());
    // The team needs 18 and the limit was raised to 45, so cards outside it are not marked after
    // the sorting below.
    EXPECT_EQ(barText(0), "18/45");
    EXPECT_EQ(barText(1), "2/4");

    // The sort pop-up over the bar reloads page 1 of the picker's list with the code.
    tapOn("ButtonBrownOrderOff");
    stepSeconds(0.2);
    Filter* filter = Filter::sharedFilter();
    EXPECT_EQ(filter->parentLayer(), bar);
    // Confirms the choice directly instead of tapping it; the name "time" is sent to the server as
    // type 5.
    filter->filterConfirm("time");
    ASSERT_TRUE(settle());
    stepSeconds(0.5);
    EXPECT_EQ(requestsOf("list/pvelist").back()["params"].value("type", ""), "5");
    EXPECT_EQ(playerCardIdOf(screen_->itemList()[0].get()), "10000502") << "newest first";
    // The new order brings other rows onto the page, yet 502 and 503 are still ticked because the
    // members belong to the picker and not to its rows.
    EXPECT_EQ(marks(), "502:S 503:S 504:- 505:- 506:-") << "the edits stay across reloads";
    saveShot("SelectRoleCard");
}

}  // namespace
