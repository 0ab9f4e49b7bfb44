// The notice page: the reader of the page, the link policy and its opener,
// and the panel itself on both screen profiles against the stand-in server.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "engine/render/menus/ZTMenuItemLabel.h"
#include "game/foundation/ui/VKScrollView.h"
#include "game/shell/Notice.h"
#include "game/shell/NoticeOpener.h"
#include "game/shell/NoticePage.h"
#include "platform/image/Screenshot.h"
#include "tests/support/TouchCounter.h"
#include "tests/game/foundation/download/ServedScene.h"

namespace {

// ---- The page as text

TEST(NoticePage, TheTextKeepsWhatAReaderSeesAndNumbersTheLinks) {
    // The input mixes what is dropped (title, style, script), what is collapsed (the line break
    // and spaces in the heading) and what is kept as written (the pre block). The page address is
    // passed in because the first link is relative.
    const NoticePage page = noticePageFromHTML(
        "<html><head><title>T</title><style>p{}</style><script>var x = '<p>no</p>';</script></head><body>"
        "<h3>新版本\n   公告</h3><p>第一行<br>第二行 &amp; 更多</p>"
        "<ul><li>甲</li><li>乙</li></ul>"
        "<p>见 <a href=\" more.html \">详情</a> 或 <a href='mailto:a@b.test'>客服</a><a>无地址</a></p>"
        "<pre>a  b\nc</pre></body></html>",
        "http://s1.game.test/notice.html?ver=3");
    // Blocks are set apart by an empty line, a br gives a single line break and list items get a
    // bullet. The anchor without an address keeps its text but takes no number, so the numbers
    // match the places in page.links, counted from 1.
    EXPECT_EQ(page.text,
              "新版本 公告\n\n第一行\n第二行 & 更多\n\n• 甲\n• 乙\n\n见 详情 [1] 或 客服 [2]无地址\n\na  b\nc");
    ASSERT_EQ(page.links.size(), 2u);
    EXPECT_EQ(page.links[0].text, "详情");
    // The spaces around the address are trimmed, then "more.html" replaces the last part of the
    // page's path, and the page's query is dropped.
    EXPECT_EQ(page.links[0].url, "http://s1.game.test/more.html");
    EXPECT_EQ(page.links[1].url, "mailto:a@b.test");
}

TEST(NoticePage, AnyInputGivesCappedTextAndLinks) {
    std::string many;
    for (int i = 0; i < 200; ++i) many += "<a href=\"http://x.test/" + std::to_string(i) + "\">l</a>";
    // The 5000 div tags are never closed, so the reader has to get through the whole depth to
    // reach the word at the bottom.
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<div>";
    deep += "bottom";
    const std::string longText(200000, 'x');
    struct Case {
        const char* what;
        std::string html;
    };
    // The explicit length 14 keeps the NUL at the front, which would otherwise end the string at
    // once; it counts 13 characters and the literal's closing NUL.
    const Case cases[] = {{"empty", ""},
                          {"not HTML", std::string("\0\xff\xfe<<<>>>&&&;", 14)},
                          {"not UTF-8", "<div><div>\xe9\xe9\xc3\xc3<p>\x80 end \xe9"},
                          {"many links", many},
                          {"deep nesting", deep},
                          {"long text", "<p>" + longText + "</p>"},
                          {"long Chinese text", "<p>" + [] {
                               std::string s;
                               for (int i = 0; i < 20000; ++i) s += "公";
                               return s;
                           }() + "</p>"}};
    for (const Case& c : cases) {
        const NoticePage page = noticePageFromHTML(c.html);
        EXPECT_LE(page.text.size(), kNoticeMaxTextBytes) << c.what;
        EXPECT_LE(page.links.size(), kNoticeMaxLinks) << c.what;
        // UTF-8 through and through, bad bytes replaced: the JSON writer refuses anything else.
        EXPECT_NO_THROW((void)nlohmann::json(page.text).dump()) << c.what;
        // Whole characters only: "公" is three bytes.
        if (std::string(c.what) == "long Chinese text") {
            // The input is 20000 characters of three bytes each, so a cut inside one would leave a
            // remainder of 1 or 2.
            EXPECT_EQ(page.text.size() % 3, 0u);
        }
    }
}

// ---- Links outside the game

TEST(NoticeLinks, OnlyWebAndMailLinksReachTheOpenerAsOneArgument) {
    std::vector<std::vector<std::string>> started;
    // Records the arguments instead of starting a program, and reports success as a started one
    // would. It refers to the local list, so it has to be taken off before this case returns.
    NoticeOpener::setLauncher([&](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return true;
    });
    struct Case {
        std::string url;
        bool opens;
    };
    // The scheme is matched whatever its case, and a bare "http:" is not enough. A leading "-h"
    // could be read as an option by the program started, and a line break is refused even after a
    // valid address.
    const Case cases[] = {
        {"https://www.kwomb.test/news?id=3&from=notice", true},
        {"HTTP://x.test/", true},
        {"mailto:help@kwomb.test", true},
        {"http://x.test/;touch /tmp/pwned;$(id)`id`'\"", true},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"data:text/html,hi", false},
        {"ftp://x.test/", false},
        {"more.html", false},
        {"http:", false},
        {"-h http://x.test/", false},
        {"http://x.test/\nfile:///etc/passwd", false},
        {"", false},
    };
    for (const Case& c : cases) {
        started.clear();
        EXPECT_EQ(NoticeOpener::open(c.url), c.opens) << c.url;
        if (c.opens) {
            ASSERT_EQ(started.size(), 1u) << c.url;
            // Exactly two arguments: the spaces, quotes and semicolons of an address stay inside
            // the second one, unchanged.
            EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.url}));
        } else {
            EXPECT_TRUE(started.empty()) << c.url;
        }
    }
    NoticeOpener::setLauncher(nullptr);
}

TEST(NoticeLinks, TheOpenerIsStartedWithoutAShell) {
    // A stand-in opener that writes down its arguments, one a line.
    TempFolder folder;
    const std::string program = folder.at("opener");
    const std::string record = folder.at("args");
    {
        std::ofstream script(program);
        // Writes to a temporary name and renames it when done, so the wait below, which looks for
        // the final name, cannot find a half-written record.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << record << ".tmp\"\nmv \""
               << record << ".tmp\" \"" << record << "\"\n";
    }
    ::chmod(program.c_str(), 0755);
    // A shell reading this address would run the two touch commands and create the files looked
    // for below. Passed on as a plain argument, it creates neither.
    const std::string url = "http://x.test/a;touch " + folder.at("pwned") + ";$(touch " + folder.at("pwned2") + ")";
    ASSERT_TRUE(NoticeOpener::spawnDetached({program, url}));
    // The child runs on its own: wait for its file.
    for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One argument gives one line, so the whole address followed by a single line break means it
    // was not split at its spaces.
    EXPECT_EQ(readBytes(record), url + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder.at("pwned")));
    EXPECT_FALSE(std::filesystem::exists(folder.at("pwned2")));
    // A program that cannot be started is reported to the caller, as is an empty argument list,
    // which names no program.
    EXPECT_FALSE(NoticeOpener::spawnDetached({folder.at("no-such-program"), url}));
    EXPECT_FALSE(NoticeOpener::spawnDetached({}));
}

// ---- The panel

template <class T>
T* findChild(ZTNode* node) {
    // Searches depth first and tests a child before its descendants, so the result is the first
    // match in tree order. The starting node itself is not tested, and a null node ends the
    // search.
    if (!node || !node->children()) return nullptr;
    for (std::uint32_t i = 0; i < node->children()->count(); ++i) {
        auto* child = dynamic_cast<ZTNode*>(node->children()->objectAtIndex(i));
        if (auto* hit = dynamic_cast<T*>(child)) return hit;
        if (T* deeper = findChild<T>(child)) return deeper;
    }
    return nullptr;
}

// Every label text under the node, in tree order.
void collectTexts(ZTNode* node, std::string& out) {
    // Ends each text with a line break, so a tree with one label gives that text plus "\n", which
    // the time-out case compares exactly. The starting node's own text is left out.
    if (!node || !node->children()) return;
    for (std::uint32_t i = 0; i < node->children()->count(); ++i) {
        auto* child = dynamic_cast<ZTNode*>(node->children()->objectAtIndex(i));
        if (auto* label = dynamic_cast<ZTLabelTTF*>(child)) out += label->string() + "\n";
        collectTexts(child, out);
    }
}

class NoticeTest : public ServedSceneTest, public ::testing::WithParamInterface<const char*> {
protected:
    NoticeTest() : ServedSceneTest({}, GetParam()) {}

    void SetUp() override {
        ServedSceneTest::SetUp();
        if (HasFatalFailure()) return;
        // The zone becomes the first part of the host the page is asked from: "s1" gives
        // s1.game.kwomb.test.
        KWUC::sharedKWUC()->setUserServerID("s1");
        KWUC::sharedKWUC()->setNoticeDate(3);
        // Starts at 1 so that the 0 read after the confirm tap shows that closing the notice
        // cleared it.
        KWUC::sharedKWUC()->setShowNotice(1);
        // Keeps the last argument, which is the address. The launcher holds this fixture's
        // pointer, so TearDown must take it off before the fixture goes.
        NoticeOpener::setLauncher([this](const std::vector<std::string>& argv) {
            opened_.push_back(argv.back());
            return true;
        });
        probe_ = ztMake<TouchCounter>();
        screen_.scene()->addChild(probe_.get());
        screen_.stepFrames(1);
    }
    void TearDown() override {
        NoticeOpener::setLauncher(nullptr);
        // The notice is shared between cases, so it is closed and taken off its parent here even
        // when a case stopped halfway.
        Notice::sharedNotice()->close(nullptr);
        Notice::sharedNotice()->removeFromParentAndCleanup(true);
        ServedSceneTest::TearDown();
    }

    Notice* notice() const { return Notice::sharedNotice(); }
    // The centre of the confirm button on the screen.
    CGPoint confirmPoint() const {
        // Worked out from the item's own box at the time of the call, so it follows the button on
        // both profiles; the notice must be on the scene with its button built.
        ZTMenuItem* item = notice()->confirmMenuItem();
        const CGSize size = item->contentSize();
        return item->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2));
    }
    // A point of the screen outside the panel (the home screen behind it).
    CGPoint behind() const { return CGPointMake(10, 10); }
    // The profile is part of the file name, for example notice_iphone4.png, so the runs on the two
    // profiles do not overwrite each other's picture.
    void shoot(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::current_path() / "shots";
        std::filesystem::create_directories(folder);
        const CGSize pixels = screen_.director()->winSizeInPixels();
        std::string error;
        EXPECT_TRUE(platform::saveScreenshot(folder / (name + "_" + GetParam() + ".png"), int(pixels.width),
                                             int(pixels.height), &error))
            << error;
    }

    Ref<TouchCounter> probe_;
    std::vector<std::string> opened_;
};

TEST_P(NoticeTest, APageThatLoadsPopsUpThenShowsItsTextAndLinks) {
    notice()->show(screen_.scene());
    EXPECT_EQ(notice()->state(), Notice::State::Loading);
    EXPECT_FALSE(notice()->isVisible());
    // Modal from the start: the screen behind gets nothing.
    screen_.tap(behind());
    EXPECT_EQ(probe_->touches, 0);

    // The state turns to Shown when the page has arrived, while the notice is still invisible; the
    // steps below follow the delay and the pop that come after it.
    ASSERT_TRUE(framesUntil([&] { return notice()->state() == Notice::State::Shown; }));
    const auto requests = requestsOf("notice.html");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].value("host", std::string()), "s1.game.kwomb.test");

    // 0.1 s later it shows; after the 0.4 s pop the panel with the page.
    screen_.stepSeconds(0.05);
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_EQ(notice()->panel(), nullptr);
    screen_.stepSeconds(0.1);
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_EQ(notice()->panel(), nullptr);
    screen_.stepSeconds(0.45);
    EXPECT_FLOAT_EQ(notice()->scale(), 1.0f);
    ASSERT_NE(notice()->panel(), nullptr);

    std::string shown;
    collectTexts(notice(), shown);
    EXPECT_NE(shown.find("公告"), std::string::npos);
    EXPECT_NE(shown.find("新版本更新公告"), std::string::npos);
    EXPECT_NE(shown.find("停机维护"), std::string::npos);
    // Script source must not appear among the labels.
    EXPECT_EQ(shown.find("document.title"), std::string::npos);
    EXPECT_NE(shown.find("[1] 查看详情  https://www.kwomb.test/news?id=3&from=notice"), std::string::npos);
    // A link is listed with its address even when the opener would refuse its scheme, as it does
    // for javascript.
    EXPECT_NE(shown.find("[3] 返回  javascript:void(0)"), std::string::npos);
    // The panel stands where the page's view stood: x 50, 126 + winSizeHFix from the top.
    const CGPoint corner = notice()->panel()->convertToWorldSpace(CGPointMake(0, 228));
    EXPECT_NEAR(corner.x, 50, 0.01);
    // World y grows upwards, so the distance from the top is taken off the window height; the
    // local point at height 228 serves as the panel's top left corner.
    EXPECT_NEAR(corner.y, screen_.winHeight() - (126 + Helper::sharedHelper()->winSizeHFix()), 0.01);
    shoot("notice");

    // A tap on the first link hands it to the opener; the page stays.
    auto* link = findChild<ZTMenuItemLabel>(notice()->panel());
    ASSERT_NE(link, nullptr);
    const CGSize size = link->contentSize();
    screen_.tap(link->convertToWorldSpace(CGPointMake(size.width / 2, size.height / 2)));
    EXPECT_EQ(opened_, (std::vector<std::string>{"https://www.kwomb.test/news?id=3&from=notice"}));
    EXPECT_EQ(notice()->state(), Notice::State::Shown);

    // The screen behind still gets nothing; the confirm button ends it.
    screen_.tap(behind());
    EXPECT_EQ(probe_->touches, 0);
    screen_.tap(confirmPoint());
    EXPECT_EQ(notice()->parent(), nullptr);
    EXPECT_EQ(notice()->state(), Notice::State::Hidden);
    EXPECT_EQ(KWUC::sharedKWUC()->showNotice(), 0);
    screen_.tap(behind());
    // The same point that gave nothing twice now reaches the counter, so the earlier zeros came
    // from the notice.
    EXPECT_EQ(probe_->touches, 1);
}

TEST_P(NoticeTest, APageThatNeverArrivesShowsAnErrorAndAWorkingConfirmButton) {
    // The server holds the reply, and the client's own transport time-out
    // (wall-clock) stays out of the way of the frame clock's.
    session_.holdReplies({{"path", "notice.html"}});
    // Long enough that only the notice's own time-out, counted in frames, can end the loading
    // here.
    client_->setTimeout(std::chrono::minutes(10));
    notice()->show(screen_.scene());
    // On the frame clock: just before the time-out nothing shows, and nothing reaches the screen behind.
    screen_.stepSeconds(Notice::kLoadTimeout - 0.1);
    EXPECT_EQ(notice()->state(), Notice::State::Loading);
    EXPECT_FALSE(notice()->isVisible());
    screen_.tap(behind());
    EXPECT_EQ(probe_->touches, 0);

    // Goes from 0.1 s before the time-out to 0.7 s after it, which leaves room for the 0.1 s delay
    // and the 0.4 s pop before the panel is looked for.
    screen_.stepSeconds(0.2 + 0.6);
    EXPECT_EQ(notice()->state(), Notice::State::Failed);
    EXPECT_TRUE(notice()->isVisible());
    ASSERT_NE(notice()->panel(), nullptr);
    std::string shown;
    collectTexts(notice()->panel(), shown);
    // The exact comparison also rules out any link label beside the error text.
    EXPECT_EQ(shown, std::string(Notice::kLoadFailedText) + "\n");
    shoot("notice_failed");

    screen_.tap(confirmPoint());
    EXPECT_EQ(notice()->parent(), nullptr);
    EXPECT_EQ(KWUC::sharedKWUC()->showNotice(), 0);
    screen_.tap(behind());
    EXPECT_EQ(probe_->touches, 1);
}

TEST_P(NoticeTest, AFailedPageOrNoZoneShowsTheErrorToo) {
    struct Case {
        const char* what;
        const char* zone;
        bool serverError;
    };
    // One case has a valid zone and a server that answers with an error, the other a zone that
    // cannot be part of a host name. Both must end in the same Failed state.
    const Case cases[] = {{"status 500", "s1", true}, {"not a zone", "a/b", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KWUC::sharedKWUC()->setUserServerID(c.zone);
        if (c.serverError) {
            ASSERT_TRUE(server_.control({{"path", "notice.html"}, {"mode", "raw"}, {"status", 500}, {"body", "no"}}));
        }
        // Both cases use the same shared notice, so the confirm tap that ends the first one must
        // leave it ready to be shown again.
        notice()->show(screen_.scene());
        ASSERT_TRUE(framesUntil([&] { return notice()->state() == Notice::State::Failed; }));
        screen_.stepSeconds(0.6);
        ASSERT_TRUE(notice()->isVisible());
        screen_.tap(confirmPoint());
        EXPECT_EQ(notice()->parent(), nullptr);
    }
}

// The value goes to the scene's constructor as the screen profile, so each case above runs once on
// either window height.
INSTANTIATE_TEST_SUITE_P(Profiles, NoticeTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
