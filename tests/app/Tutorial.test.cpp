// The forced tutorial as a new player meets it, one headless run of the
// client per phone screen against the stand-in server playing a new player's
// game (the "tutorial" fixtures): from the first start and the character's
// creation to home with the welcome, then lesson by lesson to the end: the
// first stage with its assisting friend skipped and the lost tutorial fight,
// the master levelled with the given experience card and evolved, a treasure
// and a formation equipped on it from the bag, the second fight won, the
// task's prize, the free draw, the drawn card put into the team through the
// sorted picker, and the mailbox, after whose last lesson the overlay goes
// for good. Only taps on the highlighted controls get through; each mark's
// tree shows the lesson's text and the arrow where the lesson points, and
// the request log what the lessons did. Then a restart: the tutorial is gone
// and the stored lesson counter stays at its end.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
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
        {"lesson11", "SelectRoleCard", "喂喂～别逃呀，包子就是拿来吃的啊，就算是被外星形态化也不例外！", 0, 128, 0, 0},
        {"lesson12", "SelectRoleCard", "快！趁他还没逃脱，点击确认，快到碗里来！😺", 117, -185, 0, 0},
        {"lesson13", "UpgradeLayer", "让将星闭关修真吧～这可能是世上最短时间的闭关了...", 0, -127, 0, 23},
        {"lesson15", "UpgradeLayer",
         "O了😼将星能力大幅提升，等级已经达到上限。知道你一定不会满足的，我还有办法—转生！走着...", -64, 174, 0, 0},
        {"lesson16", "EvolveLayer",
         "转生能突破将星等级上限并同时大幅提升能力值，转生必须满足两个条件：一、将星满级；二、集齐转生材料；教主老人家已"
         "经把材料送给你了(不要纠结什么时候)，我们继续！",
         0, -127, 0, 23},
        {"lesson17", "SelectRoleCard", "选择刚修真满级的主将", 0, 106, 0, 0},
        {"lesson18", "EvolveLayer", "将星转生后卡牌会变得更华丽，接下来，见证奇迹的时刻！", 0, -128, 0, 23},
        {"lesson20", "EvolveLayer", "卡牌星级越高所需要的转生材料就越稀少，获得的转生材料都存放在百宝囊，回到营地就能看到。",
         -133, -180, 0, 0},
        {"lesson21", "MainLayer", "", 60, -38, 0, 33},
        {"lesson22", "PackageLayer", "", -64, 174, 0, 0},
        {"lesson23", "WeaponLayer",
         "工欲善其事，必先利其器。法宝，是战斗神器，在战斗中一旦触发便可赋予装备者特殊效果，处于劣势的一方触发适当的法宝"
         "逆袭时有发生！马上装备！",
         102, 76, 0, 0},
        {"lesson24", "OtherCard", "", -40, -38, 0, 46},
        {"lesson25", "SelectRoleCard",
         "法宝星级越高触发的机率也就越大，但同时炼化的难度也就越高，不用太担心啦，我相信你会好运的，例如遇到我这么好的导师"
         "😸",
         0, 106, 0, 0},
        {"lesson26", "WeaponLayer", "", -1, 174, 0, 0},
        {"lesson27", "ZhenfaLayer",
         "阵法，在战斗中的作用也不容小觑，特别是与其他大仙斗法时，全体将星的属性加成能左右胜负！", 102, 76, 0, 0},
        {"lesson28", "OtherCard", "", -40, -38, 0, 46},
        {"lesson29", "SelectRoleCard",
         "阵法只能装备在主将身上，强行给副将装备是没有任何效果的，不过也可当作备选主将，方便替换😸", 0, 106, 0, 0},
        {"lesson30", "ZhenfaLayer", "准备就绪，是该找那几个小喽啰一雪前耻了！", -79, -180, 0, 0},
        {"lesson31", "TrialLayer", "", 0, 128, 0, 0},
        {"lesson32", "TrialSubLayer", "", 0, 108, 0, 0},
        {"lesson33", "AssistingFriendLayer", "复仇这种事一定要亲自出马，不假手于人！", 103, 173, 0, 0},
        {"lesson34", "LineUpLayer", "", 0, -129, 0, 26},
        {"lesson35", "FightEndLayer",
         "😻赢得漂亮～这才有救世主的赶脚呀！武王应该等很久了，我们快去拜见吧，听说他为人特豪爽，动不动就会犒赏宝物哦！嘻"
         "嘻！",
         0, -161, 0, 0},
        {"lesson36", "TrialSubLayer", "", 26, -180, 0, 0},
        {"lesson37", "RewardLayer",
         "哈哈～久仰大名！" + nick +
             "，有你加入我军何愁敌营不破！正好这里有个战俘交由你处置，敌对阵营的将星是无法上阵的，你可以选择修真、出售、或"
             "到灵珠子转世成我军将星方可上阵。",
         0, 102, 0, 0},
        {"lesson38", "RewardLayer",
         "记住！以后这里是发布悬赏的地点，只要完成特定任务就可以领取奖励！本王有件事需托付于你，近日前方来报，敌军请到几"
         "位仙人加盟。我们不可轻敌，现在你去请一位大仙下凡助阵！",
         133, -180, 0, 0},
        {"lesson39", "ShopLayer",
         "😿武王贵人事忙先回了，我来协助你。寻仙需要消耗灵石，而灵石是很稀有的道具，只能通过充值和任务奖励获得。不过..."
         "秘境寻仙每日可免费进行一次哟！",
         0, 18, 0, 46},
        {"lesson41", "LotteryBook", "", 0, -132, 0, 42},
        {"lesson42", "ShopLayer", "", -133, -180, 0, 0},
        {"lesson43", "MainLayer",
         "武王知道你寻仙成功很高兴，把你夸得天上有地下无呢。好啦～我们给刚请到的大仙发个将军令，让他上阵杀敌吧～", 68, 125,
         0, 0},
        {"lesson44", "SelectRoleCard", "排序是一个很贴心的功能，方便大仙能够快速找到要选择的卡牌", 109, 178, 0, 0},
        {"lesson45", "Filter", "", 80, 11, 0, -46},
        {"lesson46", "SelectRoleCard",
         "请一定记住！“敌对阵营”的卡牌是无法上阵的！只有“本阵营”的卡牌才能任命主将，中立阵营的卡牌可做为副将上阵！", 0, 96,
         0, 0},
        {"lesson47", "SelectRoleCard",
         "😼真服了你的运气！紫色卡牌是五星品质，将星能力非同一般，有极高的可塑性，可以说是一步到位啦～", 108, -185, 0, 0},
        {"lesson48", "MainLayer",
         "最后一课！“飞剑传书”是各路大仙互通信息的方式，也能从中打听到许多小道消息，是最八卦的地方。", 127, 181, 0, 0},
        {"lesson49", "MessageLayer", "要经常关注这里哦，因为天庭发放的奖励都在这儿领取。", 46, 58, 0, 0},
    };
}

std::string tutorialScript(bool tall) {
    std::string script = loginScript(false, false);
    script += "wait 0.5\ntapFrame RegSelCampZOff\nwait 0.4\ntapText 确定\nwait 1.5\n";
    script += "tapFrame RegSelRoleBtnConfirmOff\nwait 1.3\n";
    script += "tapFrame BeginSkip\nwait 1.7\n";
    // Home: the welcome, its arrow after half a second.
    script += "wait 0.8\nmark welcome\nwait 0.1\n";
    // A tap beside the highlight (on the friends tab, which the lesson's dimmer covers, so a tap by its frame
    // would be refused) is swallowed: home stays.
    script += std::string("tap 242 ") + (tall ? "547" : "458") + "\nwait 0.8\nmark swallowed\nwait 0.1\n";
    script += "tapFrame MainBottomTrialOff\nwait 1.5\nmark lesson1\nwait 0.1\n";
    script += "tapText 西岐城外\nwait 1.5\nmark lesson2\nwait 0.1\n";
    script += "tapText 西岐城外·一\nwait 1.5\nmark lesson3\nwait 0.1\n";
    script += "tapFrame CommonSkipButtonOff\nwait 1.5\nmark lesson4\nwait 0.1\n";
    // The tutorial fight, lost; the result screen carries the overlay.
    script += "tapFrame PveLineUpStartButtonOff\nwait 21\nmark lesson5\nwait 0.1\n";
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
    script += "tapFrame PveLineUpStartButtonOff\nwait 21\nmark lesson35\nwait 0.1\n";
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
    script += tall ? "tap 228 152\n" : "tap 228 153\n";
    script += "wait 2.0\nmark lesson44\nwait 0.1\n";
    script += "tapFrame ButtonBrownOrderOff\nwait 0.8\nmark lesson45\nwait 0.1\n";
    script += "tapFrame FilterPurpleOff\nwait 2.0\nmark lesson46\nwait 0.1\n";
    script += "tapText 青锋剑客·觉醒\nwait 0.8\nmark lesson47\nwait 0.1\n";
    script += "tapFrame SelectCardToolBarButtonOff\nwait 2.0\nmark lesson48\nwait 0.1\n";
    // The mailbox, the last lessons.
    script += "tapFrame MainEmailOff\nwait 2.0\nmark lesson49\nwait 0.1\n";
    script += "tapFrame MessageButtonGetOff\nwait 1.5\nmark lesson50\nwait 4.5\nmark finished\nwait 0.1\n";
    script += "tapFrame MainBottomCampOn\nwait 1.5\nmark home-after\nwait 0.1\n";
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
    auto teacherOf = [this](const std::string& mark) {
        const nlohmann::json tree = this->tree(mark);
        const nlohmann::json* teacher =
            findNode(tree, [](const nlohmann::json& node) { return node.value("class", "") == "Teacher"; });
        return teacher ? *teacher : nlohmann::json();
    };
    // The waiting lessons: the overlay stands invisible while the request runs and its effect plays.
    for (const char* waiting : {"lesson14", "lesson19", "lesson40"}) {
        SCOPED_TRACE(waiting);
        const nlohmann::json teacher = teacherOf(waiting);
        ASSERT_TRUE(teacher.is_object()) << tree(waiting).dump(1);
        EXPECT_FALSE(teacher.value("visible", true));
    }
    // The last lesson: its text without an arrow, then the overlay gone for good.
    const nlohmann::json last = teacherOf("lesson50");
    ASSERT_TRUE(last.is_object()) << tree("lesson50").dump(1);
    EXPECT_NE(findNode(last,
                       [](const nlohmann::json& node) {
                           return node.value("text", "") ==
                                  "灵石哎～要好好利用灵石啊，精力用光的时候可以用灵石去集市购买恢复精力喔！大仙，两位姐姐"
                                  "在等我，就先告辞了，可别太想我哈～以后还会再见的...😽";
                       }),
              nullptr);
    const nlohmann::json* lastArrow =
        findNode(last, [](const nlohmann::json& node) { return node.value("frame", "") == "TeacherArrow"; });
    ASSERT_NE(lastArrow, nullptr);
    EXPECT_FALSE(lastArrow->value("visible", true));
    EXPECT_TRUE(shows("finished", "MessageLayer"));
    EXPECT_FALSE(shows("finished", "Teacher")) << "5 s after the last lesson the overlay is gone";
    EXPECT_TRUE(shows("home-after", "MainLayer"));
    EXPECT_FALSE(shows("home-after", "Teacher")) << "and home does not bring it back";

    EXPECT_TRUE(shows("swallowed", "MainLayer")) << "a tap outside the highlight reaches nothing";
    EXPECT_FALSE(shows("swallowed", "FriendLayer"));
    // The first tutorial fight is lost, the second won; no normal fight was asked for.
    const std::vector<nlohmann::json> lost = requestsOf("teacher/lose");
    const std::vector<nlohmann::json> won = requestsOf("teacher/win");
    ASSERT_EQ(lost.size(), 1u);
    ASSERT_EQ(won.size(), 1u);
    EXPECT_LT(lost[0].value("seq", 0), won[0].value("seq", 0));
    EXPECT_TRUE(requestsOf("fight/do").empty());
    // What the lessons walk: the experience card fed to the new master, its
    // evolution, the treasure and the formation equipped on it, the task's
    // prize, the free draw, the drawn card in the team and the mail's gift.
    EXPECT_EQ(keysOf("card/upgrade", {"master", "eat"}),
              (std::vector<nlohmann::json>{{{"master", "601"}, {"eat", "603,"}}}));
    EXPECT_EQ(keysOf("card/evolve", {"evolve"}), (std::vector<nlohmann::json>{{{"evolve", "601"}}}));
    EXPECT_EQ(keysOf("weapon/change", {"card_id", "weapon_id"}),
              (std::vector<nlohmann::json>{{{"card_id", "601"}, {"weapon_id", "20101"}}}));
    EXPECT_EQ(keysOf("zhenfa/change", {"card_id", "zhenfa_id"}),
              (std::vector<nlohmann::json>{{{"card_id", "601"}, {"zhenfa_id", "30101"}}}));
    EXPECT_EQ(keysOf("task/prize", {"prize"}), (std::vector<nlohmann::json>{{{"prize", "4"}}}));
    EXPECT_EQ(requestsOf("lottery/byMoney").size(), 1u);
    const std::vector<nlohmann::json> teams = keysOf("card/change", {"team"});
    ASSERT_EQ(teams.size(), 1u);
    EXPECT_EQ(teams[0]["team"], "601,604,0,0,0,") << "the drawn card joins the master";
    EXPECT_EQ(requestsOf("message/receive").size(), 1u);
    expectNoSecret(result);

    // The veil: the welcome darkens the screen but its highlight.
    const platform::Image welcome = shot("welcome");
    auto darkened = [](int r, int g, int b) { return r < 150 && g < 150 && b < 150; };
    EXPECT_GT(shareOf(welcome, 0, 0, 320, 60, darkened), 0.9) << "the top of the screen is veiled";

    EXPECT_EQ(storedLesson(), 51) << "the counter stands after the last lesson";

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
    EXPECT_EQ(storedLesson(), 51) << "the stored counter stays where it was";
}

INSTANTIATE_TEST_SUITE_P(Profiles, TutorialTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
