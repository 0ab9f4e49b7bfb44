// The tutorial's overlay and its lessons: the veil with its hole at the
// highlight (by pixels), the arrow and its delay, the speaker panel per camp,
// the touch filter (inside passes on the forced point, outside is swallowed,
// the alert above it still sees touches first), the waiting lessons that
// swallow every touch and come back after a failed request or a time-out,
// the whole chain of lessons against its table on both screens, the counter
// written as each lesson starts, a lesson skipped on another screen, the
// result screen's own layer, the end, and a report after a restart.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/Helper.h"
#include "game/foundation/ui/ScreenKit.h"
#include "game/shell/Teacher.h"
#include "tests/game/shell/FixturePlayer.h"

namespace {

// Must equal the name spelled out in the texts of lessons 0 and 37 below. SetUp gives it to KWUC,
// and the label checks compare whole strings, so changing it here alone breaks both lessons.
constexpr const char* kTeacherNick = "测试玩家";
// "TeacherRect" is 160 points square.
constexpr float kTeacherRectSide = 160;

// What the chain test expects of the speaker panel. kShow and kKing both want it visible and
// differ in which of teacherMLayer and teacherKLayer shows. kKeep checks the panel's text and
// position but not its visibility. kWait means the whole overlay is hidden and canBeNext() is
// false, so nothing else in the row is looked at.
enum TeacherPanelState { kHide, kShow, kKing, kKeep, kWait };

// An offset from the screen's centre in points, y upwards. ox and oy are added on the 4-inch
// screen alone. The zero defaults let a test write expected({-79, -218}) without them.
struct TeacherPt {
    float x = 0, y = 0, ox = 0, oy = 0;
};

// What one lesson must look like. panelAt, arrow and rect are offsets that expected() turns into
// screen points; sx and sy scale the 160-point square of the highlight, so 0.35 stands for 56
// points.
struct TeacherRow {
    int number;
    const char* screen;  // null: any screen
    bool hasText;
    TeacherPanelState panel;
    TeacherPt panelAt;
    TeacherPt arrow;
    TeacherPt rect;
    float sx, sy;
    bool last;
};

// Rows stand in lesson order without gaps, because the chain test sends one report for each row
// and asserts that the counter is then number + 1. A row left out or moved stops that test at that
// place. Waiting rows keep zeros for their points and scales, which are never compared.
const TeacherRow kTeacherRows[] = {
    {0, "MainLayer", true, kShow, {0, -60, 0, 0}, {-79, -180, 0, 0}, {-79, -218, 0, 0}, 0.35f, 0.35f, false},
    {1, "TrialLayer", false, kHide, {}, {0, 128, 0, 0}, {0, 88, 0, 0}, 1.3f, 0.38f, false},
    {2, "TrialSubLayer", true, kShow, {0, -166, 0, 30}, {0, 108, 0, 0}, {0, 68, 0, 0}, 1.6f, 0.52f, false},
    {3, "AssistingFriendLayer", true, kShow, {0, -166, 0, 30}, {103, 173, 0, 0}, {103, 143, 0, 0}, 0.26f, 0.26f, false},
    {4, "LineUpLayer", true, kShow, {0, -16, 0, 0}, {0, -129, 0, 26}, {0, -167, 0, 26}, 1.0f, 0.25f, false},
    {5, "FightEndLayer", true, kShow, {0, -22, 0, 0}, {0, -161, 0, 0}, {0, -199, 0, 0}, 0.7f, 0.25f, false},
    {6, "TrialSubLayer", false, kHide, {}, {-133, -180, 0, 0}, {-133, -218, 0, 0}, 0.35f, 0.35f, false},
    {7, "MainLayer", true, kShow, {0, 20, 0, -50}, {-61, -86, 0, 30}, {-61, -128, 0, 30}, 0.35f, 0.7f, false},
    {8, "UpgradeLayer", true, kShow, {0, 20, 0, -80}, {0, -127, 0, 23}, {0, -165, 0, 23}, 1.4f, 0.35f, false},
    {9, nullptr, false, kHide, {}, {0, 108, 0, 0}, {30, 68, 0, 0}, 1.4f, 0.7f, false},
    {10, "UpgradeLayer", true, kShow, {0, -10, 0, 10}, {0, -127, 0, 23}, {0, -165, 0, 23}, 1.4f, 0.35f, false},
    {11, nullptr, true, kShow, {0, -130, 0, 30}, {0, 128, 0, 0}, {30, 90, 0, 0}, 1.4f, 0.4f, false},
    {12, nullptr, true, kShow, {0, -50, 0, 0}, {117, -185, 0, 0}, {117, -223, 0, 0}, 0.4f, 0.4f, false},
    {13, "UpgradeLayer", true, kShow, {0, -10, 0, 0}, {0, -127, 0, 23}, {0, -165, 0, 23}, 1.0f, 0.32f, false},
    {14, "UpgradeLayer", false, kWait, {}, {}, {}, 0, 0, false},
    {15, "UpgradeLayer", true, kShow, {0, -110, 0, 0}, {-64, 174, 0, 0}, {-64, 136, 0, 0}, 0.4f, 0.28f, false},
    {16, "EvolveLayer", true, kShow, {0, -10, 0, 0}, {0, -127, 0, 23}, {0, -165, 0, 23}, 1.3f, 0.32f, false},
    {17, nullptr, true, kShow, {0, -130, 0, 0}, {0, 106, 0, 0}, {30, 66, 0, 0}, 1.4f, 0.72f, false},
    {18, "EvolveLayer", true, kShow, {0, -10, 0, 0}, {0, -128, 0, 23}, {0, -166, 0, 23}, 1.0f, 0.3f, false},
    {19, "EvolveLayer", false, kWait, {}, {}, {}, 0, 0, false},
    {20, "EvolveLayer", true, kShow, {0, -110, 0, 60}, {-133, -180, 0, 0}, {-133, -218, 0, 0}, 0.35f, 0.35f, false},
    {21, "MainLayer", false, kHide, {}, {60, -38, 0, 33}, {60, -80, 0, 33}, 0.35f, 0.7f, false},
    {22, "PackageLayer", false, kHide, {}, {-64, 174, 0, 0}, {-64, 136, 0, 0}, 0.4f, 0.28f, false},
    {23, "WeaponLayer", true, kShow, {0, -180, 0, 60}, {102, 76, 0, 0}, {102, 38, 0, 0}, 0.6f, 0.28f, false},
    {24, "WeaponLayer", false, kHide, {}, {-40, -38, 0, 46}, {-40, -80, 0, 46}, 0.32f, 0.32f, false},
    {25, nullptr, true, kShow, {0, -130, 0, 0}, {0, 106, 0, 0}, {30, 66, 0, 0}, 1.4f, 0.72f, false},
    {26, nullptr, false, kHide, {}, {-1, 174, 0, 0}, {-1, 136, 0, 0}, 0.4f, 0.28f, false},
    {27, "ZhenfaLayer", true, kShow, {0, -180, 0, 50}, {102, 76, 0, 0}, {102, 38, 0, 0}, 0.6f, 0.28f, false},
    {28, "ZhenfaLayer", false, kHide, {}, {-40, -38, 0, 46}, {-40, -80, 0, 46}, 0.32f, 0.32f, false},
    {29, nullptr, true, kShow, {0, -130, 0, 0}, {0, 106, 0, 0}, {30, 66, 0, 0}, 1.4f, 0.72f, false},
    {30, "ZhenfaLayer", true, kKeep, {0, -60, 0, 0}, {-79, -180, 0, 0}, {-79, -218, 0, 0}, 0.35f, 0.35f, false},
    {31, "TrialLayer", false, kHide, {}, {0, 128, 0, 0}, {0, 88, 0, 0}, 1.3f, 0.38f, false},
    {32, "TrialSubLayer", false, kHide, {}, {0, 108, 0, 0}, {0, 68, 0, 0}, 1.6f, 0.52f, false},
    {33,
     "AssistingFriendLayer",
     true,
     kShow,
     {0, -166, 0, 30},
     {103, 173, 0, 0},
     {103, 143, 0, 0},
     0.26f,
     0.26f,
     false},
    {34, "LineUpLayer", false, kHide, {}, {0, -129, 0, 26}, {0, -167, 0, 26}, 1.0f, 0.25f, false},
    {35, "FightEndLayer", true, kShow, {0, -22, 0, 38}, {0, -161, 0, 0}, {0, -199, 0, 0}, 0.7f, 0.25f, false},
    {36, "TrialSubLayer", false, kHide, {}, {26, -180, 0, 0}, {26, -218, 0, 0}, 0.35f, 0.35f, false},
    {37, "AdventureLayer", true, kKing, {0, -142, 0, 0}, {0, 102, 0, 0}, {0, 62, 0, 0}, 1.9f, 0.6f, false},
    {38, "AdventureLayer", true, kKing, {0, -22, 0, 0}, {133, -180, 0, 0}, {133, -218, 0, 0}, 0.35f, 0.35f, false},
    {39, "ShopLayer", true, kShow, {0, -190, 0, 0}, {0, 18, 0, 46}, {0, -20, 0, 46}, 0.6f, 1.6f, false},
    {40, "ShopLayer", false, kWait, {}, {}, {}, 0, 0, false},
    {41, "ShopLayer", false, kHide, {}, {0, -132, 0, 42}, {0, -170, 0, 42}, 0.35f, 0.35f, false},
    {42, "ShopLayer", false, kHide, {}, {-133, -180, 0, 0}, {-133, -218, 0, 0}, 0.35f, 0.35f, false},
    {43, "MainLayer", true, kShow, {0, -160, 0, 20}, {68, 125, 0, 0}, {68, 87, 0, 0}, 0.33f, 0.42f, false},
    {44, "selectPveSlave", true, kShow, {0, -160, 0, 20}, {109, 178, 0, 0}, {109, 140, 0, 0}, 0.25f, 0.25f, false},
    {45, "selectPveSlave", false, kHide, {}, {80, 11, 0, -46}, {80, -27, 0, 46}, 0.38f, 0.22f, false},
    {46, "selectPveSlave", true, kShow, {0, -160, 0, 20}, {0, 96, 0, 0}, {30, 58, 0, 0}, 1.4f, 0.6f, false},
    {47, nullptr, true, kShow, {0, -80, 0, 0}, {108, -185, 0, 0}, {108, -223, 0, 0}, 0.35f, 0.35f, false},
    {48, "MainLayer", true, kShow, {0, -120, 0, 20}, {127, 181, 0, 0}, {127, 143, 0, 0}, 0.3f, 0.3f, false},
    {49, "MessageLayer", true, kShow, {0, -180, 0, 20}, {46, 58, 0, 0}, {46, 20, 0, 0}, 0.3f, 0.3f, false},
    {50, "MessageLayer", true, kShow, {0, -120, 0, 20}, {}, {}, 0, 0, true},

};

// The texts for camp 1, keyed by lesson number. Each row with hasText set needs an entry here,
// since the chain test reads it with at(), which throws on a missing key. Adjacent literals join
// without a space, so a line break inside a sentence leaves no trace in the string.
const std::map<int, std::string> kTeacherTexts = {
    {0,
     "呀～ "
     "测试玩家，我在这儿等你很久了😽！元始天尊让我带你去与武王会面，两位姐姐已经赶在我们前面啦～我可不想输给她们，快动身"
     "吧！"},
    {2,
     "现在我们位于历炼普通模式，每次闯关都会消耗一定精力..."
     "没错！你看到的四张小卡牌就是此关卡可能掉落的物品，让我们继续前进！"},
    {3, "这里有很多跟你一样从天而降的大仙，你可以找他们协助战斗。不过，现在你们不熟，而我们又很赶时间，先跳过啦"},
    {4, "😾哼！遇到几个小喽啰，快点把他们解决掉吧～"},
    {5, "🙀咦～大仙你好弱哦...元始天尊不会选错人了吧？伤脑筋...让本宫帮你一把好了！我们先回营地，走啦！看什么呢！"},
    {7,
     "决定一场战斗的胜负有很多因素，首要的就是上阵将星的能力，特别是主将。当主将装备阵法并单挑获胜时，全体将星可获得属"
     "性加成。通过修真，可以提升将星的能力！"},
    {8, "我们来提升主将的能力，先选择主将吧"},
    {10,
     "通过修真提升等级需要用其他的将星传功以获得经验。现在我送你一张给力的经验卡，可以一次就把主将升满级，不用感谢我哦"
     "！"},
    {11, "喂喂～别逃呀，包子就是拿来吃的啊，就算是被外星形态化也不例外！"},
    {12, "快！趁他还没逃脱，点击确认，快到碗里来！😺"},
    {13, "让将星闭关修真吧～这可能是世上最短时间的闭关了..."},
    {15, "O了😼将星能力大幅提升，等级已经达到上限。知道你一定不会满足的，我还有办法—转生！走着..."},
    {16,
     "转生能突破将星等级上限并同时大幅提升能力值，转生必须满足两个条件：一、将星满级；二、集齐转生材料；教主老人家已经"
     "把材料送给你了(不要纠结什么时候)，我们继续！"},
    {17, "选择刚修真满级的主将"},
    {18, "将星转生后卡牌会变得更华丽，接下来，见证奇迹的时刻！"},
    {20, "卡牌星级越高所需要的转生材料就越稀少，获得的转生材料都存放在百宝囊，回到营地就能看到。"},
    {23,
     "工欲善其事，必先利其器。法宝，是战斗神器，在战斗中一旦触发便可赋予装备者特殊效果，处于劣势的一方触发适当的法宝逆"
     "袭时有发生！马上装备！"},
    {25,
     "法宝星级越高触发的机率也就越大，但同时炼化的难度也就越高，不用太担心啦，我相信你会好运的，例如遇到我这么好的导师"
     "😸"},
    {27, "阵法，在战斗中的作用也不容小觑，特别是与其他大仙斗法时，全体将星的属性加成能左右胜负！"},
    {29, "阵法只能装备在主将身上，强行给副将装备是没有任何效果的，不过也可当作备选主将，方便替换😸"},
    {30, "准备就绪，是该找那几个小喽啰一雪前耻了！"},
    {33, "复仇这种事一定要亲自出马，不假手于人！"},
    {35,
     "😻赢得漂亮～这才有救世主的赶脚呀！武王应该等很久了，我们快去拜见吧，听说他为人特豪爽，动不动就会犒赏宝物哦！嘻嘻"
     "！"},
    {37,
     "哈哈～久仰大名！测试玩家，有你加入我军何愁敌营不破！正好这里有个战俘交由你处置，敌对阵营的将星是无法上阵的，你可"
     "以选择修真、出售、或到灵珠子转世成我军将星方可上阵。"},
    {38,
     "记住！以后这里是发布悬赏的地点，只要完成特定任务就可以领取奖励！本王有件事需托付于你，近日前方来报，敌军请到几位"
     "仙人加盟。我们不可轻敌，现在你去请一位大仙下凡助阵！"},
    {39,
     "😿武王贵人事忙先回了，我来协助你。寻仙需要消耗灵石，而灵石是很稀有的道具，只能通过充值和任务奖励获得。不过..."
     "秘境寻仙每日可免费进行一次哟！"},
    {43, "武王知道你寻仙成功很高兴，把你夸得天上有地下无呢。好啦～我们给刚请到的大仙发个将军令，让他上阵杀敌吧～"},
    {44, "排序是一个很贴心的功能，方便大仙能够快速找到要选择的卡牌"},
    {46, "请一定记住！“敌对阵营”的卡牌是无法上阵的！只有“本阵营”的卡牌才能任命主将，中立阵营的卡牌可做为副将上阵！"},
    {47, "😼真服了你的运气！紫色卡牌是五星品质，将星能力非同一般，有极高的可塑性，可以说是一步到位啦～"},
    {48, "最后一课！“飞剑传书”是各路大仙互通信息的方式，也能从中打听到许多小道消息，是最八卦的地方。"},
    {49, "要经常关注这里哦，因为天庭发放的奖励都在这儿领取。"},
    {50,
     "灵石哎～要好好利用灵石啊，精力用光的时候可以用灵石去集市购买恢复精力喔！大仙，两位姐姐在等我，就先告辞了，可别太"
     "想我哈～以后还会再见的...😽"},
};

// Runs the tutorial on both screen profiles. A test picks the running screen through KWUC, calls
// report() as a finished step would, and then reads the shared Teacher and the stored counter.
// While a lesson is up, lesson() is one more than shownLesson(), because the counter already names
// the next one.
class TeacherTest : public ShellTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Set in the constructor because gtest builds the fixture before it calls SetUp, so the option
    // is in place when the base classes set themselves up.
    TeacherTest() { options_.server = false; }
    std::string profileKey() const override { return GetParam(); }

    // Starts from a player at lesson 0 with the tutorial on, camp 1, standing on the welcome's own
    // screen "MainLayer", so the first report() shows lesson 0. Tests that need another start
    // overwrite these values before they report.
    void SetUp() override {
        ShellTest::SetUp();
        // An ASSERT that fails inside ShellTest::SetUp returns from that function alone. Without
        // this check the lines below would go on with a root_ or a database that may not be there.
        if (HasFatalFailure()) return;
        KWUC* state = KWUC::sharedKWUC();
        state->setUserEmail("teacher@kwomb.test");
        ASSERT_TRUE(UserMan::sharedUserMan()->userLogin());
        ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(0));
        // With 0 here a report does nothing at all, which is what the restart test relies on.
        state->setNeedTeach(1);
        state->setUserCamp(1);
        state->setUserNick(kTeacherNick);
        state->setRunningLayer("MainLayer");
        // A white screen under the overlay, so the veil shows by pixels.
        root_->addChild(ZTLayerColor::layerWithColor({255, 255, 255, 255}), -1);
    }
    // The Teacher is one shared instance that outlives the case, so it is closed and taken off its
    // parent before ShellTest::TearDown removes root_. The running screen is cleared so that the
    // next case doesn't start on this one's.
    void TearDown() override {
        teacher()->close();
        teacher()->removeFromParentAndCleanup(false);
        KWUC::sharedKWUC()->setRunningLayer("");
        ShellTest::TearDown();
    }

    static Teacher* teacher() { return Teacher::sharedTeacher(); }
    // The stored counter, which names the lesson the next report will try. shownLesson() is the
    // one on display.
    static int lesson() { return UserMan::sharedUserMan()->getLesson(); }
    // Moves the tutorial on by one lesson. A null layer attaches the overlay to KWUC's root layer,
    // here root_; the result screen passes itself instead. One frame runs before the caller looks
    // at the outcome.
    void report(ZTNode* layer = nullptr) {
        teacher()->checkTouchEnd(layer);
        stepFrames(1);
    }
    // Where Helper::cp puts a point on this screen, worked out apart from it.
    CGPoint expected(const TeacherPt& p) const {
        // The two profiles are 480 and 568 points high, so 500 tells them apart.
        const bool tall = winHeight_ > 500;
        float y = winHeight_ / 2 + p.y;
        // The taller screen pushes a point 45 points away from the centre, up or down by the sign
        // of y; a y of zero stays where it is. For {0, -129, 0, 26} the 3.5-inch screen gives 240
        // - 129 = 111, and the 4-inch one 284 - 129 - 45 + 26 = 136.
        if (tall && p.y > 0) y += 45;
        if (tall && p.y < 0) y -= 45;
        // 160 is half of the 320-point width, which both screens share, so x needs no push of its
        // own.
        return CGPointMake(160 + p.x + (tall ? p.ox : 0), y + (tall ? p.oy : 0));
    }
    // A menu button of the given size centred at the point, counting its taps.
    ZTMenuItem* buttonAt(CGPoint at, int* taps) {
        // The handler keeps the bare pointer, so the counter must live as long as the button can
        // still be tapped.
        ZTMenuItem* button = ui::addButton(root_.get(), {"TeacherTip"}, at, [taps](ZTObject*) { ++*taps; });
        // Shrunk to a tenth so that the button covers little more than the point it marks. A touch
        // near the highlight's edge then counts as a press because the overlay moves it to the
        // centre.
        button->setScale(0.1f);
        return button;
    }
};

// Checks the look of lesson 0 in two stages: right after the report, when the veil is whole and
// the arrow hidden, and after kArrowDelay, when the hole opens and the arrow starts to bob.
TEST_P(TeacherTest, WelcomeDarkensAllButTheHighlightAndPointsAtItAfterTheDelay) {
    report();
    // False when the report left no lesson up, so the test stops here instead of reading the parts
    // of an overlay that isn't shown.
    ASSERT_TRUE(teacher()->initChildren());
    EXPECT_EQ(teacher()->parent(), root_.get()) << "nil attaches to the root scene's layer";
    EXPECT_EQ(teacher()->zOrder(), Teacher::kZOrder);
    EXPECT_EQ(lesson(), 1) << "the counter names the next lesson as soon as this one starts";
    EXPECT_EQ(teacher()->lessonLabel()->string(), kTeacherTexts.at(0));
    EXPECT_TRUE(teacher()->teacherLayer()->isVisible());
    EXPECT_TRUE(teacher()->teacherMLayer()->isVisible());
    EXPECT_FALSE(teacher()->teacherKLayer()->isVisible());

    // The point is (81, 22) on the 3.5-inch screen, from 240 - 218, and (81, 21) on the 4-inch
    // one, from 284 - 218 - 45.
    const CGPoint hole = expected({-79, -218});
    // The top left corner, far from the highlight near the bottom, where the pixel must be the
    // veil over plain white.
    const CGPoint corner = CGPointMake(6, winHeight_ - 6);
    // Before the arrow shows, the veil covers the highlight too.
    stepFrames(2);
    EXPECT_FALSE(teacher()->teacherArrow()->isVisible());
    // Veiled white comes to about 135 and clear white to 255, so a value under 160 means the veil
    // still lies over this point.
    EXPECT_LT(pixelAt(hole)[0], 160);
    advance(Teacher::kArrowDelay + 0.05);
    EXPECT_TRUE(teacher()->teacherArrow()->isVisible());
    stepFrames(1);
    EXPECT_GT(pixelAt(hole)[0], 245) << "the hole is clear";
    const auto veiled = pixelAt(corner);
    // Black at 120 of 255 leaves 255 - 120 = 135 of the white layer that SetUp put underneath. The
    // margin of 8 takes up rounding in blending.
    EXPECT_NEAR(veiled[0], 135, 8) << "the veil is black at 120 of 255";
    const CGRect box = teacher()->highlight();
    EXPECT_NEAR(CGRectGetMidX(box), hole.x, 0.5);
    EXPECT_NEAR(CGRectGetMidY(box), hole.y, 0.5);
    // 160 * 0.35 = 56 points on both screens: the taller screen moves the box but doesn't stretch
    // it.
    EXPECT_NEAR(box.size.width, kTeacherRectSide * 0.35f, 0.5);
    // The arrow bobs above its point, never below.
    const CGPoint arrowAt = expected({-79, -180});
    // Six looks 0.17 s apart cover about one second of the movement, so the bounds are tried at
    // different heights. The arrow may rise up to 22 points above its place and must keep its x.
    for (int k = 0; k < 6; ++k) {
        advance(0.17);
        const CGPoint p = teacher()->teacherArrow()->position();
        EXPECT_NEAR(p.x, arrowAt.x, 0.01);
        EXPECT_GE(p.y, arrowAt.y - 0.01);
        EXPECT_LE(p.y, arrowAt.y + 22.01);
    }
    saveShot("teacher-welcome");
}

// Follows taps from the overlay down to two buttons on root_, one under the highlight and one at
// the screen's centre. The counts tell whether a touch was let through and where it landed.
TEST_P(TeacherTest, OnlyTouchesInsideTheHighlightGoOnAndLandOnItsCentre) {
    report();
    // A small button at the highlight's centre, and one outside.
    int inside = 0, outside = 0;
    const CGPoint hole = expected({-79, -218});
    buttonAt(hole, &inside);
    buttonAt(centre(), &outside);
    // During the arrow's delay a touch inside already passes, on the centre.
    const float edge = kTeacherRectSide * 0.35f / 2 - 3;
    // The highlight reaches 28 points from its centre and edge is 25, so this tap is inside the
    // box but well off the button's middle.
    tap(CGPointMake(hole.x + edge, hole.y - edge));
    EXPECT_EQ(inside, 1) << "a touch near the edge presses the button under the centre";
    advance(1.0);
    tap(CGPointMake(hole.x - edge, hole.y + edge));
    EXPECT_EQ(inside, 2);
    tap(centre());
    // 25 + 8 = 33 points to the right of the centre, which is 5 points past the box's side. Its
    // height is the button's own, so x alone decides.
    tap(CGPointMake(hole.x + edge + 8, hole.y));
    EXPECT_EQ(outside, 0) << "touches outside never reach the screen";
    EXPECT_EQ(inside, 2);
    // Neither the taps let through nor the swallowed ones may leave the director's touch flag set
    // once the finger is up.
    EXPECT_FALSE(director_->assignedTouch());

    // The alert, at a smaller priority number, is offered touches first, and
    // while the tutorial runs any touch confirms it.
    FoundationUI::shared().showAlert(std::string("提示"), root_.get(), nullptr);
    // The tap that follows is at the screen's centre, outside the highlight, where the overlay has
    // just been shown to swallow touches. The alert can react to it there only by being asked
    // before the overlay.
    stepFrames(2);
    tap(centre());
    stepFrames(2);
    EXPECT_FALSE(ZTAlert::sharedZTAlert()->isRunning()) << "the touch confirmed the alert";
}

// Walks the table from lesson 0 to 50 with one report per row and without touching the counter, so
// each lesson has to follow from the one before. It then waits for the end that the last lesson
// sets off by itself.
TEST_P(TeacherTest, EveryLessonOfTheChainOnItsScreen) {
    // The chain from the welcome to the end, each report on the lesson's own screen.
    for (const TeacherRow& row : kTeacherRows) {
        SCOPED_TRACE("lesson " + std::to_string(row.number));
        // Rows with a null screen run under a name that no row uses, which shows that those
        // lessons really don't ask for a screen.
        KWUC::sharedKWUC()->setRunningLayer(row.screen ? row.screen : "SomeOtherLayer");
        report();
        // An ASSERT because one missed step would put all the later rows out by one and bury the
        // first failure.
        ASSERT_EQ(lesson(), row.number + 1);
        ASSERT_TRUE(teacher()->initChildren());
        EXPECT_EQ(teacher()->shownLesson(), row.number);
        // Lessons 14, 19 and 40. The next row's report plays the part of the request's effect and
        // takes the chain out of the wait, well before kWaitLimit.
        if (row.panel == kWait) {
            EXPECT_FALSE(teacher()->isVisible());
            EXPECT_FALSE(teacher()->canBeNext());
            continue;
        }
        EXPECT_TRUE(teacher()->isVisible());
        EXPECT_TRUE(teacher()->canBeNext());
        // Nothing is checked about the label on rows without text; their panel is hidden anyway.
        if (row.hasText) {
            EXPECT_EQ(teacher()->lessonLabel()->string(), kTeacherTexts.at(row.number));
        }
        ZTLayer* panel = teacher()->teacherLayer();
        switch (row.panel) {
            case kHide:
                EXPECT_FALSE(panel->isVisible());
                break;
            case kShow:
            case kKing:
                EXPECT_TRUE(panel->isVisible());
                // The king's layer and the tutor's layer take turns: one comparison asks for
                // equality and the other for inequality with the same condition, so exactly one of
                // the two may be visible.
                EXPECT_EQ(teacher()->teacherKLayer()->isVisible(), row.panel == kKing);
                EXPECT_NE(teacher()->teacherMLayer()->isVisible(), row.panel == kKing);
                break;
            // kKeep, used by lesson 30, ends up here. Its panel's position is still checked below.
            default:
                break;
        }
        if (row.panel != kHide) {
            EXPECT_NEAR(panel->position().x, expected(row.panelAt).x, 0.01);
            EXPECT_NEAR(panel->position().y, expected(row.panelAt).y, 0.01);
        }
        // The last lesson has neither arrow nor hole. Its row holds zeros for them, so the checks
        // below would compare against points that mean nothing.
        if (row.last) {
            EXPECT_FALSE(teacher()->teacherArrow()->isVisible());
            EXPECT_FALSE(teacher()->teacherRect()->isVisible());
            continue;
        }
        // Just past the delay, so the arrow has barely begun to bob. That is why its y gets a
        // margin of a whole point below while x gets 0.01.
        advance(Teacher::kArrowDelay + 0.02);
        const CGPoint arrow = teacher()->teacherArrow()->position();
        EXPECT_NEAR(arrow.x, expected(row.arrow).x, 0.01);
        EXPECT_NEAR(arrow.y, expected(row.arrow).y, 1.0);
        EXPECT_TRUE(teacher()->teacherRect()->isVisible());
        const CGRect box = teacher()->highlight();
        EXPECT_NEAR(CGRectGetMidX(box), expected(row.rect).x, 0.01);
        EXPECT_NEAR(CGRectGetMidY(box), expected(row.rect).y, 0.01);
        // Lesson 45, for example, must give 160 * 0.38 = 60.8 points by 160 * 0.22 = 35.2.
        EXPECT_NEAR(box.size.width, kTeacherRectSide * row.sx, 0.05);
        EXPECT_NEAR(box.size.height, kTeacherRectSide * row.sy, 0.05);
        if (row.number == 45) {
            // The 4-inch push and the extra offsets almost cancel.
            EXPECT_NEAR(arrow.y - winHeight_ / 2, winHeight_ > 500 ? 10 : 11, 1.0);
            // On the 4-inch screen -27 - 45 + 46 = -26; the arrow above goes the other way, 11 +
            // 45 - 46 = 10. The signs of the two extra offsets differ because the arrow lies above
            // the centre and the box below it.
            EXPECT_NEAR(CGRectGetMidY(box) - winHeight_ / 2, winHeight_ > 500 ? -26 : -27, 0.01);
        }
        if (row.number == 37) saveShot("teacher-lesson37-king");
        if (row.number == 8) saveShot("teacher-lesson8");
    }
    // The last lesson keeps lesson 49's box; 5 s later the tutorial is over.
    const CGRect box = teacher()->highlight();
    // 160 + 46 = 206 on both screens, since x gets no push.
    EXPECT_NEAR(CGRectGetMidX(box), expected({46, 20}).x, 0.01);
    // Looks 0.2 s before the end and again 0.2 s after it, so an end that comes early fails as
    // well as one that comes late.
    advance(Teacher::kEndDelay - 0.2);
    EXPECT_EQ(KWUC::sharedKWUC()->needTeach(), 1);
    advance(0.4);
    EXPECT_EQ(KWUC::sharedKWUC()->needTeach(), 0);
    EXPECT_FALSE(teacher()->initChildren());
    EXPECT_EQ(teacher()->parent(), nullptr);
    // The counter stays one past lesson 50; the end is marked by needTeach alone.
    EXPECT_EQ(lesson(), 51);
    report();
    EXPECT_FALSE(teacher()->initChildren()) << "a report after the end does nothing";
}

// The camp changes before the first report, so lesson 0 is already worded for camp 2. The test
// then jumps to lesson 37, where the king speaks.
TEST_P(TeacherTest, CampSSeesItsOwnKingAndBoss) {
    KWUC::sharedKWUC()->setUserCamp(2);
    report();
    EXPECT_EQ(teacher()->lessonLabel()->string(),
              "呀～ 测试玩家，我在这儿等你很久了😽！通天教主让我带你去与纣王会面，两位姐姐已经赶在我们前面啦～"
              "我可不想输给她们，快动身吧！");
    // Setting the counter is enough to jump: the next report shows the lesson it names, provided
    // the running screen fits.
    ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(37));
    KWUC::sharedKWUC()->setRunningLayer("AdventureLayer");
    report();
    EXPECT_TRUE(teacher()->teacherKLayer()->isVisible());
    // Both searches start at the overlay, so a match elsewhere in the scene can't satisfy them.
    EXPECT_NE(nodeShowing("RegSelCampKingS", teacher()), nullptr);
    EXPECT_NE(nodeWithText("纣王", teacher()), nullptr);
    advance(1.0);
    saveShot("teacher-lesson37-camp-s");
}

// Shows that a lesson whose screen doesn't match is used up, not put off. The counter goes 0 to 1
// (welcome skipped), 2 (lesson 1 shown), 3 (lesson 2 skipped), 4 (lesson 3 shown), and a skip
// takes the overlay off its parent.
TEST_P(TeacherTest, ALessonOfAnotherScreenIsSkippedAndTheNextReportAttachesAgain) {
    // The welcome reported from another screen counts as shown.
    KWUC::sharedKWUC()->setRunningLayer("TrialLayer");
    report();
    EXPECT_FALSE(teacher()->initChildren());
    EXPECT_EQ(teacher()->parent(), nullptr);
    EXPECT_EQ(lesson(), 1);
    report();
    EXPECT_TRUE(teacher()->initChildren()) << "lesson 1 runs on the stage list";
    EXPECT_EQ(teacher()->shownLesson(), 1);
    // Two reports in a row: the second decides by the screen then running.
    report();
    EXPECT_FALSE(teacher()->initChildren()) << "lesson 2 needs the sub-stage list";
    KWUC::sharedKWUC()->setRunningLayer("AssistingFriendLayer");
    report();
    EXPECT_TRUE(teacher()->initChildren());
    EXPECT_EQ(teacher()->shownLesson(), 3);
    EXPECT_EQ(lesson(), 4);
}

// Lessons 4, 5, 6 and 34, 35, 36 use the same three screens in turn: line-up, result, sub-stage
// list. Each round plays the three in order and then repeats the last two with the result's lesson
// skipped.
TEST_P(TeacherTest, TheResultScreenCarriesTheOverlayAndTheListAfterItTakesItBack) {
    // Both tutorial fights: the line-up's lesson, then the result screen's and the sub-stage list's.
    for (const int lineUp : {4, 34}) {
        SCOPED_TRACE(lineUp);
        ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(lineUp));
        KWUC::sharedKWUC()->setRunningLayer("LineUpLayer");
        report();
        ASSERT_EQ(teacher()->parent(), root_.get());
        // The fight's scene would close it; here the result screen stands beside the root layer.
        Ref<ZTLayer> result = ZTLayer::node();
        // Added to the scene and not to root_, so the parent checks can tell the two layers apart.
        scene_->addChild(result.get());
        KWUC::sharedKWUC()->setRunningLayer("FightEndLayer");
        report(result.get());
        EXPECT_EQ(teacher()->parent(), result.get()) << "the result's lesson shows above the result screen";
        EXPECT_EQ(teacher()->shownLesson(), lineUp + 1);
        KWUC::sharedKWUC()->setRunningLayer("TrialSubLayer");
        report();
        EXPECT_EQ(teacher()->parent(), root_.get()) << "the list's lesson goes back to the root scene's layer";
        EXPECT_EQ(teacher()->shownLesson(), lineUp + 2);
        // The overlay has gone back to root_ by now, so taking the result screen down doesn't
        // touch it.
        result->removeFromParentAndCleanup(true);

        // The result's report from another screen skips its lesson; the list's report still reattaches.
        ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(lineUp + 1));
        KWUC::sharedKWUC()->setRunningLayer("MainLayer");
        // Lesson 5 or 35 belongs to "FightEndLayer", so reporting it from "MainLayer" uses it up
        // and leaves the overlay without a parent. The list's report must then attach it from
        // nothing instead of moving it.
        report();
        EXPECT_FALSE(teacher()->initChildren());
        EXPECT_EQ(lesson(), lineUp + 2);
        KWUC::sharedKWUC()->setRunningLayer("TrialSubLayer");
        report();
        EXPECT_EQ(teacher()->parent(), root_.get());
        EXPECT_EQ(teacher()->shownLesson(), lineUp + 2);
        // The next round starts without an overlay left from this one.
        teacher()->close();
    }
}

// Takes each wait through its three ways out: the request fails, no report comes until the time
// limit, and the effect's report arrives. The lesson before the wait, the wait and the lesson
// after it share one screen, such as 13, 14 and 15 on "UpgradeLayer", so the running screen is set
// once per round.
TEST_P(TeacherTest, AWaitingLessonSwallowsEveryTouchAndComesBackWhenItsRequestFails) {
    // The upgrade, the evolution and the free draw: the lesson before each wait and its screen.
    const std::pair<int, const char*> waits[] = {{13, "UpgradeLayer"}, {18, "EvolveLayer"}, {39, "ShopLayer"}};
    for (const auto& [before, screen] : waits) {
        SCOPED_TRACE(before);
        ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(before));
        KWUC::sharedKWUC()->setRunningLayer(screen);
        report();
        advance(1.0);
        int pressed = 0;
        // Taken while the lesson before the wait is still up, so the same point can be tapped
        // during the wait, when the overlay is hidden.
        const CGPoint step =
            CGPointMake(CGRectGetMidX(teacher()->highlight()), CGRectGetMidY(teacher()->highlight()));
        ZTMenuItem* button = buttonAt(step, &pressed);

        report();  // the request was sent
        EXPECT_EQ(teacher()->shownLesson(), before + 1);
        EXPECT_FALSE(teacher()->isVisible());
        // The same spot let touches through a moment ago; during the wait it must be as closed as
        // the rest of the screen, though the overlay can't be seen.
        tap(step);
        tap(centre());
        EXPECT_EQ(pressed, 0) << "nothing gets through while the request runs";

        // The request failed: the step is offered again.
        teacher()->stepFailed();
        EXPECT_TRUE(teacher()->isVisible());
        EXPECT_TRUE(teacher()->canBeNext());
        EXPECT_EQ(teacher()->shownLesson(), before);
        // The counter goes back together with the lesson. For the upgrade it read 14 with lesson
        // 13 up, 15 during the wait, and must read 14 again, or the next report would jump over
        // the wait.
        EXPECT_EQ(lesson(), before + 1);
        advance(1.0);
        tap(step);
        EXPECT_EQ(pressed, 1);

        // No report at all: the wait gives up by itself.
        report();
        EXPECT_FALSE(teacher()->canBeNext());
        // Still waiting one second before the limit; the 1.2 s that follow pass it by 0.2 s.
        // Running out of time must bring back the same lesson as a failure does.
        advance(Teacher::kWaitLimit - 1.0);
        EXPECT_FALSE(teacher()->canBeNext());
        advance(1.2);
        EXPECT_TRUE(teacher()->canBeNext());
        EXPECT_EQ(teacher()->shownLesson(), before);

        // A failure outside a wait changes nothing; the effect's report goes on past the wait.
        teacher()->stepFailed();
        EXPECT_EQ(lesson(), before + 1);
        // The first of these two reports enters the wait again and the second leaves it forwards,
        // as a request that succeeds would: from 13 through 14 to 15.
        report();
        report();
        EXPECT_EQ(teacher()->shownLesson(), before + 2);
        EXPECT_TRUE(teacher()->isVisible());
        EXPECT_TRUE(teacher()->canBeNext());
        // The button's handler points at pressed, which ends with this round, so its menu must go
        // before the next one begins.
        ui::menuOf(button)->removeFromParentAndCleanup(true);
        teacher()->close();
    }
}

// Lesson 9 asks for no screen, so needTeach at 0 is the one thing that can hold it back. Unlike a
// skipped lesson, the counter must not move.
TEST_P(TeacherTest, AfterARestartNoReportBringsTheTutorialBack) {
    ASSERT_TRUE(UserMan::sharedUserMan()->setLesson(9));
    KWUC::sharedKWUC()->setNeedTeach(0);
    report();
    EXPECT_FALSE(teacher()->initChildren());
    EXPECT_EQ(lesson(), 9) << "the stored counter stays where it was";
    // Loading the overlay directly, without a report, must not attach it either.
    teacher()->load(root_.get());
    EXPECT_EQ(teacher()->parent(), nullptr);
}

// The second profile is the one that takes the tall branch of expected(), with the 45-point push
// and the extra offsets.
INSTANTIATE_TEST_SUITE_P(Profiles, TeacherTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
