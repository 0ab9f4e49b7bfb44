// The client program run as a person or a test runs it: wrong command lines
// get one line and the status 2 before anything starts (a named pipe for a
// file among them, refused without waiting for a writer); a scripted headless
// run writes a screenshot and the scene tree at each mark (also one right
// before a quit or a tap that ends the run), and its last frame into the data
// folder, never into the working folder.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using clientrun::ClientRun;
using clientrun::findNode;
using clientrun::readText;
using clientrun::runClient;

std::size_t lines(const std::string& text) {
    std::size_t count = 0;
    for (char c : text) count += c == '\n';
    return count;
}

TEST(Client, AWrongCommandLineGetsOneLineAndStatus2) {
    TempFolder folder;
    const std::string data = folder.at("data");
    const std::vector<std::vector<std::string>> cases = {
        {"--no-such-option"},
        {"--device", "no-such-phone"},
        {"--server", "ftp://127.0.0.1:1"},
        {"--frames", "0"},
        {"--frames", "many"},
        {"--script", folder.at("missing.txt")},
        {"--screenshot", folder.at("shot.gif")},
        {"--screenshot", folder.at("no/such/folder/shot.png")},
        {"--shots", folder.at("shots")},
    };
    for (const auto& arguments : cases) {
        std::vector<std::string> all = {"--headless", "--data-dir", data};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const ClientRun run = runClient(all, folder.path());
        EXPECT_EQ(run.status, 2) << arguments[0] << ": " << run.output;
        EXPECT_EQ(lines(run.output), 1u) << arguments[0] << ": " << run.output;
        EXPECT_EQ(run.output.rfind("kwomb: ", 0), 0u) << run.output;
    }
    // Nothing was left behind in the working folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 0);
}

// A writer on a named pipe, in a process of its own: it waits for a reader,
// writes `text` and closes. release() lets it go whether a reader came or not,
// by opening the pipe for reading itself (an open that never waits), and
// waits for it. So a client that opens the pipe reads `text` to its end, and
// one that does not leaves the writer to release(): nothing waits on time.
class PipeWriter {
public:
    PipeWriter(const std::string& path, const std::string& text) : path_(path) {
        const char* name = path_.c_str();
        const char* bytes = text.data();
        const std::size_t size = text.size();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(name, O_WRONLY);
            if (fd >= 0) {
                if (::write(fd, bytes, size) < 0) _exit(1);
                ::close(fd);
            }
            _exit(0);
        }
        EXPECT_GT(pid_, 0);
    }
    ~PipeWriter() { release(); }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;

    void release() {
        if (pid_ <= 0) return;
        // Held open until the writer has ended, so that its write finds a reader.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        if (fd >= 0) ::close(fd);
        pid_ = -1;
    }

private:
    std::string path_;
    pid_t pid_ = -1;
};

// A named pipe given as --script or --fight is refused with one line and the
// status 2, without opening it: a client that opened one would wait for a
// writer for ever. Here a writer stands by, so that a client that opens the
// pipe reads it and ends rather than waiting.
TEST(Client, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    TempFolder folder;
    const std::string pipe = folder.at("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const char* option : {"--script", "--fight"}) {
        SCOPED_TRACE(option);
        PipeWriter writer(pipe, std::string(option) == "--script" ? "quit\n" : "{}");
        const ClientRun run = runClient({"--headless", "--data-dir", folder.at("data"), option, pipe});
        writer.release();
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_EQ(lines(run.output), 1u) << run.output;
        EXPECT_EQ(run.output.rfind(std::string("kwomb: ") + option, 0), 0u) << run.output;
        EXPECT_NE(run.output.find("is no regular file"), std::string::npos) << run.output;
        EXPECT_FALSE(std::filesystem::exists(folder.at("data"))) << "refused before anything started";
    }
}

TEST(Client, AScriptedHeadlessRunWritesItsMarksAndItsLastFrameInTheDataFolder) {
    TempFolder folder;
    const std::string data = folder.at("data");
    {
        std::ofstream script(folder.at("script.txt"));
        script << "# a short run\nwait 0.2\nmark first\ntap 160 240\ntext 大仙\nmark after-tap\n";
    }
    const ClientRun run = runClient({"--data-dir", data, "--script", folder.at("script.txt"), "--shots", folder.at("shots"),
                               "--screenshot", folder.at("end.jpg")},
                              folder.path());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.at("shots/001-first.png"))) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.at("shots/002-after-tap.png"))) << run.output;
    // Beside each screenshot the scene tree: the first scene holds the intro layer, full screen.
    for (const char* mark : {"001-first", "002-after-tap"}) {
        const nlohmann::json tree = nlohmann::json::parse(readText(folder.at(std::string("shots/") + mark + ".json")));
        const nlohmann::json* intro = findNode(tree, [](const nlohmann::json& node) {
            return node.value("class", "") == "IntroLayer";
        });
        ASSERT_NE(intro, nullptr) << tree.dump(1);
        EXPECT_EQ((*intro)["size"], nlohmann::json::parse("[320.0, 480.0]"));
        EXPECT_EQ((*intro)["visible"], true);
        EXPECT_EQ((*intro)["tag"], -1);
    }
    // A .jpg name gets JPEG data.
    std::ifstream end(folder.at("end.jpg"), std::ios::binary);
    unsigned char magic[2] = {};
    end.read(reinterpret_cast<char*>(magic), 2);
    EXPECT_EQ(magic[0], 0xFF);
    EXPECT_EQ(magic[1], 0xD8);
    // Without a display it ran headless and said so; the reminders and the caches are in the data folder.
    EXPECT_NE(run.output.find("running headless"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(data) / "notifications.json"));
    // The first start copied both databases into the caches folder and made the download folders.
    const std::filesystem::path caches = std::filesystem::path(data) / "caches";
    EXPECT_TRUE(std::filesystem::is_regular_file(caches / "user.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(caches / "kwomb.db"));
    for (const char* name : {"card", "stage_bg", "zhenfa", "temp"}) {
        EXPECT_TRUE(std::filesystem::is_directory(caches / name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(folder.at("last-frame.png")));
}

TEST(Client, TheFrameLimitBoundsTheMarksOfTheScript) {
    TempFolder folder;
    {
        std::ofstream script(folder.at("script.txt"));
        for (int i = 0; i < 100000; ++i) script << "mark m\n";
    }
    const ClientRun run = runClient({"--data-dir", folder.at("data"), "--script", folder.at("script.txt"), "--shots",
                                     folder.at("shots"), "--frames", "5"});
    ASSERT_EQ(run.status, 0) << run.output;
    std::size_t written = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder.at("shots"))) {
        written += file.path().extension() == ".png";
    }
    EXPECT_EQ(written, 5u);
    EXPECT_NE(run.output.find("with 99995 marks of the script not taken"), std::string::npos) << run.output;
}

TEST(Client, AScriptedTapThatFindsNothingEndsTheRunSayingWhatItLookedFor) {
    TempFolder folder;
    const struct {
        const char* step;
        const char* says;
    } cases[] = {
        {"tapFrame NoSuchFrame",
         "--script line 3: tapFrame \"NoSuchFrame\" at 0.200 s finds nothing to tap: no "
         "loaded sprite sheet has the frame \"NoSuchFrame\""},
        {"tapText 没有这个",
         "--script line 3: tapText \"没有这个\" at 0.200 s finds nothing to tap: no node shows "
         "the text \"没有这个\""},
    };
    for (const auto& c : cases) {
        {
            std::ofstream script(folder.at("script.txt"));
            script << "wait 0.2\nmark before\n" << c.step << "\nmark after\n";
        }
        std::filesystem::remove_all(folder.at("shots"));
        const ClientRun run = runClient({"--data-dir", folder.at("data"), "--script", folder.at("script.txt"),
                                         "--shots", folder.at("shots")});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // The mark before the tap was taken when its step came; the run ended at the tap.
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.at("shots/001-before.png"))) << run.output;
        EXPECT_TRUE(std::filesystem::is_regular_file(folder.at("shots/001-before.json"))) << run.output;
        EXPECT_FALSE(std::filesystem::exists(folder.at("shots/002-after.png")));
        EXPECT_NE(run.output.find("with 1 marks of the script not taken"), std::string::npos) << run.output;
    }
}

TEST(Client, AMarkRightBeforeTheQuitIsTaken) {
    TempFolder folder;
    {
        std::ofstream script(folder.at("script.txt"));
        script << "wait 1\nmark a\nquit\n";
    }
    const ClientRun run = runClient(
        {"--data-dir", folder.at("data"), "--script", folder.at("script.txt"), "--shots", folder.at("shots")});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.at("shots/001-a.png"))) << run.output;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.at("shots/001-a.json"))) << run.output;
    EXPECT_EQ(run.output.find("marks of the script not taken"), std::string::npos) << run.output;
}

}  // namespace
