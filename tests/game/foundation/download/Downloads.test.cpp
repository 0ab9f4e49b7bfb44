// Database downloads and the card art cache against the stand-in server's
// content host, served from a folder of this test.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/base/ZTTaskQueue.h"
#include "game/foundation/download/ArtCache.h"
#include "game/foundation/download/DatabaseDownload.h"
#include "game/foundation/download/DatabaseInstall.h"
#include "game/foundation/download/DownloadLimits.h"
#include "game/foundation/state/KWUC.h"
#include "platform/http/HttpClient.h"
#include "platform/image/PngCodec.h"
#include "tests/game/foundation/DbTestFiles.h"
#include "tests/game/foundation/GameServerFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace {

// A user database (t_sys) or game database (t_system) of `version`, padded
// with `padding` random bytes so that a download of it takes several pieces.
void writeDatabase(const std::filesystem::path& path, DatabaseKind kind, int version, const std::string& key,
                   int padding = 0) {
    std::filesystem::create_directories(path.parent_path());
    // The kind decides both the table and the column name, which lets the install check tell the
    // two databases apart.
    std::string sql = kind == DatabaseKind::User
                          ? "CREATE TABLE t_sys (f_db_ver INTEGER); INSERT INTO t_sys VALUES (" + std::to_string(version) + ");"
                          : "CREATE TABLE t_system (f_db_version INTEGER); INSERT INTO t_system VALUES (" +
                                std::to_string(version) + ");";
    if (padding > 0) sql += "CREATE TABLE pad (x BLOB); INSERT INTO pad VALUES (randomblob(" + std::to_string(padding) + "));";
    dbtest::writeCipherDb(path, key, sql);
}

// ---- Installing a downloaded database

TEST(DatabaseInstall, OnlyAGoodFileOfTheExpectedVersionReplacesTheOldOne) {
    const std::string key = "install-key";
    // make is a plain function pointer, so the lambdas below can't capture anything and receive
    // the path and key as arguments.
    struct Case {
        const char* what;
        void (*make)(const std::filesystem::path& candidate, const std::string& key);
        DatabaseKind kind;
        bool installs;
    };
    // Every case is installed as version 7 with the same key. Each failing one differs from a good
    // file in a single respect, so a check that is dropped shows up as one named case.
    const Case cases[] = {
        {"a good user database", [](const auto& p, const auto& k) { writeDatabase(p, DatabaseKind::User, 7, k); },
         DatabaseKind::User, true},
        {"a good game database", [](const auto& p, const auto& k) { writeDatabase(p, DatabaseKind::Game, 7, k); },
         DatabaseKind::Game, true},
        {"another version", [](const auto& p, const auto& k) { writeDatabase(p, DatabaseKind::User, 6, k); },
         DatabaseKind::User, false},
        {"the other kind's table", [](const auto& p, const auto& k) { writeDatabase(p, DatabaseKind::Game, 7, k); },
         DatabaseKind::User, false},
        {"another key", [](const auto& p, const auto&) { writeDatabase(p, DatabaseKind::User, 7, "other-key"); },
         DatabaseKind::User, false},
        {"not a database", [](const auto& p, const auto&) { writeBytes(p, std::string(4096, 'x')); },
         DatabaseKind::User, false},
        {"cut short",
         [](const auto& p, const auto& k) {
             // The padding makes the file long enough that halving it takes away stored data and
             // not just unused space at the end.
             writeDatabase(p, DatabaseKind::User, 7, k, 20000);
             std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
         },
         DatabaseKind::User, false},
        {"one page damaged",
         [](const auto& p, const auto& k) {
             // Two bytes are overwritten in place, so the file keeps its length and only a check
             // of its contents can notice the damage. The padding also makes sure that offset 5000
             // lies inside the file.
             writeDatabase(p, DatabaseKind::User, 7, k, 20000);
             std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
             f.seekp(5000);
             f.put('\x5a').put('\xa5');
         },
         DatabaseKind::User, false},
        {"missing", [](const auto&, const auto&) {}, DatabaseKind::User, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::filesystem::path target = folder.at("user.db");
        const std::filesystem::path candidate = folder.at("temp/7.user.db");
        writeBytes(target, "the old file");
        c.make(candidate, key);
        // An empty text means that the file was installed; otherwise it is the reason. The
        // candidate is gone in both cases, moved into place or deleted, so a bad file is not tried
        // again.
        const std::string problem = installDatabaseFile(candidate, target, c.kind, 7, key);
        EXPECT_EQ(problem.empty(), c.installs) << c.what << ": " << problem;
        EXPECT_FALSE(std::filesystem::exists(candidate)) << c.what;
        if (c.installs) {
            // The target is checked with the same rules as a candidate, so the move must have kept
            // the file whole.
            EXPECT_EQ(checkDatabaseFile(target, c.kind, 7, key), "") << c.what;
        } else {
            EXPECT_EQ(readBytes(target), "the old file") << c.what;
        }
        // No key or secret in the reason.
        EXPECT_EQ(problem.find(key), std::string::npos) << c.what;
    }
}

// ---- Against the content host

class DownloadTest : protected ServedContent, public GameServerTest {
protected:
    // ServedContent is named first among the bases, so content_ is already built when its path
    // goes to GameServerTest. With the bases the other way round, this would use a folder object
    // that does not exist yet.
    DownloadTest() : GameServerTest({content_.path()}) {}
    void SetUp() override {
        GameServerTest::SetUp();
        // The databases served by the tests are written with this key, so that they pass the check
        // the client makes before installing.
        key_ = Settings::shared().desKey;
    }
    void TearDown() override {
        GameServerTest::TearDown();
        // These lists belong to the shared state and outlive the test. Entries left by a failed
        // test would otherwise be taken for downloads of the next one.
        KWUC::sharedKWUC()->downloadCardList().clear();
        KWUC::sharedKWUC()->downloadCenterList().clear();
    }

    TempFolder caches_;  // the client's caches folder
    std::string key_;
};

// Collects what the callbacks report. ended is kept apart from ok, because a failed download is
// over too and the tests wait for the end, not for success.
struct DownloadOutcome {
    std::vector<std::string> started;
    std::vector<double> progress;
    bool ended = false;
    bool ok = false;
    std::string error;
};

// The callbacks hold a reference to out, so the outcome must live until the last of them has run.
DatabaseDownload::Callbacks record(DownloadOutcome& out) {
    DatabaseDownload::Callbacks callbacks;
    callbacks.started = [&out](const std::string& label) { out.started.push_back(label); };
    callbacks.progress = [&out](double fraction) { out.progress.push_back(fraction); };
    callbacks.finished = [&out](bool ok, const std::string& error) {
        out.ended = true;
        out.ok = ok;
        out.error = error;
    };
    return callbacks;
}

// closes counts how often the download asks the game to close its database. The counter is the
// caller's, so one counter can follow several attempts.
DatabaseDownload::Request userRequest(const std::filesystem::path& caches, int version, int* closes) {
    DatabaseDownload::Request request;
    request.kind = DatabaseKind::User;
    request.version = version;
    request.fileName = "user.db";
    request.label = "UserData";
    request.target = caches / "user.db";
    request.closeDatabase = [closes] { ++*closes; };
    return request;
}

// The first attempt leaves its bytes in temp under a name ending in two underscores; the second
// asks only for the rest, joins the two and installs the result. The old database and the game's
// connection stay untouched until a whole, checked file is there.
TEST_F(DownloadTest, ADownloadDroppedHalfWayIsContinuedWithARangeAndInstalled) {
    writeDatabase(content_.at("zip/5.user.db"), DatabaseKind::User, 5, key_, 60000);
    const std::string served = readBytes(content_.at("zip/5.user.db"));
    writeBytes(caches_.at("user.db"), "the old file");
    const std::size_t half = served.size() / 2;
    ASSERT_TRUE(server_.control({{"path", "zip/5.user.db"}, {"mode", "drop"}, {"bytes", half}}));

    DatabaseDownload download(*client_);
    int closes = 0;
    DownloadOutcome first;
    ASSERT_TRUE(download.start(userRequest(caches_.path(), 5, &closes), record(first)));
    // The refused call has no callbacks, and the running download must go on reporting to the
    // first ones.
    EXPECT_FALSE(download.start(userRequest(caches_.path(), 5, &closes), {})) << "one at a time";
    ASSERT_TRUE(pumpUntil([&] { return first.ended; }));
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(readBytes(caches_.at("user.db")), "the old file");
    EXPECT_EQ(closes, 0) << "nothing to install, the game's connection stays";
    const auto partial = DatabaseDownload::partialPath(caches_.path() + "/user.db", 5, "user.db");
    EXPECT_EQ(partial, std::filesystem::path(caches_.at("temp/5.user.db__")));
    // The partial file's length is what the next attempt starts from, so it must hold exactly the
    // bytes received.
    EXPECT_EQ(std::filesystem::file_size(partial), half);

    DownloadOutcome second;
    ASSERT_TRUE(download.start(userRequest(caches_.path(), 5, &closes), record(second)));
    ASSERT_TRUE(pumpUntil([&] { return second.ended; }));
    EXPECT_TRUE(second.ok) << second.error;
    // Comparing with the served bytes shows that the two pieces were joined without a gap or an
    // overlap.
    EXPECT_EQ(readBytes(caches_.at("user.db")), served);
    // The connection is closed once, by the attempt that had something to install.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(second.started, std::vector<std::string>{"UserData"});
    ASSERT_FALSE(second.progress.empty());
    EXPECT_DOUBLE_EQ(second.progress.back(), 1.0);

    const auto requests = requestsOf("zip/5.user.db");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1]["headers"].value("range", std::string()), "bytes=" + std::to_string(half) + "-");
    // Status 206 means that the server sent just the requested part. With 200 the reply would be
    // the whole file, and adding it to the first half would spoil the result.
    EXPECT_EQ(requests[1].value("status", 0), 206);
}

TEST_F(DownloadTest, AFailedDownloadOrABadFileLeavesTheOldDatabase) {
    // zip/6 is of version 5 inside; zip/8 is an error page with status 500; zip/9 is missing.
    writeDatabase(content_.at("zip/6.user.db"), DatabaseKind::User, 5, key_);
    ASSERT_TRUE(server_.control({{"path", "zip/8.user.db"},
                                 {"mode", "raw"},
                                 {"status", 500},
                                 {"body", "server error"}}));
    // reason is a piece of text that the reported error must contain, so each case has to fail for
    // its own cause and not merely fail.
    struct Case {
        int version;
        const char* reason;
    };
    const Case cases[] = {{6, "holds version 5"}, {8, "500"}, {9, "404"}};
    for (const Case& c : cases) {
        // The old file is written again for each case, so that damage done by one can't pass
        // unnoticed or blur the next.
        writeBytes(caches_.at("user.db"), "the old file");
        DatabaseDownload download(*client_);
        int closes = 0;
        DownloadOutcome outcome;
        ASSERT_TRUE(download.start(userRequest(caches_.path(), c.version, &closes), record(outcome)));
        ASSERT_TRUE(pumpUntil([&] { return outcome.ended; }));
        EXPECT_FALSE(outcome.ok) << c.version;
        EXPECT_NE(outcome.error.find(c.reason), std::string::npos) << c.version << ": " << outcome.error;
        EXPECT_EQ(readBytes(caches_.at("user.db")), "the old file") << c.version;
        EXPECT_FALSE(std::filesystem::exists(
            DatabaseDownload::candidatePath(caches_.at("user.db"), c.version, "user.db")))
            << c.version;
    }
    // An error page is never kept as a partial download to continue.
    EXPECT_FALSE(std::filesystem::exists(DatabaseDownload::partialPath(caches_.at("user.db"), 8, "user.db")) &&
                 readBytes(DatabaseDownload::partialPath(caches_.at("user.db"), 8, "user.db")) == "server error");
}

// Three limits are tried: the size cap against a reply without end, the cap against an honest but
// too large file, and the rate window against a connection that barely moves. Only the slow one
// keeps its partial file, because its bytes are still a good start of the real file.
TEST_F(DownloadTest, EndlessTrickledAndOversizedDatabaseDownloadsEndAndLeaveTheOldFile) {
    writeDatabase(content_.at("zip/5.user.db"), DatabaseKind::User, 5, key_, 60000);
    const std::uint64_t fileSize = std::filesystem::file_size(content_.at("zip/5.user.db"));
    DownloadLimits& limits = DownloadLimits::shared();
    // The limits are shared by the whole process, so the changed values have to be put back.
    const DownloadLimits saved = limits;
    // The window is short enough for the test to wait out, and one byte every 2 s still leaves
    // hardly more than one byte within it.
    limits.rateWindow = std::chrono::milliseconds(2500);
    struct Case {
        const char* what;
        const char* variant;
        std::uint64_t cap;
        bool keepsPartial;  // a later attempt continues it
    };
    // The cases share a version and therefore a partial path. The slow one comes last, so its
    // partial file is still there for the attempt after the loop, and the first two must leave
    // none for the next case to continue.
    const Case cases[] = {
        {"an endless reply", "endless_download", 2 * fileSize, false},
        {"a file past the cap", "", fileSize / 2, false},
        {"one byte every 2 s", "trickling_download", 2 * fileSize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(caches_.at("user.db"), "the old file");
        // An empty variant name stands for the server's normal behaviour and becomes an empty
        // list, not a list holding an empty name.
        useVariants(c.variant[0] ? std::vector<std::string>{c.variant} : std::vector<std::string>{});
        limits.maxDatabaseBytes = c.cap;
        DatabaseDownload download(*client_);
        int closes = 0;
        DownloadOutcome outcome;
        ASSERT_TRUE(download.start(userRequest(caches_.path(), 5, &closes), record(outcome)));
        ASSERT_TRUE(pumpUntil([&] { return outcome.ended; }));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(readBytes(caches_.at("user.db")), "the old file");
        const auto partial = DatabaseDownload::partialPath(caches_.at("user.db"), 5, "user.db");
        EXPECT_EQ(std::filesystem::exists(partial), c.keepsPartial);
        if (std::filesystem::exists(partial)) {
            EXPECT_LE(std::filesystem::file_size(partial), fileSize);
        }
    }
    // The trickled one continues from its partial file once the server is itself again.
    limits = saved;
    useVariants({});
    const auto partial = DatabaseDownload::partialPath(caches_.at("user.db"), 5, "user.db");
    // How many bytes the slow reply delivered depends on timing and may be none. The Range header
    // is checked only when there was something to continue.
    const std::uint64_t kept = std::filesystem::exists(partial) ? std::filesystem::file_size(partial) : 0;
    DatabaseDownload download(*client_);
    int closes = 0;
    DownloadOutcome outcome;
    ASSERT_TRUE(download.start(userRequest(caches_.path(), 5, &closes), record(outcome)));
    ASSERT_TRUE(pumpUntil([&] { return outcome.ended; }));
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(readBytes(caches_.at("user.db")), readBytes(content_.at("zip/5.user.db")));
    if (kept > 0) {
        EXPECT_EQ(requestsOf("zip/5.user.db").back()["headers"].value("range", std::string()),
                  "bytes=" + std::to_string(kept) + "-");
    }
}

// The served file holds more than 200000 bytes while no file may grow past 65536, so writing fails
// in the middle of a healthy reply. The error must then speak of storage, and neither a partial
// file nor a candidate may stay to take up space.
TEST_F(DownloadTest, AFullDiskIsReportedAsStorageNotAsTheServersStatus) {
    writeDatabase(content_.at("zip/5.user.db"), DatabaseKind::User, 5, key_, 200000);
    writeBytes(caches_.at("user.db"), "the old file");
    const std::string address = server_.address();
    // The function given here builds its own client and runs its own loop. It reports only through
    // the text it returns, so the kind of failure and the error message are packed together with a
    // bar between them.
    const std::string outcome = runWithFileSizeLimit(64 * 1024, [&] {
        std::mutex mutex;
        std::vector<platform::HttpClient::Task> tasks;
        // The client hands over its finished work as tasks. They are collected under the lock and
        // run by the loop below, which takes the place of the game's main loop.
        platform::HttpClient client([&](platform::HttpClient::Task task) {
            std::lock_guard<std::mutex> lock(mutex);
            tasks.push_back(std::move(task));
        });
        client.setHostMap({{"*", address}});
        DatabaseDownload download(client);
        int closes = 0;
        DownloadOutcome result;
        download.start(userRequest(caches_.path(), 5, &closes), record(result));
        // The deadline turns a download that never ends into the answer "other" instead of a test
        // that hangs.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!result.ended && std::chrono::steady_clock::now() < until) {
            std::vector<platform::HttpClient::Task> due;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // The tasks are swapped out under the lock and run after it is released. A task
                // that hands over another one would otherwise wait for a lock its own thread
                // holds.
                due.swap(tasks);
            }
            for (auto& task : due) task();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        const bool storage = download.failure() == platform::HttpRequest::Failure::Storage;
        return std::string(result.ended && !result.ok && storage ? "storage|" : "other|") + result.error;
    });
    // Only the part before the bar is compared; the whole text is printed on failure so that the
    // reason can be seen.
    EXPECT_EQ(outcome.substr(0, outcome.find('|')), "storage") << outcome;
    EXPECT_EQ(outcome.find("status"), std::string::npos) << outcome;
    EXPECT_EQ(readBytes(caches_.at("user.db")), "the old file");
    EXPECT_FALSE(std::filesystem::exists(DatabaseDownload::partialPath(caches_.at("user.db"), 5, "user.db")));
    EXPECT_FALSE(std::filesystem::exists(DatabaseDownload::candidatePath(caches_.at("user.db"), 5, "user.db")));
}

// The file name becomes part of the paths in the temp folder, so a name that is empty, consists of
// dots or holds either kind of slash must be turned down before anything is written.
TEST(DatabaseDownloadNames, AFileNameThatIsAPathIsRefused) {
    // This client runs each task at once. No loop is needed, because start has to refuse before
    // there is anything to wait for.
    platform::HttpClient client([](platform::HttpClient::Task task) { task(); });
    DatabaseDownload download(client);
    for (const char* name : {"", ".", "..", "../user.db", "a/b.db", "a\\b.db"}) {
        DatabaseDownload::Request request;
        request.fileName = name;
        request.target = "/nonexistent/user.db";
        EXPECT_FALSE(download.start(request, {})) << name;
    }
    EXPECT_FALSE(download.isRunning());
}

// ---- Card art

TEST(ArtPaths, RelativePathsThatCouldLeaveTheCachesFolderAreRefused) {
    // Besides absolute paths and parent folders, the list holds paths that stay inside but are not
    // in plain form, such as a single dot or a doubled slash, and names without an extension.
    for (const char* bad : {"", "/etc/passwd.png", "../x.png", "card/../../x.png", "card/./x.png", "card//x.png",
                            "card\\x.png", "card/x", "card/"}) {
        EXPECT_FALSE(ArtPaths::fromRelativePath(bad)) << bad;
    }
    // The length is given because a plain C string would end at the zero byte and be tested as
    // "card/x". All 11 characters, the zero among them, must reach the check.
    EXPECT_FALSE(ArtPaths::fromRelativePath(std::string("card/x\0.png", 11)));
    const auto paths = ArtPaths::fromRelativePath("card/s_12.v2.png");
    ASSERT_TRUE(paths);
    // The mark goes before the last dot only, so the dot in "s_12.v2" stays part of the name.
    EXPECT_EQ(paths->hdRelative(), "card/s_12.v2-hd.png");
    EXPECT_EQ(paths->half("/c"), std::filesystem::path("/c/card/s_12.v2.png"));
}

// A node that waits for its art: records the calls it gets.
class WaitingNode : public ZTObject, public DownloadCallBackReceiver {
    ZT_CLASS(WaitingNode)

public:
    bool init() { return true; }
    void downloadCallBack(DownloadEntry* entry) override { calls.push_back(entry->str); }
    std::vector<std::string> calls;
};

// Makes a small opaque image whose colours change with the position. Images of different sizes
// have different bytes and so different MD5 sums, which the tests use to serve a wrong file.
std::string pngOf(int width, int height) {
    platform::RGBAImage image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = image.at(x, y);
            // The factor 16 keeps the values within one byte for images up to 16 pixels wide or
            // high.
            p[0] = static_cast<std::uint8_t>(x * 16);
            p[1] = static_cast<std::uint8_t>(y * 16);
            p[2] = 200;
            p[3] = 255;
        }
    }
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(platform::encodePNG(image, out));
    return std::string(out.begin(), out.end());
}

// The first load starts a download and the second one joins it as another waiting node. When the
// file arrives, it is stored under its -hd name, a copy of half the size is made from it, and both
// nodes are called.
TEST_F(DownloadTest, TwoNodesOfOneFileMakeOneRequestAndGetAHalfSizeCopy) {
    const std::string png = pngOf(8, 6);
    writeBytes(content_.at("card/s_12-hd.png"), png);
    Ref<ArtCache> cache = ztMake<ArtCache>(ZT_INIT(initWithFolder, caches_.path(), client_.get()));
    Ref<WaitingNode> a = ztMake<WaitingNode>();
    Ref<WaitingNode> b = ztMake<WaitingNode>();
    const std::string md5 = DevServer::md5Hex(png);

    // The answer is a file name that can be shown at once. While the art is on its way that is the
    // loading picture, and the node learns through its callback that the real one is there.
    EXPECT_EQ(cache->load(a.get(), "card/s_12.png", md5, 2), "s_card_loading.png");
    EXPECT_EQ(cache->load(b.get(), "card/s_12.png", md5, 2), "s_card_loading.png");
    EXPECT_EQ(cache->downloadsRunning(), 1u);
    ASSERT_TRUE(pumpUntil([&] { return a->calls.size() == 1 && b->calls.size() == 1; }));
    EXPECT_EQ(requestsOf("card/s_12-hd.png").size(), 1u);
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCardList().empty());

    // The full image as downloaded, the half one beside it; a new node gets the half one at once.
    EXPECT_EQ(readBytes(caches_.at("card/s_12-hd.png")), png);
    platform::RGBAImage half;
    ASSERT_TRUE(platform::readPNG(caches_.at("card/s_12.png"), half));
    EXPECT_EQ(half.width, 4);
    EXPECT_EQ(half.height, 3);
    // No node is needed when the file is already cached, since there is nothing to wait for. The
    // request count below confirms that this call stayed away from the network.
    EXPECT_EQ(cache->load(nullptr, "card/s_12.png", md5, 2), caches_.at("card/s_12.png"));
    EXPECT_EQ(requestsOf("card/s_12-hd.png").size(), 1u);
}

TEST_F(DownloadTest, ATruncatedCachedFileIsDeletedAndFetchedAgain) {
    const std::string png = pngOf(4, 4);
    writeBytes(content_.at("card/b_3-hd.png"), png);
    // The last 12 bytes of a PNG are its closing IEND chunk. The picture data is all there, and
    // only the missing end shows that the file was cut.
    writeBytes(caches_.at("card/b_3-hd.png"), png.substr(0, png.size() - 12));
    writeBytes(caches_.at("card/b_3.png"), "old half");
    Ref<ArtCache> cache = ztMake<ArtCache>(ZT_INIT(initWithFolder, caches_.path(), client_.get()));

    // The check itself deletes the damaged file and, with it, the half-size copy, which was made
    // from a file no longer trusted. Both must go, or the next load would find the old half and
    // not fetch anything.
    EXPECT_EQ(cache->getFileByCheckMD5("card/b_3.png", "", 5), "b_card_loading.png");
    EXPECT_FALSE(std::filesystem::exists(caches_.at("card/b_3-hd.png")));
    EXPECT_FALSE(std::filesystem::exists(caches_.at("card/b_3.png")));

    Ref<WaitingNode> node = ztMake<WaitingNode>();
    EXPECT_EQ(cache->load(node.get(), "card/b_3.png", DevServer::md5Hex(png), 5), "b_card_loading.png");
    ASSERT_TRUE(pumpUntil([&] { return !node->calls.empty(); }));
    EXPECT_EQ(readBytes(caches_.at("card/b_3-hd.png")), png);
}

// After a failure the entry must leave both lists of the shared state and the node must not be
// called. An entry left behind would make the next load join a download that is no longer running.
TEST_F(DownloadTest, AFailedOrWrongDownloadDropsItsNodesAndMayBeFetchedLater) {
    const std::string png = pngOf(4, 4);
    Ref<ArtCache> cache = ztMake<ArtCache>(ZT_INIT(initWithFolder, caches_.path(), client_.get()));
    Ref<WaitingNode> node = ztMake<WaitingNode>();
    KWUC* state = KWUC::sharedKWUC();

    // Missing on the server, then served with another MD5 than the database's.
    struct Step {
        const char* what;
        std::string served;
    };
    // An empty served text means that no file is put on the server, so the first step is answered
    // as not found. The second serves a 2 by 2 image while the MD5 asked for is that of the 4 by 4
    // one.
    const Step steps[] = {{"missing", ""}, {"another file", pngOf(2, 2)}};
    for (const Step& step : steps) {
        if (!step.served.empty()) writeBytes(content_.at("icon/i_1-hd.png"), step.served);
        cache->load(node.get(), "icon/i_1.png", DevServer::md5Hex(png), 1);
        // The wait is for the number of running downloads, because a failed one calls no node that
        // could signal the end.
        ASSERT_TRUE(pumpUntil([&] { return cache->downloadsRunning() == 0; })) << step.what;
        EXPECT_TRUE(state->downloadCardList().empty()) << step.what;
        EXPECT_TRUE(state->downloadCenterList().empty()) << step.what;
        EXPECT_TRUE(node->calls.empty()) << step.what;
        EXPECT_FALSE(std::filesystem::exists(caches_.at("icon/i_1-hd.png"))) << step.what;
        EXPECT_FALSE(std::filesystem::exists(caches_.at("icon/i_1.png"))) << step.what;
    }

    writeBytes(content_.at("icon/i_1-hd.png"), png);
    cache->load(node.get(), "icon/i_1.png", DevServer::md5Hex(png), 1);
    ASSERT_TRUE(pumpUntil([&] { return !node->calls.empty(); }));
    // One request for each failed step and one for the success. Neither failure was tried again by
    // itself, nor did it block a later load.
    EXPECT_EQ(requestsOf("icon/i_1-hd.png").size(), 3u);
    EXPECT_EQ(readBytes(caches_.at("icon/i_1-hd.png")), png);
}

TEST_F(DownloadTest, AnEndlessOrTruncatedArtDownloadEndsWithoutAFileAndTheCardMayBeFetchedLater) {
    const std::string png = pngOf(4, 4);
    writeBytes(content_.at("card/m_7-hd.png"), png);
    DownloadLimits& limits = DownloadLimits::shared();
    const DownloadLimits saved = limits;
    // A cap of 1 MB ends the endless reply quickly and is still far above the small image served
    // here.
    limits.maxArtBytes = 1024 * 1024;
    Ref<ArtCache> cache = ztMake<ArtCache>(ZT_INIT(initWithFolder, caches_.path(), client_.get()));
    Ref<WaitingNode> node = ztMake<WaitingNode>();
    // The order matters. The endless reply must leave nothing behind, so the truncated one starts
    // from the first byte and its partial file is half of the real image.
    for (const char* variant : {"endless_download", "truncated_download"}) {
        SCOPED_TRACE(variant);
        useVariants({variant});
        EXPECT_EQ(cache->load(node.get(), "card/m_7.png", DevServer::md5Hex(png), 3), "m_card_loading.png");
        ASSERT_TRUE(pumpUntil([&] { return cache->downloadsRunning() == 0; }));
        EXPECT_TRUE(node->calls.empty());
        EXPECT_TRUE(KWUC::sharedKWUC()->downloadCardList().empty());
        EXPECT_FALSE(std::filesystem::exists(caches_.at("card/m_7-hd.png")));
        EXPECT_FALSE(std::filesystem::exists(caches_.at("card/m_7.png")));
    }
    // The candidate is the stage between the download and the cached file, so it must be gone too
    // once both attempts have failed.
    EXPECT_FALSE(std::filesystem::exists(ArtPaths::fromRelativePath("card/m_7.png")->candidate(caches_.path())));
    // The endless one left nothing; the truncated one left its half to continue.
    useVariants({});
    cache->load(node.get(), "card/m_7.png", DevServer::md5Hex(png), 3);
    ASSERT_TRUE(pumpUntil([&] { return !node->calls.empty(); }));
    EXPECT_EQ(readBytes(caches_.at("card/m_7-hd.png")), png);
    // The request starts at half the image's length, right after the bytes kept from the truncated
    // reply. The matching MD5 then vouches for the joined file.
    EXPECT_EQ(requestsOf("card/m_7-hd.png").back()["headers"].value("range", std::string()),
              "bytes=" + std::to_string(png.size() / 2) + "-");
    limits = saved;
}

// Only files with the partial ending can stay, and only while they are young and small enough. The
// limits here are a local object handed to the sweep, so the shared ones stay as they are.
TEST(DownloadTemp, TheSweepAtStartKeepsOnlyFreshPartialFilesWithinTheCap) {
    TempFolder caches;
    DownloadLimits limits;
    limits.maxArtBytes = 1000;
    limits.maxDatabaseBytes = 4000;
    const auto now = std::filesystem::file_time_type::clock::now();
    struct Case {
        const char* name;
        std::size_t size;
        std::chrono::hours age;
        bool stays;
    };
    // The first file has 3000 bytes, more than the art cap of 1000 but less than the database cap
    // of 4000, and stays. The larger cap therefore decides for every partial file, and only the
    // one of 5000 bytes is past it.
    const Case cases[] = {
        {"5.user.db__", 3000, std::chrono::hours(1), true},           // a download to continue
        {"5.user.db", 3000, std::chrono::hours(1), false},            // whole, never checked
        {"0a1b.png.new", 10, std::chrono::hours(0), false},           // a copy half-written
        {"6.kwomb.db__", 100, std::chrono::hours(24 * 8), false},     // too old to continue
        {"7.kwomb.db__", 5000, std::chrono::hours(0), false},         // past every cap
    };
    for (const Case& c : cases) {
        writeBytes(caches.at(std::string("temp/") + c.name), std::string(c.size, 'x'));
        // The time is set after writing, because writing the file would set it to the present
        // again.
        std::filesystem::last_write_time(caches.at(std::string("temp/") + c.name), now - c.age);
    }
    std::filesystem::create_directories(caches.at("temp/folder"));
    // Four of the five files go. The folder is neither removed nor counted.
    EXPECT_EQ(sweepDownloadTemp(caches.at("temp"), limits), 4u);
    for (const Case& c : cases) {
        EXPECT_EQ(std::filesystem::exists(caches.at(std::string("temp/") + c.name)), c.stays) << c.name;
    }
    EXPECT_TRUE(std::filesystem::is_directory(caches.at("temp/folder")));
    // A temp folder that does not exist yet, as on a first start, is no error and counts as
    // nothing removed.
    EXPECT_EQ(sweepDownloadTemp(caches.at("missing"), limits), 0u);
}

TEST_F(DownloadTest, ARefusedPathTouchesNeitherDiskNorNetwork) {
    // The cache gets a folder one level below the victim files, so "../victim.png" names files
    // that really exist. If the path were followed, they would be read, deleted or replaced.
    Ref<ArtCache> cache = ztMake<ArtCache>(ZT_INIT(initWithFolder, caches_.path() + "/caches", client_.get()));
    writeBytes(caches_.at("victim-hd.png"), "keep");
    writeBytes(caches_.at("victim.png"), "keep");
    Ref<WaitingNode> node = ztMake<WaitingNode>();
    // A refused path still gets a loading picture, so the caller has something to show. The name
    // has no m_ in front, so the picture goes by the number 3.
    EXPECT_EQ(cache->load(node.get(), "../victim.png", "", 3), "m_card_loading.png");
    EXPECT_EQ(cache->getFileByCheckMD5("../victim.png", "", 3), "m_card_loading.png");
    EXPECT_EQ(cache->downloadsRunning(), 0u);
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCenterList().empty());
    EXPECT_EQ(readBytes(caches_.at("victim-hd.png")), "keep");
    EXPECT_EQ(readBytes(caches_.at("victim.png")), "keep");
    // The log shows that not even a request was sent; the refusal comes before the download is set
    // up.
    EXPECT_TRUE(server_.log().empty());
}

}  // namespace
