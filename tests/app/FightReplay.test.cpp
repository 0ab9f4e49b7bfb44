// kwomb --fight: a fight script replayed by the client without a server, as
// a person runs it, with the script's marks; the card art asked of --server
// only (nothing downloaded without one); and the command lines and files it
// refuses, a file nested past the bounded reader's depth among them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"
#include "tests/support/TempFolder.h"

namespace {

using namespace clientrun;
using nlohmann::json;

// Two rounds on five cards a side: a close attack that kills and drops
// silver, then a skill; we win.
json smallFight() {
    json our = json::array(), monster = json::array();
    for (int i = 0; i < 5; ++i) {
        our.push_back({{"hp", "900"}});
        monster.push_back({{"id", std::to_string(301 + i)}, {"hp", "500"}, {"type", i == 0 ? "1" : "0"}});
    }
    const json kill = {{"obj", "1"}, {"hp", "-600"}, {"show", "1"}, {"effect", "0"}, {"die", "1"},
                       {"drop", "1"}, {"drop_type", "1"}, {"drop_id", "35"}};
    const json heal = {{"obj", "0"}, {"hp", "120"}, {"show", "0"}, {"effect", "2"}};
    const json rounds = json::array({
        json::array({{{"who", "0"}, {"where", "0"}, {"zone", "1"}, {"show", "0"}, {"effect", "0"},
                      {"m_effect", "0"}, {"hp", "0"}, {"act", json::array({kill})}}}),
        json::array({{{"who", "2"}, {"where", "1"}, {"zone", "1"}, {"show", "2"}, {"effect", "1"},
                      {"m_effect", "0"}, {"hp", "0"}, {"act", json::array({heal})}}}),
    });
    return {{"our", our}, {"monster", monster}, {"fight", rounds}, {"result", {{"win", "1"}}},
            {"general_pk", "1"}, {"our_z", "7"}, {"our_z_effect", "攻击+10%"}, {"monster_z", "0"}};
}

class FightOptionTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(data_.at(name)) << text;
        return data_.at(name);
    }
    ClientRun kwomb(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--data-dir", data_.path()});
        return runClient(arguments);
    }
    nlohmann::json tree(const std::string& name) const {
        return nlohmann::json::parse(readText(shots_.at(name + ".json")), nullptr, false);
    }
    static int count(const nlohmann::json& node, const std::string& className) {
        int n = node.value("class", "") == className ? 1 : 0;
        if (node.contains("children")) {
            for (const nlohmann::json& child : node["children"]) n += count(child, className);
        }
        return n;
    }

    TempFolder data_;
    TempFolder shots_;
};

// The replay runs headless to its end at the chosen speed: the cards stand
// on the field at the first mark, and the last shows the result.
TEST_F(FightOptionTest, ReplaysTheFightToItsEnd) {
    const std::string fight = write("fight.json", smallFight().dump());
    const std::string script = write("script.txt", "wait 0.5\nmark field\nwait 6\nmark end\n");
    const ClientRun run = kwomb({"--headless", "--fight", fight, "--speed", "0.6", "--script", script, "--shots",
                                 shots_.path()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("kwomb: the fight ended after"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": win"), std::string::npos) << run.output;

    const json field = tree("001-field");
    EXPECT_EQ(count(field, "FightCard"), 10);
    EXPECT_EQ(count(field, "FightReplayLayer"), 1);
    const json end = tree("002-end");
    EXPECT_NE(findNode(end, [](const json& node) { return node.value("text", "") == "win"; }), nullptr);
    EXPECT_NE(findNode(end, [](const json& node) { return node.value("text", "") == "35"; }), nullptr)
        << "the silver counter";
}

TEST_F(FightOptionTest, RefusesWhatItCannotReplay) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> extra;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"not JSON", "{\"fight\": [", {}, "not JSON"},
        {"not a script", "[1, 2, 3]", {}, "not a fight script"},
        {"100,000 nested lists",
         "{\"fight\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         {},
         "nested more than 64 levels deep"},
        {"a speed the game has not", smallFight().dump(), {"--speed", "0.5"}, "--speed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--headless", "--fight", write("case.json", c.file)};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const ClientRun run = kwomb(arguments);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
    }
    const ClientRun run = kwomb({"--headless", "--speed", "0.4"});
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("--speed needs --fight"), std::string::npos) << run.output;
}

// The help names the form of --server, and no address that looks like its default.
TEST_F(FightOptionTest, TheHelpShowsNoDefaultServer) {
    const ClientRun run = kwomb({"--help"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::size_t line = run.output.find("--server");
    ASSERT_NE(line, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("127.0.0.1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("http://HOST[:PORT]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("downloads nothing"), std::string::npos) << run.output;
}

// Where the cards' art comes from: without --server nothing is asked of any
// host (the build settings' hosts are never looked up) and the cards show
// their placeholders; with it the art comes from that server.
class FightArtTest : public ClientRunTest {
protected:
    std::string fightFile() {
        const std::string file = data_.at("fight.json");
        std::ofstream(file) << smallFight().dump();
        return file;
    }
    std::size_t artRequests() const {
        std::size_t n = 0;
        for (const json& entry : server_.log()) {
            const std::string path = entry.value("path", "");
            if (path.size() > 7 && path.ends_with("-hd.png")) ++n;
        }
        return n;
    }
};

TEST_F(FightArtTest, TheArtIsAskedOfTheServerOnly) {
    prepare({});
    const std::string fight = fightFile();
    ClientRun run =
        runClient({"--headless", "--verbose", "--fight", fight, "--speed", "0.4", "--data-dir", data_.path()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(": win"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("download started"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("download failed"), std::string::npos) << run.output;
    EXPECT_EQ(artRequests(), 0u);

    fs::remove_all(data_.at("caches"));
    run = runClient({"--headless", "--verbose", "--fight", fight, "--speed", "0.4", "--data-dir", data_.path(),
                     "--server", "http://" + server_.address()});
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("download started"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("download failed"), std::string::npos) << run.output;
    EXPECT_GT(artRequests(), 0u) << "the cards' art from the stand-in";
}

}  // namespace
