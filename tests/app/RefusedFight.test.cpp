// A fight the server refuses, as a player meets it, in three headless runs of
// the client against the stand-in server: each start of a battle from the
// line-up gets a refusal (the server's message, an HTTP error, an empty,
// cut-off or unreadable body), the battle scene leaves at once for the list
// the fight came from, and the alert there says why; its button takes it
// down and the list works again, which the next start from it shows. One
// run goes through the normal and the hard stages, one through the PvP
// ladder and the enemy list, one into the forced tutorial's first fight.
// The scene trees of the marks tell it.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// The alert's own text, when a reply said nothing readable.
constexpr const char* kBusy = "系统繁忙, 请稍候重试";

// One refused start: the reply the server gives, the list it comes back to
// and the message the alert shows there.
struct Refusal {
    const char* name;
    nlohmann::json rule;  // without "path"
    const char* list;
    const char* message;
};

// A reply given as it stands.
nlohmann::json raw(int status, const nlohmann::json& body) {
    nlohmann::json rule = {{"mode", "raw"}, {"status", status}, {"contentType", "text/html"}};
    rule.update(body);
    return rule;
}

class RefusedFightTest : public ClientRunTest {
protected:
    // The refusals, in the order the script meets them, each on its path.
    void refuse(const std::string& path, const std::vector<Refusal>& refusals) {
        for (const Refusal& r : refusals) {
            nlohmann::json rule = r.rule;
            rule["path"] = path;
            ASSERT_TRUE(server_.control(rule)) << r.name;
        }
    }

    // The mark shows the list under an alert that is up, with the message,
    // on the root scene that replaced the battle; and no battle scene.
    void expectAlertOnList(const std::string& mark, const Refusal& r) const {
        SCOPED_TRACE(mark + ": " + r.name);
        const nlohmann::json scene = tree(mark);
        EXPECT_TRUE(shows(mark, r.list)) << scene.dump(1);
        EXPECT_FALSE(shows(mark, "FightLayer"));
        EXPECT_FALSE(shows(mark, "HardFightLayer"));
        const nlohmann::json* root =
            findNode(scene, [](const nlohmann::json& n) { return n.value("class", "") == "RootLayer"; });
        ASSERT_NE(root, nullptr) << scene.dump(1);
        const nlohmann::json* alert =
            findNode(*root, [](const nlohmann::json& n) { return n.value("class", "") == "ZTAlert"; });
        ASSERT_NE(alert, nullptr) << "the alert went with the battle scene";
        EXPECT_TRUE(alert->value("visible", false));
        EXPECT_NE(findNode(*alert, [&](const nlohmann::json& n) { return n.value("text", "") == r.message; }), nullptr)
            << alert->dump(1);
        EXPECT_EQ(countNodes(scene, "ZTAlert"), 1);
    }

    // The script of one refused start: the way from where it stands to the
    // line-up, the start, the mark and the alert's button.
    static std::string refusedStart(const std::string& toLineUp, const std::string& mark) {
        return toLineUp + "tapFrame PveLineUpStartButtonOff\nwait 1.0\nmark " + mark +
               "\nwait 0.1\ntapFrame ConfirmButtonOff\nwait 0.3\n";
    }
    // `count` refused starts from the same list, marked prefix0, prefix1, ...
    static std::string refusedStarts(const std::string& toLineUp, const std::string& prefix, std::size_t count) {
        std::string script;
        for (std::size_t i = 0; i < count; ++i) script += refusedStart(toLineUp, prefix + std::to_string(i));
        return script;
    }
    // The marks prefix0, prefix1, ... of the refusals.
    void expectAlertsOnList(const std::string& prefix, const std::vector<Refusal>& refusals) const {
        for (std::size_t i = 0; i < refusals.size(); ++i) expectAlertOnList(prefix + std::to_string(i), refusals[i]);
    }

    // The mark shows the list with no alert up.
    void expectListAlone(const std::string& mark, const char* list) const {
        SCOPED_TRACE(mark);
        EXPECT_TRUE(shows(mark, list)) << tree(mark).dump(1);
        const nlohmann::json* alert =
            findNode(tree(mark), [](const nlohmann::json& n) { return n.value("class", "") == "ZTAlert"; });
        EXPECT_TRUE(alert == nullptr || !alert->value("visible", true)) << "the alert's button took it down";
    }
};

// Each list comes under the wait overlay (at least 0.6 s, taking every
// touch): the steps wait 0.8 s. The refused battle leaves within a frame.
TEST_F(RefusedFightTest, StageFightsRefusedSayWhyOnTheStageList) {
    prepare({});
    const std::vector<Refusal> stages = {
        {"an error with a message", {{"mode", "error"}, {"m", "服务器维护中"}}, "TrialSubLayer", "服务器维护中"},
        {"an error with an empty message", {{"mode", "error"}, {"m", ""}}, "TrialSubLayer", kBusy},
        {"an HTTP 500", raw(500, {{"body", "<h1>Internal Server Error</h1>"}}), "TrialSubLayer", kBusy},
        {"an HTTP 404", raw(404, {{"body", "Not Found"}}), "TrialSubLayer", kBusy},
        {"an empty body", raw(200, {{"body", ""}}), "TrialSubLayer", kBusy},
        {"a cut-off body", raw(200, {{"body", "{\"r\":1,\"m\":\"\",\"d\":\"3q2+7w"}}), "TrialSubLayer", kBusy},
        {"an unreadable body", raw(200, {{"bodyBase64", "/wCA/v8Afw=="}}), "TrialSubLayer", kBusy},
    };
    const std::vector<Refusal> hard = {
        {"a hard stage refused", {{"mode", "error"}, {"m", "体力不足"}}, "TrialSubLayer", "体力不足"},
        {"a hard stage's HTTP 500", raw(500, {{"body", "oops"}}), "TrialSubLayer", kBusy},
    };
    refuse("fight/do", stages);
    refuse("HardFight/do", hard);

    std::string script = loginScript(false, false);
    script += "wait 0.5\ntapFrame MainBottomTrialOff\nwait 0.8\n";
    script += "tapText 西岐城外\nwait 0.8\n";
    script += refusedStarts("tapText 西岐城外·一\nwait 0.8\ntapText 云中子\nwait 0.8\n", "stage", stages.size());
    script += "mark stage-closed\nwait 0.1\n";
    // Back to the groups, and the hard ones.
    script += "tapFrame CommonReturnButtonOff\nwait 0.8\n";
    script += "tapFrame TrialNavHardOff\nwait 0.8\ntapText 西岐城外·险\nwait 0.8\n";
    script += refusedStarts("tapText 西岐城外·险一\nwait 0.8\ntapText 云中子\nwait 0.8\n", "hard", hard.size());
    script += "mark hard-closed\nwait 0.1\n";
    const ClientRun result = run(script);
    keepShots("refused-fight-shots", "stages");
    ASSERT_EQ(result.status, 0) << result.output;

    expectAlertsOnList("stage", stages);
    expectListAlone("stage-closed", "TrialSubLayer");
    expectAlertsOnList("hard", hard);
    expectListAlone("hard-closed", "TrialSubLayer");
    // Every start asked once: each closed alert left the list working.
    EXPECT_EQ(requestsOf("fight/do").size(), stages.size());
    EXPECT_EQ(requestsOf("HardFight/do").size(), hard.size());
}

// The ladder's fights and a revenge from the enemy list, refused.
TEST_F(RefusedFightTest, PlayerFightsRefusedSayWhyOnTheLadderAndTheEnemyList) {
    // A level 16 player: the ladder is open.
    prepare({"pvp_fighter"});
    const std::vector<Refusal> fights = {
        {"a ladder fight refused", {{"mode", "error"}, {"m", "对手正在战斗中"}}, "PvpListLayer", "对手正在战斗中"},
        {"a ladder fight's HTTP 404", raw(404, {{"body", "Not Found"}}), "PvpListLayer", kBusy},
        {"a revenge's empty body", raw(200, {{"body", ""}}), "EnemyLayer", kBusy},
    };
    refuse("pk/do", fights);

    std::string script = loginScript(false, false);
    script += "wait 0.5\ntapFrame MainBottomPvpOff\nwait 1.0\n";
    script += refusedStarts("tapFrame ButtonPVPOff\nwait 1.0\n", "fight", 2);
    script += "mark ladder-closed\nwait 0.1\n";
    script += refusedStart(
        "tapFrame MainBottomFriendOff\nwait 1.5\ntapFrame FriendNavEnemyOff\nwait 1.5\n"
        "tapFrame ButtonAvengeOff\nwait 1.5\n",
        "fight2");
    script += "mark enemies-closed\nwait 0.1\n";
    const ClientRun result = run(script);
    keepShots("refused-fight-shots", "players");
    ASSERT_EQ(result.status, 0) << result.output;

    expectAlertsOnList("fight", fights);
    expectListAlone("ladder-closed", "PvpListLayer");
    expectListAlone("enemies-closed", "EnemyLayer");
    EXPECT_EQ(requestsOf("pk/do").size(), fights.size());
}

// The forced tutorial's first fight (the lost one), refused: the alert is on
// the stage list, and its button takes it down.
TEST_F(RefusedFightTest, TheTutorialsFightRefusedSaysWhyOnTheStageList) {
    // A new account's game through the forced tutorial.
    prepare({"tutorial"});
    const Refusal refusal = {
        "the lost fight refused", {{"mode", "error"}, {"m", "服务器维护中"}}, "TrialSubLayer", "服务器维护中"};
    refuse("teacher/lose", {refusal});

    std::string script = loginScript(false, false);
    script += "wait 0.5\ntapFrame RegSelCampZOff\nwait 0.4\ntapText 确定\nwait 1.5\n";
    script += "tapFrame RegSelRoleBtnConfirmOff\nwait 1.3\ntapFrame BeginSkip\nwait 2.5\n";
    script += "tapFrame MainBottomTrialOff\nwait 1.5\ntapText 西岐城外\nwait 1.5\n";
    script += refusedStart("tapText 西岐城外·一\nwait 1.5\ntapFrame CommonSkipButtonOff\nwait 1.5\n", "lesson0");
    script += "mark closed\nwait 0.1\n";
    const ClientRun result = run(script);
    keepShots("refused-fight-shots", "tutorial");
    ASSERT_EQ(result.status, 0) << result.output;

    expectAlertsOnList("lesson", {refusal});
    expectListAlone("closed", "TrialSubLayer");
    EXPECT_EQ(requestsOf("teacher/lose").size(), 1u);
}

}  // namespace
