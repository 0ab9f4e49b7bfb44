// Stage backgrounds: the archive reader, the loader against the stand-in
// server's content host (served from a folder of this test), and the
// background node drawn from an unpacked sheet.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/sprites/ZTSpriteFrameCache.h"
#include "game/battle/SceneBG.h"
#include "game/battle/StageArchive.h"
#include "game/battle/StageMan.h"
#include "game/foundation/state/KWUC.h"
#include "platform/fs/Folders.h"
#include "tests/game/battle/StageZip.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using stagezip::Item;
using stagezip::makeZip;

namespace {

// ---- The archive reader

TEST(StageArchive, OnlyArchivesWhoseEveryEntryStaysInsideAndChecksOutAreRead) {
    // 300 bytes lie well inside the caps set below. The good archive unpacks to 8 + 300 + 0 + 1 =
    // 309 bytes, so what is refused further down is refused for the one thing changed in it.
    const std::string texture(300, 't');
    // Caps low enough for a short string to cross them. The good archive has exactly four entries,
    // its folder included, so reaching maxEntries is still allowed and the row with five entries
    // is one too many.
    StageArchiveLimits small;
    small.maxEntries = 4;
    small.maxEntryBytes = 1000;
    small.maxTotalBytes = 1500;
    small.maxArchiveBytes = 4000;
    const Item ok{"n000_SceneSheet.plist", "<plist/>"};

    // The entry under test comes second, behind a good one, so a reader that judged just the first
    // entry would let these archives through.
    auto with = [&](Item bad) { return makeZip({ok, std::move(bad)}); };
    auto link = Item{"n000_SceneSheet-hd.pvr.ztz", "/etc/passwd"};
    // The upper 16 bits hold the Unix mode, as the host byte says Unix. 0120777 is a symbolic link
    // with full permissions, and the entry's data would be the link's target.
    link.externalAttributes = 0120777u << 16;
    auto encrypted = Item{"x", texture};
    // Bit 0 of the flags marks an encrypted entry. The data stays plain, so the flag alone has to
    // bring the refusal.
    encrypted.flags = 1;
    auto bzip2 = Item{"x", texture};
    // Method 12 is bzip2. makeZip writes the bytes unchanged for it, with the right sizes and
    // checksum, which leaves the method number as the sole reason to refuse.
    bzip2.method = 12;
    auto longer = Item{"x", texture};
    // 400 bytes declared for the 300 that are there, while the checksum still fits the real data.
    // The next item turns it round and declares 200.
    longer.uncompressedSize = 400;
    auto shorter = Item{"x", texture};
    shorter.uncompressedSize = 200;
    // Deflated, so the checksum can be compared only after inflating. Both sizes are right, which
    // leaves the checksum as the one sign that something is off.
    auto badCrc = Item{"x", texture, 8};
    badCrc.crc = 1234;
    // One byte past maxEntryBytes. A run of one letter deflates to a few bytes, so the archive
    // stays far below its own cap and the limit has to hold for the unpacked size.
    auto huge = Item{"x", std::string(1001, 'h'), 8};
    const std::string good = makeZip({ok, {"n000_SceneSheet-hd.pvr.ztz", texture, 8}, {"sub/", ""}, {"sub/x", "y"}});

    struct Case {
        const char* what;
        std::string archive;
        bool reads;
    };
    // Two entries of 900 bytes each pass the entry cap of 1000 but make 1800 together, over the
    // total of 1500. The name with a NUL gives its length of 3, as the literal would otherwise end
    // at "a". Dropping the last 30 bytes takes the 22-byte end record and 8 bytes of the directory
    // before it.
    const std::vector<Case> cases = {
        {"a good archive (stored, deflated, a folder and a file in it)", good, true},
        {"a parent step", with({"../n000_SceneSheet.plist", "x"}), false},
        {"a parent step inside", with({"sub/../../x", "x"}), false},
        {"an absolute path", with({"/tmp/x", "x"}), false},
        {"a backslash", with({"..\\x", "x"}), false},
        {"an empty part", with({"a//b", "x"}), false},
        {"a dot part", with({"./x", "x"}), false},
        {"a control byte", with({std::string("a\nb"), "x"}), false},
        {"a NUL in the name", with({std::string("a\0b", 3), "x"}), false},
        {"an empty name", with({"", "x"}), false},
        {"a name of 300 bytes", with({std::string(300, 'n'), "x"}), false},
        {"a link", with(link), false},
        {"an encrypted entry", with(encrypted), false},
        {"another method", with(bzip2), false},
        {"data shorter than declared", with(longer), false},
        {"data longer than declared", with(shorter), false},
        {"a wrong checksum", with(badCrc), false},
        {"an entry past its cap", with(huge), false},
        {"entries past the total cap", makeZip({{"a", std::string(900, 'a')}, {"b", std::string(900, 'b')}}), false},
        {"too many entries", makeZip({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}}), false},
        {"an archive past its cap", makeZip({{"a", std::string(4100, 'a')}}), false},
        {"cut in half", good.substr(0, good.size() / 2), false},
        {"its directory cut off", good.substr(0, good.size() - 30), false},
        {"not an archive", std::string(500, 'z'), false},
        {"nothing", std::string(), false},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto entries = readStageArchive(c.archive, &why, small);
        EXPECT_EQ(entries.has_value(), c.reads) << c.what << ": " << why;
        if (!c.reads) {
            // A refusal has to give a reason too, since callers print it. The string is new for
            // each case, so an earlier reason cannot stand in.
            EXPECT_FALSE(why.empty()) << c.what;
        }
    }
    // The reason is optional: a null pointer is accepted here.
    const auto entries = readStageArchive(good, nullptr, small);
    ASSERT_TRUE(entries);
    // Four entries went in and three come out, as the folder "sub/" is not handed on. That is why
    // "sub/x" stands at index 2.
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[1].name, "n000_SceneSheet-hd.pvr.ztz");
    EXPECT_EQ((*entries)[1].data, texture);
    EXPECT_EQ((*entries)[2].name, "sub/x");
}

TEST(StageArchive, ARefusedArchiveWritesNothingAndAGoodOneWritesInsideItsFolder) {
    TempFolder root;
    const fs::path target = root.at("caches/stage_bg");
    const fs::path archive = root.at("caches/stage_bg/n000.zip");

    // The good entry comes first on purpose: unpacking entry by entry would have written n000_a
    // before meeting the bad name.
    writeBytes(archive, makeZip({{"n000_a", "first"}, {"../escaped", "x"}}));
    std::string why;
    EXPECT_FALSE(unpackStageArchive(archive, target, &why));
    EXPECT_FALSE(fs::exists(target / "n000_a")) << "checked before anything is written";
    // From caches/stage_bg the name "../escaped" leads to caches/escaped, so this is the place
    // where it would turn up.
    EXPECT_FALSE(fs::exists(root.at("caches/escaped")));

    // A folder of the target that links out of it is not followed.
    fs::create_directories(root.at("outside"));
    // The name "sub/x" is fine by itself, as the reader's test above shows. The refusal must come
    // from looking at what "sub" is on the disk.
    fs::create_symlink(root.at("outside"), target / "sub");
    writeBytes(archive, makeZip({{"sub/x", "x"}}));
    EXPECT_FALSE(unpackStageArchive(archive, target, &why));
    EXPECT_FALSE(fs::exists(root.at("outside/x")));

    // A link in place of a file is replaced, not written through.
    writeBytes(root.at("outside/victim"), "kept");
    // Here the link stands at the very path the entry is to be written to. Opening that path for
    // writing would follow the link and change the victim file.
    fs::create_symlink(root.at("outside/victim"), target / "n000_b");
    // One stored and one deflated entry, so both ways of holding data are written out to files.
    writeBytes(archive, makeZip({{"n000_b", "new"}, {"n000_c", "c", 8}}));
    ASSERT_TRUE(unpackStageArchive(archive, target, &why)) << why;
    EXPECT_EQ(readBytes(root.at("outside/victim")), "kept");
    EXPECT_EQ(readBytes(target / "n000_b"), "new");
    EXPECT_FALSE(fs::is_symlink(target / "n000_b"));
    EXPECT_EQ(readBytes(target / "n000_c"), "c");
}

// ---- The loader

// A layer that records StageMan's call-backs.
class StageProbe : public ZTLayer, public StageReceiver {
    ZT_CLASS(StageProbe)

public:
    void enterStage(StageMan* loader) override {
        ++entered;
        // The counter is read during the call, and the loader's pointer is not kept after it.
        lastRetries = loader->retryCounter();
    }
    void stageFailed(StageMan*) override { ++failed; }

    int entered = 0;
    int failed = 0;
    // Starts at -1 to tell "not called" from a call with a counter of 0, which is what a cached
    // background gives.
    int lastRetries = -1;

protected:
    // Protected, so a probe cannot be a local variable or be deleted by a test. The tests hold it
    // through Ref, and dropping the last Ref lets it go.
    ~StageProbe() override = default;
};

// Served before the build's content folder; its backgrounds are named "t..." so
// that none of the generated ones stands in for them.
struct ContentFolder {
    TempFolder content_;
};

// ContentFolder is the first base because bases are built in the order listed and destroyed in
// reverse. The folder is there before ScreenTest is built and is removed after ScreenTest is gone.
class StageManTest : protected ContentFolder, public ScreenTest {
protected:
    // The options are filled in the constructor, which gtest runs before SetUp, so they are in
    // place when ScreenTest::SetUp runs.
    StageManTest() {
        // The test's own archives, and the generated ones of the build.
        options_.contentFolders = {content_.path(), ZT_RESOURCES_DIR "/content"};
        options_.data = Options::Data::Empty;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        probe_ = ztMake<StageProbe>();
        // A sheet 32 pixels wide and 20 + 2 + 8 = 30 rows high: the upper part, a gap of two empty
        // rows and the lower part.
        bg_ = stagezip::background("t000", 32, 20, 8, {200, 30, 30, 255}, {30, 30, 200, 255});
    }

    // Puts the archive at the path the loader asks the server for. A test that skips this leaves
    // the background missing on the server.
    void serve(const std::string& archive) { writeBytes(content_.at("stage_bg/t000.zip"), archive); }
    fs::path caches() const { return platform::cachesFolder(); }
    // The unpacked texture. The tests take this file as the sign of whether a background was made
    // ready.
    fs::path texture() const { return caches() / "stage_bg/t000_SceneSheet-hd.pvr.ztz"; }
    // Counts requests in the server's log, so tries that end in a failure count as well.
    std::size_t downloads() const { return requestsOf("stage_bg/t000.zip").size(); }
    // True after either call-back. Waiting on both lets a test that goes wrong end at its next
    // assertion instead of running into the time limit.
    bool called() const { return probe_->entered + probe_->failed > 0; }

    Ref<StageProbe> probe_;
    stagezip::Background bg_;
};

TEST_F(StageManTest, AMissingBackgroundIsDownloadedUnpackedAndThenFoundWithoutARequest) {
    serve(stagezip::stageArchive("t000", bg_));
    // The call below passes no name, so the background comes from this setting. The other tests
    // name theirs in the call.
    KWUC::sharedKWUC()->setFightBG("stage_bg/t000");
    StageMan::loadStageBG(probe_.get());
    EXPECT_FALSE(called()) << "the archive is on its way";
    ASSERT_TRUE(waitFor([&] { return called(); }));
    EXPECT_EQ(probe_->entered, 1);
    // One download leaves the counter at 1. The cached load further down reports 0.
    EXPECT_EQ(probe_->lastRetries, 1);
    EXPECT_EQ(readBytes(texture()), bg_.texture);
    EXPECT_EQ(readBytes(caches() / "stage_bg/t000_SceneSheet.plist"), bg_.sheet);
    EXPECT_FALSE(fs::exists(caches() / "stage_bg/t000.zip")) << "the archive goes once unpacked";
    // Both lists have to be empty again, or the address would still count as being downloaded for
    // a later loader.
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCardList().empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCenterList().empty());
    ASSERT_EQ(downloads(), 1u);

    // Cached: the call-back comes before loadStageBG returns, and nothing is asked.
    Ref<StageProbe> second = ztMake<StageProbe>();
    StageMan::loadStageBG(second.get());
    EXPECT_EQ(second->entered, 1);
    EXPECT_EQ(second->lastRetries, 0);
    EXPECT_EQ(downloads(), 1u);
}

TEST_F(StageManTest, AnArchiveAlreadyOnTheDeviceIsUnpackedWithoutADownload) {
    writeBytes(caches() / "stage_bg/t000.zip", stagezip::stageArchive("t000", bg_));
    StageMan::loadStageBG(probe_.get(), "stage_bg/t000");
    // There is no wait before this line: with the archive at hand, unpacking and call-back both
    // happen before loadStageBG returns.
    EXPECT_EQ(probe_->entered, 1);
    EXPECT_TRUE(fs::exists(texture()));
    EXPECT_FALSE(fs::exists(caches() / "stage_bg/t000.zip"));
    EXPECT_EQ(downloads(), 0u);
}

TEST_F(StageManTest, TwoLoadersOfOneBackgroundShareOneDownload) {
    serve(stagezip::stageArchive("t000", bg_));
    Ref<StageProbe> second = ztMake<StageProbe>();
    StageMan::loadStageBG(probe_.get(), "stage_bg/t000");
    StageMan::loadStageBG(second.get(), "stage_bg/t000");
    // The sum reaches 2 only when both loaders enter. A failure of either would let the wait run
    // out.
    ASSERT_TRUE(waitFor([&] { return probe_->entered + second->entered == 2; }));
    EXPECT_EQ(downloads(), 1u);
}

TEST_F(StageManTest, AnArchiveWithoutTheTextureCostsThreeDownloadsAndThenReportsFailure) {
    // A well-formed archive that unpacks without complaint but lacks the texture. The loader has
    // to look for the file it needs and not trust the unpacking alone.
    serve(makeZip({{"t000_SceneSheet.plist", bg_.sheet}}));
    StageMan::loadStageBG(probe_.get(), "stage_bg/t000");
    ASSERT_TRUE(waitFor([&] { return called(); }));
    EXPECT_EQ(probe_->failed, 1);
    EXPECT_EQ(probe_->entered, 0);
    // The loader asks again after an archive that gives no background, and gives up after the
    // third. The caller hears of it once, not once for each try.
    EXPECT_EQ(downloads(), 3u);
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCardList().empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCenterList().empty());
}

TEST_F(StageManTest, AHostileArchiveIsRefusedEachTimeAndNothingLeavesTheFolder) {
    // The two proper files come first and the bad name last, so they would be on the disk already
    // if entries were written as they are read.
    serve(makeZip({{"t000_SceneSheet.plist", bg_.sheet},
                   {"t000_SceneSheet-hd.pvr.ztz", bg_.texture},
                   {"../../planted", "x"}}));
    StageMan::loadStageBG(probe_.get(), "stage_bg/t000");
    ASSERT_TRUE(waitFor([&] { return called(); }));
    EXPECT_EQ(probe_->failed, 1);
    // A refused archive is treated like an incomplete one: three downloads, then one failure.
    EXPECT_EQ(downloads(), 3u);
    EXPECT_FALSE(fs::exists(texture())) << "nothing of a refused archive is written";
    // From caches/stage_bg two steps up lead to the parent of the caches folder. The next line
    // looks one step up as well.
    EXPECT_FALSE(fs::exists(caches().parent_path() / "planted"));
    EXPECT_FALSE(fs::exists(caches() / "planted"));
}

TEST_F(StageManTest, ADownloadCutHalfWayFailsAndTheNextLoaderContinuesItWithARange) {
    // The padding is stored, not deflated, so the archive is over 20000 bytes long and the cut at
    // its half leaves a sizeable part on either side.
    const std::string archive = makeZip({{"t000_SceneSheet.plist", bg_.sheet},
                                         {"t000_SceneSheet-hd.pvr.ztz", bg_.texture},
                                         {"t000_padding", std::string(20000, 'p')}});
    serve(archive);
    const std::size_t half = archive.size() / 2;
    // The server sends the first half and drops the connection. The rule holds for one answer, as
    // the second loader below gets through without a reset.
    ASSERT_TRUE(server().control({{"path", "stage_bg/t000.zip"}, {"mode", "drop"}, {"bytes", half}}));
    StageMan::loadStageBG(probe_.get(), "stage_bg/t000");
    ASSERT_TRUE(waitFor([&] { return called(); }));
    // A broken connection is reported at once, without the three tries a bad archive gets: the log
    // holds just two requests at the end, one for each loader.
    EXPECT_EQ(probe_->failed, 1) << "the caller hears of it and can start again";
    // The part received is kept under a temporary name. Its size is the offset the next request
    // starts from, so it has to match the bytes sent exactly.
    EXPECT_EQ(fs::file_size(caches() / "temp/t000.zip__"), half);
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCardList().empty()) << "the address is free for the next loader";
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCenterList().empty());

    Ref<StageProbe> again = ztMake<StageProbe>();
    StageMan::loadStageBG(again.get(), "stage_bg/t000");
    ASSERT_TRUE(waitFor([&] { return again->entered + again->failed > 0; }));
    EXPECT_EQ(again->entered, 1);
    const std::vector<nlohmann::json> requests = requestsOf("stage_bg/t000.zip");
    ASSERT_EQ(requests.size(), 2u);
    // Offsets count from 0. With N bytes on the disk, which are 0 to N-1, "bytes=N-" asks for the
    // rest without a gap or an overlap.
    EXPECT_EQ(requests[1]["headers"].value("range", std::string()), "bytes=" + std::to_string(half) + "-");
    // Equal bytes show that the two pieces were joined in the right place.
    EXPECT_EQ(readBytes(texture()), bg_.texture);
}

TEST_F(StageManTest, AMissingArchiveReportsFailureToEveryWaitingLoader) {
    Ref<StageProbe> second = ztMake<StageProbe>();
    StageMan::loadStageBG(probe_.get(), "stage_bg/t000");
    StageMan::loadStageBG(second.get(), "stage_bg/t000");
    ASSERT_TRUE(waitFor([&] { return probe_->failed + second->failed == 2; }));
    // A missing archive is not asked for again, unlike one that arrives but is of no use. Both
    // loaders share the one answer.
    EXPECT_EQ(downloads(), 1u);
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCardList().empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCenterList().empty());
}

TEST_F(StageManTest, UnsafeNamesAreRefusedAtOnceWithoutARequest) {
    // An accepted name is "stage_bg/" and one plain leaf without an extension. The list breaks
    // this in turn: no folder, no leaf, a parent step, a second level, a leading slash, an
    // extension, a space, a percent-encoded "..", and another folder.
    const char* names[] = {"",
                           "t000",
                           "stage_bg/",
                           "stage_bg/../user",
                           "stage_bg/a/b",
                           "/stage_bg/t000",
                           "stage_bg/t000.zip",
                           "stage_bg/n 000",
                           "stage_bg/%2e%2e",
                           "card/s_1"};
    for (const char* name : names) {
        Ref<StageProbe> probe = ztMake<StageProbe>();
        StageMan::loadStageBG(probe.get(), name);
        // Checked straight after the call, so the refusal has to come before loadStageBG returns.
        EXPECT_EQ(probe->failed, 1) << name;
    }
    // Gives a request sent by mistake the time to reach the server before its log is read.
    settle();
    EXPECT_TRUE(server().log().empty() || requestsOf("stage_bg/t000.zip").empty());
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCenterList().empty());
}

TEST_F(StageManTest, ACallerThatWentFirstIsNotCalledAndALayerWithoutTheCallBackIsLeftAlone) {
    serve(stagezip::stageArchive("t000", bg_));
    StageMan::loadStageBG(probe_.get(), "stage_bg/t000");
    // A layer that is no StageReceiver. The loader has to find that out by itself and still treat
    // the load as valid, and the null caller below likewise.
    Ref<ZTLayer> plain = ZTLayer::node();
    StageMan::loadStageBG(plain.get(), "stage_bg/t000");
    StageMan::loadStageBG(nullptr, "stage_bg/t000");
    probe_ = nullptr;  // the only reference: the layer goes while its background downloads
    // No probe is left to count call-backs, so the end of the download shows in the list running
    // empty.
    ASSERT_TRUE(waitFor([&] { return KWUC::sharedKWUC()->downloadCenterList().empty(); }));
    EXPECT_TRUE(fs::exists(texture())) << "the background is made ready all the same";
}

TEST_F(StageManTest, TheGeneratedBackgroundsAreServedAndDrawnWithOneOrTwoParts) {
    struct Case {
        const char* name;
        bool lower;
    };
    for (const Case c : {Case{"stage_bg/a002", true}, Case{"stage_bg/a001", false}}) {
        Ref<StageProbe> probe = ztMake<StageProbe>();
        StageMan::loadStageBG(probe.get(), c.name);
        ASSERT_TRUE(waitFor([&] { return probe->entered + probe->failed > 0; })) << c.name;
        ASSERT_EQ(probe->entered, 1) << c.name;

        // Made after the loader has finished, because the node is drawn from the unpacked files.
        Ref<SceneBG> bg = SceneBG::nodeWithName(c.name);
        ASSERT_NE(bg->upper(), nullptr) << c.name;
        EXPECT_EQ(bg->lower() != nullptr, c.lower) << c.name;
        // 640 x 960 pixels in all: the whole 320 x 480 screen.
        EXPECT_EQ(bg->contentSize().width, 320) << c.name;
        EXPECT_EQ(bg->contentSize().height, 480) << c.name;
        const CGSize win = director_->winSize();
        // The node's origin is its lower edge: with a height of 480 on a screen of 480 points, y
        // becomes 0.
        bg->setPosition(CGPointMake(win.width / 2, win.height - bg->contentSize().height));
        scene_->addChild(bg.get());
        stepFrames(1);
        // Inside the parts' borders, away from their labels: each part's own colour.
        const Pixel top = pixelAt(CGPointMake(win.width - 12, win.height - 40));
        // 470 points below the top is 10 above the lower edge of a 480-point background, so this
        // falls in the lower part when there is one.
        const Pixel bottom = pixelAt(CGPointMake(win.width - 12, win.height - 470));
        EXPECT_EQ(top[3], 255) << c.name;
        EXPECT_NE(top[0] + top[1] + top[2], 0) << c.name;
        // With two parts the two points differ in colour. With one part both lie in the same area
        // and have to match.
        EXPECT_EQ(top != bottom, c.lower) << c.name;
        saveShot(std::string("stage-") + (c.lower ? "two-parts" : "one-part"));
        // Taken off again so that the first background is not drawn along with the second.
        bg->removeFromParentAndCleanup(true);
    }
}

// ---- The background node

class SceneBGTest : public ScreenTest {
protected:
    // No server and no login: these tests unpack their archives straight into the caches folder.
    SceneBGTest() {
        options_.server = false;
        options_.loggedIn = false;
        options_.data = Options::Data::Empty;
    }
    // Unpacks a background as the loader leaves it.
    void install(const std::string& leaf, int lowerHeight) {
        // The upper part is 64 x 80 pixels. With a lowerHeight of 0 the sheet gets no second frame
        // and the texture no gap.
        const stagezip::Background bg =
            stagezip::background(leaf, 64, 80, lowerHeight, {220, 40, 40, 255}, {40, 40, 220, 255});
        writeBytes(platform::cachesFolder() / "stage_bg" / (leaf + ".zip"), stagezip::stageArchive(leaf, bg));
        std::string why;
        // A fatal assertion ends just this helper and not the test, so the tests check upper()
        // themselves before they use it.
        ASSERT_TRUE(unpackStageArchive(platform::cachesFolder() / "stage_bg" / (leaf + ".zip"),
                                       platform::cachesFolder() / "stage_bg", &why))
            << why;
    }
    // Hangs the node from the top of the screen, as the battle scene does, and draws a frame.
    void hang(SceneBG* bg) {
        const CGSize win = director_->winSize();
        bg->setPosition(CGPointMake(win.width / 2, win.height - bg->contentSize().height));
        scene_->addChild(bg);
        stepFrames(1);
    }
};

TEST_F(SceneBGTest, TheUpperPartHangsFromTheTopAndTheLowerPartFollowsBelowIt) {
    install("b001", 40);
    KWUC::sharedKWUC()->setFightBG("stage_bg/b001");
    // Without a name the node takes the background set in KWUC.
    Ref<SceneBG> bg = SceneBG::node();
    ASSERT_NE(bg->upper(), nullptr);
    ASSERT_NE(bg->lower(), nullptr);
    // A "-hd" texture on the retina screen: 64 x 80 and 64 x 40 pixels are 32 x 40 and 32 x 20 points.
    EXPECT_EQ(bg->contentSize().width, 32);
    // 40 points of the upper part and 20 of the lower. The two empty rows between them in the
    // texture do not count.
    EXPECT_EQ(bg->contentSize().height, 60);
    // The position is the part's centre: the upper one is 40 high and ends at 60, so its centre
    // lies at 40.
    EXPECT_EQ(bg->upper()->position().y, 60 - 20);
    // The centre of a part 20 high standing on the origin would be at 10. The extra point lifts it
    // to cover 1 to 21, which overlaps the upper part's 20 to 60 by one point and leaves no seam.
    EXPECT_EQ(bg->lower()->position().y, 10 + 1);
    // The order matters because of that overlap.
    EXPECT_LT(bg->children()->indexOfObject(bg->upper()), bg->children()->indexOfObject(bg->lower()));
    hang(bg.get());
    const float cx = director_->winSize().width / 2;
    const float top = director_->winSize().height;
    // 2 and 38 points below the top lie near both ends of the upper part's 40, so a part that is
    // shifted or cut short would show.
    expectColourAt(CGPointMake(cx, top - 2), {220, 40, 40});
    expectColourAt(CGPointMake(cx + 10, top - 38), {220, 40, 40});
    // The lower part: its centre lies at 11 points above the node's origin.
    const float origin = top - 60;
    expectColourAt(CGPointMake(cx, origin + 11), {40, 40, 220});
    // 3 points above the origin is close to the lower part's edge at 1, and 10 to the side stays
    // within its half width of 16.
    expectColourAt(CGPointMake(cx - 10, origin + 3), {40, 40, 220});
    saveShot("stage-background");
}

TEST_F(SceneBGTest, WithoutALowerFrameTheUpperPartAloneMakesTheNode) {
    install("b002", 0);
    Ref<SceneBG> bg = SceneBG::nodeWithName("stage_bg/b002");
    ASSERT_NE(bg->upper(), nullptr);
    EXPECT_EQ(bg->lower(), nullptr);
    EXPECT_EQ(bg->contentSize().width, 32);
    EXPECT_EQ(bg->contentSize().height, 40);
    // Alone, the upper part fills the node: 40 high with its centre at 20.
    EXPECT_EQ(bg->upper()->position().y, 20);
    hang(bg.get());
    expectColourAt(CGPointMake(director_->winSize().width / 2, director_->winSize().height - 20), {220, 40, 40});
}

TEST_F(SceneBGTest, AMissingOrRefusedBackgroundGivesAnEmptyNode) {
    // A leaf that was not unpacked, a name with a parent step, and no name.
    for (const char* name : {"stage_bg/absent", "stage_bg/../x", ""}) {
        Ref<SceneBG> bg = SceneBG::nodeWithName(name);
        // The caller still gets a node, one without parts and with a height of 0, so it can be
        // placed and added without a check for null.
        ASSERT_TRUE(bg) << name;
        EXPECT_EQ(bg->upper(), nullptr) << name;
        EXPECT_EQ(bg->contentSize().height, 0) << name;
    }
}

}  // namespace
