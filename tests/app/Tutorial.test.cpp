// The forced tutorial as a new player meets it, one headless run of the
// client per phone screen against the stand-in server: from the first start
// and the character's creation to home with the welcome, then lesson by
// lesson through the first stage, its assisting friend skipped, the line-up
// and the lost tutorial fight, the result screen carrying the overlay, the
// stage list, home, the upgrade screen and its master chosen in the picker.
// Only taps on the highlighted controls get through; each mark's tree shows
// the lesson's text and the arrow where the lesson points. Then a restart:
// the tutorial is gone (it runs only in the run that created the character)
// while the stored lesson counter stays.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "tests/app/ClientRunFixture.h"
#include "tests/support/GameDatabaseFiles.h"

namespace {

using namespace clientrun;

// A lesson's mark: the screen, the text in the panel ("" when the panel is
// hidden) and the arrow's point from the centre (y before the 4-inch push,
// then the 4-inch offsets).
struct TutorialMark {
    const char* mark;
    const char* screen;
    std::string text;
    float x, y, ox, oy;
};

// The welcome's nick is the drawn one; the rest are the lessons' own.
std::vector<TutorialMark> tutorialMarks(const std::string& nick) {
    return {
        {"welcome", "MainLayer",
         "呀～ " + nick +
             "，我在这儿等你很久了😽！元始天尊让我带你去与武王会面，两位姐姐已经赶在我们前面啦～我可不想输给她们，快动身"
             "吧！",
         -79, -180, 0, 0},
        {"lesson1", "TrialLayer", "", 0, 128, 0, 0},
        {"lesson2", "TrialSubLayer",
         "现在我们位于历炼普通模式，每次闯关都会消耗一定精力...没错！你看到的四张小卡牌就是此关卡可能掉落的物品，"
         "让我们继续前进！",
         0, 108, 0, 0},
        {"lesson3", "AssistingFriendLayer",
         "这里有很多跟你一样从天而降的大仙，你可以找他们协助战斗。不过，现在你们不熟，而我们又很赶时间，先跳过啦", 103,
         173, 0, 0},
        {"lesson4", "LineUpLayer", "😾哼！遇到几个小喽啰，快点把他们解决掉吧～", 0, -129, 0, 26},
        {"lesson5", "FightEndLayer",
         "🙀咦～大仙你好弱哦...元始天尊不会选错人了吧？伤脑筋...让本宫帮你一把好了！我们先回营地，走啦！看什么呢！", 0,
         -161, 0, 0},
        {"lesson6", "TrialSubLayer", "", -133, -180, 0, 0},
        {"lesson7", "MainLayer",
         "决定一场战斗的胜负有很多因素，首要的就是上阵将星的能力，特别是主将。当主将装备阵法并单挑获胜时，全体将星可获"
         "得属性加成。通过修真，可以提升将星的能力！",
         -61, -86, 0, 30},
        {"lesson8", "UpgradeLayer", "我们来提升主将的能力，先选择主将吧", 0, -127, 0, 23},
        {"lesson9", "SelectRoleCard", "", 0, 108, 0, 0},
        {"lesson10", "UpgradeLayer",
         "通过修真提升等级需要用其他的将星传功以获得经验。现在我送你一张给力的经验卡，可以一次就把主将升满级，不用感谢"
         "我哦！",
         0, -127, 0, 23},
    };
}

std::string tutorialScript(bool tall) {
    std::string script = loginScript(false, false);
    script += "wait 0.5\ntapFrame RegSelCampZOff\nwait 0.4\ntapText 确定\nwait 1.5\n";
    script += "tapFrame RegSelRoleBtnConfirmOff\nwait 1.3\n";
    script += "tapFrame BeginSkip\nwait 1.7\n";
    // Home: the welcome, its arrow after half a second.
    script += "wait 0.8\nmark welcome\nwait 0.1\n";
    // A tap beside the highlight is swallowed: home stays.
    script += "tapFrame MainBottomFriendOff\nwait 0.8\nmark swallowed\nwait 0.1\n";
    script += "tapFrame MainBottomTrialOff\nwait 1.5\nmark lesson1\nwait 0.1\n";
    script += "tapText 西岐城外\nwait 1.5\nmark lesson2\nwait 0.1\n";
    script += "tapText 西岐城外·一\nwait 1.5\nmark lesson3\nwait 0.1\n";
    script += "tapFrame CommonSkipButtonOff\nwait 1.5\nmark lesson4\nwait 0.1\n";
    // The tutorial fight, lost; the result screen carries the overlay.
    script += "tapFrame PveLineUpStartButtonOff\nwait 5\nmark f5\nwait 5\nmark f10\nwait 5\nmark f15\nwait 5\nmark f20\nwait 5\nmark f25\nwait 5\nmark f30\nwait 5\nmark f35\nwait 5\nmark f40\nwait 5\nmark f45\nwait 5\nmark f50\nwait 5\nmark f55\nwait 5\nmark f60\nwait 5\nmark f65\nwait 5\nmark f70\nwait 5\nmark f75\nwait 5\nmark f80\nwait 5\nmark f85\nwait 5\nmark lesson5\nwait 0.1\n";
    script += "tapFrame FightEndBtnYesOff\nwait 2.0\nmark lesson6\nwait 0.1\n";
    script += "tapFrame MainBottomCampOff\nwait 1.5\nmark lesson7\nwait 0.1\n";
    script += "tapFrame MainUpgradeButton\nwait 1.5\nmark lesson8\nwait 0.1\n";
    // Levelling: the master first.
    script += "tapFrame HeroUpgradeSelectButtonOff\nwait 2.0\nmark lesson9\nwait 0.1\n";
    script += "tapText 玄门道童\nwait 2.0\nmark lesson10\nwait 0.1\n";
    script += "tapFrame HeroUpgradeSelectSlaveButtonOff\nwait 2.0\nmark lesson11\nwait 0.1\n";
    script += "tapText 仙灵童\nwait 0.8\nmark lesson12\nwait 0.1\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 1.5\nmark lesson13\nwait 0.1\n";
    script += "tapFrame HeroUpgradeButtonOff\nwait 0.5\nmark lesson14\nwait 6.5\nmark lesson15\nwait 0.1\n";
    // Evolution.
    script += "tapFrame HeroUpgradeNav2Off\nwait 1.5\nmark lesson16\nwait 0.1\n";
    script += "tapFrame HeroEvolveSelectBtnOff\nwait 2.0\nmark lesson17\nwait 0.1\n";
    script += "tapText 玄门道童\nwait 2.0\nmark lesson18\nwait 0.1\n";
    script += "tapFrame HeroEvolveBtnOff\nwait 0.5\nmark lesson19\nwait 8\nmark lesson20\nwait 0.1\n";
    // The bag: a treasure and a formation for the master.
    script += "tapFrame MainBottomCampOn\nwait 1.5\nmark lesson21\nwait 0.1\n";
    script += "tapFrame MainBoxButton\nwait 1.5\nmark lesson22\nwait 0.1\n";
    script += "tapFrame BagNavWeaponOff\nwait 1.5\nmark lesson23\nwait 0.1\n";
    script += "tapFrame ButtonUseOff\nwait 1.0\nmark lesson24\nwait 0.1\n";
    script += "tapFrame MViewButtonEquipOff\nwait 2.0\nmark lesson25\nwait 0.1\n";
    script += "tapText 玄门道童·觉醒\nwait 2.0\nmark lesson26\nwait 0.1\n";
    script += "tapFrame BagNavZhenfaOff\nwait 1.5\nmark lesson27\nwait 0.1\n";
    script += "tapFrame ButtonUseOff\nwait 1.0\nmark lesson28\nwait 0.1\n";
    script += "tapFrame MViewButtonEquipOff\nwait 2.0\nmark lesson29\nwait 0.1\n";
    script += "tapText 玄门道童·觉醒\nwait 2.0\nmark lesson30\nwait 0.1\n";
    // The second fight, won.
    script += "tapFrame MainBottomTrialOff\nwait 1.5\nmark lesson31\nwait 0.1\n";
    script += "tapText 西岐城外\nwait 1.5\nmark lesson32\nwait 0.1\n";
    script += "tapText 西岐城外·一\nwait 1.5\nmark lesson33\nwait 0.1\n";
    script += "tapFrame CommonSkipButtonOff\nwait 1.5\nmark lesson34\nwait 0.1\n";
    script += "tapFrame PveLineUpStartButtonOff\nwait 40\nmark lesson35\nwait 0.1\n";
    script += "tapFrame FightEndBtnYesOff\nwait 2.0\nmark lesson36\nwait 0.1\n";
    // The adventure's tasks, the king speaking.
    script += "tapFrame MainBottomLotteryOff\nwait 2.0\nmark lesson37\nwait 0.1\n";
    script += "tapText 通关西岐城外\nwait 2.0\nmark lesson38\nwait 0.1\n";
    // The shop's free draw, its reveal and home.
    script += "tapFrame MainBottomShopOff\nwait 1.5\nmark lesson39\nwait 0.1\n";
    script += "tapFrame ShopLottery2Off\nwait 0.5\nmark lesson40\nwait 8\nmark lesson41\nwait 0.1\n";
    script += "tapFrame LotteryBookClose\nwait 1.0\nmark lesson42\nwait 0.1\n";
    script += "tapFrame MainBottomCampOff\nwait 1.5\nmark lesson43\nwait 0.1\n";
    // The drawn card joins the team through the fourth slot, which shows nothing of its own: the tap goes to the
    // middle of the lesson's highlight.
    script += tall ? "tap 228 108\n" : "tap 228 153\n";
    script += "wait 2.0\nmark lesson44\nwait 0.1\n";
    script += "tapFrame ButtonBrownOrderOff\nwait 0.8\nmark lesson45\nwait 0.1\n";
    script += "tapFrame FilterPurpleOff\nwait 2.0\nmark lesson46\nwait 0.1\n";
    script += "tapText 青锋剑客·觉醒\nwait 0.8\nmark lesson47\nwait 0.1\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 2.0\nmark lesson48\nwait 0.1\n";
    // The mailbox, the last lessons.
    script += "tapFrame MainEmailOff\nwait 2.0\nmark lesson49\nwait 0.1\n";
    return script;
}

class TutorialTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The lesson counter the device's user database keeps for the signed-in account (-1: none).
    int storedLesson() {
        sqlite3* db = nullptr;
        int lesson = -1;
        if (sqlite3_open(data_.at("caches/user.db").c_str(), &db) == SQLITE_OK) {
            sqlite3_key(db, key_.data(), static_cast<int>(key_.size()));
            sqlite3_exec(db, gamedb::kVersion2, nullptr, nullptr, nullptr);
            sqlite3_exec(
                db, "SELECT f_lesson FROM t_user WHERE f_email <> ''",
                [](void* out, int, char** values, char**) {
                    *static_cast<int*>(out) = values[0] ? std::atoi(values[0]) : -1;
                    return 0;
                },
                &lesson, nullptr);
        }
        sqlite3_close(db);
        return lesson;
    }
};

TEST_P(TutorialTest, ANewPlayerIsLedLessonByLessonAndARestartEndsTheTutorial) {
    const std::string device = GetParam();
    const bool tall = device == "iphone5";
    const float height = tall ? 568 : 480;
    prepare({"tutorial"});

    const ClientRun result = run(tutorialScript(tall), device);
    keepShots("tutorial-shots", device);
    if (std::getenv("TUTORIAL_DEBUG")) {
        std::ofstream dump("tutorial-log-" + device + ".json");
        dump << server_.log().dump(1);
        std::ofstream out("tutorial-out-" + device + ".txt");
        out << result.output;
    }
    ASSERT_EQ(result.status, 0) << result.output;
    const auto creates = requestsOf("player/tbcreate");
    ASSERT_EQ(creates.size(), 1u) << result.output;
    const std::string nick = creates[0]["params"].value("nick", "");

    for (const TutorialMark& m : tutorialMarks(nick)) {
        SCOPED_TRACE(m.mark);
        EXPECT_TRUE(shows(m.mark, m.screen)) << tree(m.mark).dump(1);
        const nlohmann::json tree = this->tree(m.mark);
        const nlohmann::json* teacher =
            findNode(tree, [](const nlohmann::json& node) { return node.value("class", "") == "Teacher"; });
        ASSERT_NE(teacher, nullptr) << tree.dump(1);
        EXPECT_TRUE(teacher->value("visible", false));
        if (!m.text.empty()) {
            EXPECT_NE(findNode(*teacher, [&](const nlohmann::json& node) { return node.value("text", "") == m.text; }),
                      nullptr);
        }
        const nlohmann::json* arrow =
            findNode(*teacher, [](const nlohmann::json& node) { return node.value("frame", "") == "TeacherArrow"; });
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->value("visible", false));
        const float y = height / 2 + m.y + (tall ? (m.y > 0 ? 45 : -45) + m.oy : 0);
        const float x = 160 + m.x + (tall ? m.ox : 0);
        EXPECT_NEAR((*arrow)["position"][0].get<float>(), x, 0.5);
        EXPECT_GE((*arrow)["position"][1].get<float>(), y - 0.5) << "the arrow bobs above its point";
        EXPECT_LE((*arrow)["position"][1].get<float>(), y + 22.5);
    }
    EXPECT_TRUE(shows("swallowed", "MainLayer")) << "a tap outside the highlight reaches nothing";
    EXPECT_FALSE(shows("swallowed", "FriendLayer"));
    // The first tutorial fight is the lost one, and only one fight was asked for.
    EXPECT_EQ(requestsOf("teacher/lose").size(), 1u);
    EXPECT_TRUE(requestsOf("fight/do").empty());
    EXPECT_TRUE(requestsOf("teacher/win").empty());
    expectNoSecret(result);

    // The veil: the welcome darkens the screen but its highlight.
    const platform::Image welcome = shot("welcome");
    auto darkened = [](int r, int g, int b) { return r < 150 && g < 150 && b < 150; };
    EXPECT_GT(shareOf(welcome, 0, 0, 320, 60, darkened), 0.9) << "the top of the screen is veiled";

    EXPECT_EQ(storedLesson(), 11) << "the counter names the lesson after the last one shown";

    // A restart: the same device logs in to the player it made; home comes
    // without the tutorial, and nothing a screen reports brings it back.
    useVariants({});
    std::string again = loginScript(false, false);
    again += "wait 1.5\nmark home\nwait 0.1\ntapFrame MainBottomTrialOff\nwait 1.5\nmark trial\nwait 0.1\n";
    const ClientRun restarted = run(again, device);
    keepShots("tutorial-restart-shots", device);
    ASSERT_EQ(restarted.status, 0) << restarted.output;
    EXPECT_TRUE(shows("home", "MainLayer")) << tree("home").dump(1);
    EXPECT_FALSE(shows("home", "Teacher"));
    EXPECT_TRUE(shows("trial", "TrialLayer")) << "the trial tab is not held back";
    EXPECT_FALSE(shows("trial", "Teacher"));
    EXPECT_EQ(storedLesson(), 11) << "the stored counter stays where it was";
}

INSTANTIATE_TEST_SUITE_P(Profiles, TutorialTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
