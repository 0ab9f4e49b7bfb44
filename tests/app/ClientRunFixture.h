#pragma once
// Whole-client runs against the stand-in server: the client program started
// headless with --verbose, --seed 1, a --script and --shots on a fresh device (a data
// folder whose user database remembers zone "s2", and no game database),
// the server's request log, the way a script taps the login scene, and the
// checks every run shares.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/base/ZTMisuse.h"
#include "platform/image/Image.h"
#include "tests/support/DevServer.h"
#include "tests/support/GameDatabaseFiles.h"
#include "tests/support/TempFolder.h"

namespace clientrun {

namespace fs = std::filesystem;

inline std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first node of a scene tree (the client's --shots dump), depth first,
// that `match` accepts; null when none.
template <class Match>
const nlohmann::json* findNode(const nlohmann::json& node, const Match& match) {
    if (match(node)) return &node;
    for (const char* key : {"outScene", "inScene"}) {
        if (node.contains(key)) {
            if (const nlohmann::json* found = findNode(node[key], match)) return found;
        }
    }
    if (node.contains("children")) {
        for (const nlohmann::json& child : node["children"]) {
            if (const nlohmann::json* found = findNode(child, match)) return found;
        }
    }
    return nullptr;
}

// How many nodes of a scene tree are of the class (and, with `text`, show that text).
inline int countNodes(const nlohmann::json& node, const std::string& className, const std::string& text = {}) {
    int n = node.value("class", "") == className && (text.empty() || node.value("text", "") == text) ? 1 : 0;
    for (const char* key : {"outScene", "inScene"}) {
        if (node.contains(key)) n += countNodes(node[key], className, text);
    }
    if (node.contains("children")) {
        for (const nlohmann::json& child : node["children"]) n += countNodes(child, className, text);
    }
    return n;
}

// The share of pixels in the view-point box (x0, y0)-(x1, y1) that `match` accepts.
template <class Match>
double shareOf(const platform::Image& shot, float x0, float y0, float x1, float y1, Match match) {
    const int scale = shot.width() / 320;
    int hits = 0;
    int all = 0;
    for (int y = int(y0) * scale; y < int(y1) * scale; ++y) {
        for (int x = int(x0) * scale; x < int(x1) * scale; ++x) {
            const std::uint8_t* p = &shot.pixels()[(std::size_t(y) * std::size_t(shot.width()) + std::size_t(x)) * 4];
            hits += match(p[0], p[1], p[2]) ? 1 : 0;
            ++all;
        }
    }
    return all ? double(hits) / all : 0;
}

// The height of the screenshot in view points.
inline float heightOf(const platform::Image& shot) { return float(shot.height()) * 320.f / float(shot.width()); }

struct ClientRun {
    int status = -1;
    std::string output;  // standard output and error together
};

// Runs the client with the arguments (each quoted for the shell), in `folder`
// when one is given, with no display.
inline ClientRun runClient(const std::vector<std::string>& arguments, const std::string& folder = {}) {
    std::string command = folder.empty() ? std::string() : "cd '" + folder + "' && ";
    command += "env -u DISPLAY -u WAYLAND_DISPLAY '" ZT_KWOMB_PATH "'";
    for (const std::string& a : arguments) command += " '" + a + "'";
    command += " 2>&1";
    ClientRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Faults the client reports and lives through, each line of which fails the run:
// a misuse of the node tree that the engine refused (engine/core/base/ZTMisuse.h),
// and a sprite whose frame no loaded sheet holds, drawn empty (a screen that did
// not load what it draws, or art the package lacks; said once per frame name).
inline void expectNoReportedFault(const ClientRun& run) {
    static constexpr std::string_view kMissingFrame = "no loaded sheet holds the frame";
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(kZTMisuseLinePrefix) != std::string::npos || line.find(kMissingFrame) != std::string::npos) {
            ADD_FAILURE() << line;
        }
    }
}

// The script from the first frame to the scene that "qr/login" routes to
// (marked "routed"): the kit's panel, the zone list, enter. Taps go to what
// the screens show, by frame or text; nothing here knows where it is. With a
// `zoneRow` (a row's text, "3区 测试三区") the list picks that zone instead of
// being closed on the remembered one.
inline std::string loginScript(bool confirmDownloadAlert, bool confirmOnlineAlert, const std::string& zoneRow = {}) {
    std::string script = "wait 0.5\nmark first-scene\nwait 1.9\n";
    // 1.0 s after the login scene is on stage the start-up calls run; the network takes no frame time.
    if (confirmDownloadAlert) script += "mark download-failed\ntapFrame ConfirmButtonOff\nwait 0.3\n";
    script += "mark kit-panel\n";
    script += "tapText 帐号\ntext tester\n";
    script += "tapText 密码\ntext pw-secret\n";
    script += "tapText 登录\nwait 0.5\nmark login\n";
    // The zone line of the login panel (the remembered zone) opens the list; closed, the zone stays.
    script += "tapText 2区 测试二区\nwait 0.3\nmark zone-list\n";
    script +=
        zoneRow.empty() ? std::string("tapFrame CloseButtonCircle\nwait 0.3\n") : "tapText " + zoneRow + "\nwait 0.3\n";
    script += "tapFrame EnterGame\nwait 0.3\n";
    if (confirmOnlineAlert) script += "mark online-alert\ntapFrame ConfirmButtonOff\nwait 0.3\n";
    script += "mark routed\nwait 0.1\n";
    return script;
}

class ClientRunTest : public ::testing::Test {
protected:
    // The content host serves the test's own files and the build's (the
    // packaged databases as version 1, the generated art).
    ClientRunTest()
        : server_(DevServer::defaultProgram(), DevServer::defaultRoot(),
                  {content_.path(), ZT_RESOURCES_DIR "/content"}) {}

    void SetUp() override {
        ASSERT_TRUE(server_.isRunning());
        settings_ = server_.settings();
        key_ = settings_.value("desKey", "");
        ASSERT_FALSE(key_.empty());
    }

    // A fresh device and server for one run, with the server's variants: a
    // user database of version 1 that remembers zone "s2", and no game
    // database (the client downloads the one the server names).
    void prepare(const std::vector<std::string>& variants) {
        server_.reset();
        fs::remove_all(content_.at("zip"));
        fs::remove_all(data_.at("caches"));
        for (const auto& shot : fs::directory_iterator(shots_.path())) fs::remove(shot.path());
        fs::create_directories(data_.at("caches"));
        ASSERT_EQ(gamedb::writeCipherDb(data_.at("caches/user.db"), key_,
                                        userSchema() + "INSERT INTO t_user (f_email, f_last_sip) VALUES ('', 's2');"),
                  "");
        useVariants(variants);
    }

    static std::string userSchema() { return readText(ZT_SOURCE_DIR "/resources/gamedata/user/000_user.sql"); }

    void useVariants(const std::vector<std::string>& names) {
        ASSERT_EQ(server_.request("POST", "", "/__variants", nlohmann::json{{"names", names}}.dump(),
                                  {"Content-Type: application/json"})
                      .status,
                  200);
    }

    ClientRun run(const std::string& script, const std::string& device = "iphone4",
                  const std::vector<std::string>& extra = {}) {
        {
            std::ofstream out(data_.at("script.txt"));
            out << script;
        }
        std::vector<std::string> arguments = {"--headless", "--verbose", "--seed", "1", "--device", device,
                                              "--server", "http://" + server_.address(), "--data-dir", data_.path(),
                                              "--script", data_.at("script.txt"), "--shots", shots_.path()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        ClientRun result = runClient(arguments);
        expectNoReportedFault(result);
        return result;
    }

    // The file NNN-<name><extension> of the script's mark `name`; "" (and a failure) when there is none.
    std::string markFile(const std::string& name, const std::string& extension) const {
        for (const auto& file : fs::directory_iterator(shots_.path())) {
            const std::string found = file.path().filename().string();
            if (found.size() == name.size() + 4 + extension.size() && found.substr(4, name.size()) == name &&
                file.path().extension() == extension) {
                return file.path().string();
            }
        }
        ADD_FAILURE() << "the mark " << name << " has no " << extension << " file";
        return {};
    }

    // The screenshot of the script's mark `name`.
    platform::Image shot(const std::string& name) const {
        platform::Image image;
        const std::string file = markFile(name, ".png");
        std::string error;
        if (!file.empty()) {
            EXPECT_TRUE(platform::readImage(file, image, &error)) << file << ": " << error;
        }
        return image;
    }

    // The scene tree of the script's mark `name` (null when there is none).
    nlohmann::json tree(const std::string& name) const {
        const std::string file = markFile(name, ".json");
        return file.empty() ? nlohmann::json() : nlohmann::json::parse(readText(file), nullptr, false);
    }

    // Whether the mark's tree has a node of the class (or, with `text`, of
    // the class showing that text).
    bool shows(const std::string& mark, const std::string& className, const std::string& text = {}) const {
        return findNode(tree(mark), [&](const nlohmann::json& node) {
                   return node.value("class", "") == className && (text.empty() || node.value("text", "") == text);
               }) != nullptr;
    }

    // Whether the mark's tree has a node of the class with a node showing the text inside it.
    bool showsIn(const std::string& mark, const std::string& className, const std::string& text) const {
        return findNode(tree(mark), [&](const nlohmann::json& node) {
                   if (node.value("class", "") != className) return false;
                   return findNode(node, [&](const nlohmann::json& inner) {
                              return inner.value("text", "") == text;
                          }) != nullptr;
               }) != nullptr;
    }

    // The request keys the path sent, one entry per request, without the login keys.
    std::vector<nlohmann::json> keysOf(const std::string& path, const std::vector<std::string>& keys) const {
        std::vector<nlohmann::json> out;
        for (const nlohmann::json& request : requestsOf(path)) {
            nlohmann::json picked = nlohmann::json::object();
            for (const std::string& key : keys) picked[key] = request["params"].value(key, "");
            out.push_back(picked);
        }
        return out;
    }

    std::vector<nlohmann::json> requestsOf(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const nlohmann::json& entry : server_.log()) {
            if (entry.value("path", "") == path) found.push_back(entry);
        }
        return found;
    }

    // The run's output holds no key and no channel token.
    void expectNoSecret(const ClientRun& run) const {
        for (const char* name : {"desKey", "userKey", "kitAppKey", "localPassword"}) {
            const std::string value = settings_.value(name, "");
            if (value.size() >= 4) {
                EXPECT_EQ(run.output.find(value), std::string::npos) << name;
            }
        }
        for (const nlohmann::json& login : requestsOf("qr/login")) {
            const std::string token = login["params"].value("sid", "");
            ASSERT_FALSE(token.empty());
            EXPECT_EQ(run.output.find(token), std::string::npos) << "the channel token";
        }
        EXPECT_EQ(run.output.find("pw-secret"), std::string::npos) << "the typed password";
    }

    // Keeps the run's screenshots for a person to look at, in <working folder>/<folder>/<device>.
    void keepShots(const std::string& folder, const std::string& device) const {
        const fs::path keep = fs::current_path() / folder / device;
        fs::create_directories(keep);
        for (const auto& shot : fs::directory_iterator(shots_.path())) {
            fs::copy_file(shot.path(), keep / shot.path().filename(), fs::copy_options::overwrite_existing);
        }
    }

    TempFolder content_;  // before the server, which serves it
    DevServer server_;
    TempFolder data_;
    TempFolder shots_;
    nlohmann::json settings_;
    std::string key_;
};

}  // namespace clientrun
