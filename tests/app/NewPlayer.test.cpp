// A new account from the first start to home, as a player goes through it,
// in one headless run of the client per phone screen against the stand-in
// server: the kit's drawn login panel, the zone list, enter, "qr/login" with
// no player yet, camp choice, role and nick, "player/tbcreate", the opening
// story skipped at its first wait, and the root scene with home showing the
// created team and the tutorial's welcome, which holds back a tap on another
// bottom-bar tab than the one it points at. The same
// way, run once drawing every frame, shows the same pictures at every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/image/Image.h"
#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// From the first start to home, then a tab the tutorial does not let through.
std::string newPlayerScript(const std::string& device) {
    std::string script = loginScript(false, false);
    // Camp choice: the figures come, camp Z is marked, the confirmation taken.
    script += "wait 0.5\ntapFrame RegSelCampZOff\nwait 0.4\nmark camp\n";
    script += "tapText 确定\nwait 1.5\n";
    // Role: the second role of the camp (chosen at first) and the drawn nick, confirmed.
    script += "mark role\ntapFrame RegSelRoleBtnConfirmOff\nwait 1.3\n";
    // The story at its first wait, skipped; the root scene comes through the white fade.
    script += "mark story\ntapFrame BeginSkip\nwait 0.5\nmark story-fade\nwait 1.2\n";
    script += "mark home\nwait 0.1\n";
    // A bottom-bar tab beside the one the welcome points at: the friends tab, which the
    // lesson's dimmer covers, so it is tapped at its place (a tap by its frame is refused).
    script += std::string("tap 242 ") + (device == "iphone5" ? "547" : "458") + "\nwait 1.5\nmark friend\nwait 0.1\n";
    return script;
}

class NewPlayerTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(NewPlayerTest, FromTheFirstStartToHomeWithTheCreatedTeam) {
    const std::string device = GetParam();
    prepare({"new_player"});

    const ClientRun result = run(newPlayerScript(device), device);
    ASSERT_EQ(result.status, 0) << result.output;
    keepShots("new-player-shots", device);

    // The login, then the screens' calls in order.
    const auto logins = requestsOf("qr/login");
    ASSERT_EQ(logins.size(), 1u) << result.output;
    EXPECT_EQ(logins[0]["params"].value("s", ""), "s2");
    ASSERT_EQ(requestsOf("player/camp").size(), 1u) << result.output;
    const auto creates = requestsOf("player/tbcreate");
    ASSERT_EQ(creates.size(), 1u) << result.output;
    EXPECT_EQ(creates[0]["params"].value("card", ""), "2") << "camp Z's second role";
    const std::string nick = creates[0]["params"].value("nick", "");
    EXPECT_FALSE(nick.empty());

    // The screen at each mark: the login hands over to camp choice, the
    // story (reached only when the server took the new player) to the root
    // scene with home, whose top bar shows the nick the role screen sent.
    const struct {
        const char* mark;
        const char* screen;
        std::string text;  // a text the screen shows, "" for none
    } screens[] = {
        {"routed", "RegSelCampLayer", "请选择你要效力的阵营"},
        {"camp", "RegSelCampLayer", "确定"},
        {"role", "RegSelRoleLayer", nick},
        {"story", "BeginLayer", ""},
        {"home", "MainLayer", ""},
        {"home", "TopBar", ""},
        {"home", "Teacher", ""},
        {"friend", "MainLayer", ""},
        {"friend", "Teacher", ""},
    };
    for (const auto& screen : screens) {
        EXPECT_TRUE(shows(screen.mark, screen.screen)) << screen.mark << ": " << tree(screen.mark).dump(1);
        if (!screen.text.empty()) {
            EXPECT_TRUE(shows(screen.mark, "ZTLabelTTF", screen.text)) << screen.mark << ": " << screen.text;
        }
    }
    EXPECT_TRUE(shows("home", "ZTLabelTTF", nick));
    EXPECT_FALSE(shows("home", "NotBuiltLayer"));
    EXPECT_TRUE(shows("friend", "TopBar")) << "the bars stay";
    expectNoSecret(result);

    // Half way through the fade the screen is white.
    const platform::Image fade = shot("story-fade");
    EXPECT_GT(shareOf(fade, 0, 0, 320, heightOf(fade), [](int r, int g, int b) { return r > 225 && g > 225 && b > 225; }),
              0.99);

    // Home: the leader's card art and the empty slots' add-card art, served
    // by the content server.
    std::string art;
    for (const nlohmann::json& entry : server_.log()) {
        const std::string path = entry.value("path", "");
        if (path.rfind("card/", 0) == 0) art += path + " " + std::to_string(entry.value("status", 0)) + "\n";
    }
    EXPECT_NE(art.find("card/s_2-hd.png 200"), std::string::npos) << art;
    EXPECT_NE(art.find("card/s_card_add-hd.png 200"), std::string::npos) << art;

    // Neither picture is the dark "not built yet" layer; the bars stay.
    const platform::Image home = shot("home");
    const platform::Image friends = shot("friend");
    auto dark = [](int r, int g, int b) { return r == 24 && g == 24 && b == 32; };
    const float middle = heightOf(home) / 2;
    EXPECT_LT(shareOf(home, 0, middle - 60, 320, middle + 60, dark), 0.05);
    EXPECT_LT(shareOf(friends, 0, middle - 60, 320, middle + 60, dark), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Profiles, NewPlayerTest, ::testing::Values("iphone4", "iphone5"));

// A headless run steps its frames without drawing them and draws only its
// screenshots: every mark shows the picture of a run that draws every frame.
// On the non-retina screen, where a drawn frame costs least.
TEST_F(ClientRunTest, FramesLeftUndrawnChangeNoPicture) {
    const std::string script = newPlayerScript("iphone3gs");
    prepare({"new_player"});
    const ClientRun everyFrame = run(script, "iphone3gs", {"--draw-every-frame"});
    ASSERT_EQ(everyFrame.status, 0) << everyFrame.output;
    std::vector<std::string> names;
    for (const auto& file : fs::directory_iterator(shots_.path())) {
        if (file.path().extension() == ".png") names.push_back(file.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 11u) << everyFrame.output;
    std::map<std::string, platform::Image> drawn;
    for (const std::string& name : names) {
        std::string error;
        ASSERT_TRUE(platform::readImage(shots_.at(name), drawn[name], &error)) << error;
    }

    prepare({"new_player"});
    const ClientRun onlyShots = run(script, "iphone3gs");
    ASSERT_EQ(onlyShots.status, 0) << onlyShots.output;
    for (const std::string& name : names) {
        platform::Image image;
        std::string error;
        ASSERT_TRUE(platform::readImage(shots_.at(name), image, &error)) << name << ": " << error;
        ASSERT_EQ(image.width(), drawn[name].width());
        ASSERT_EQ(image.height(), drawn[name].height());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < image.pixels().size(); i += 4) {
            differing += !std::equal(&image.pixels()[i], &image.pixels()[i] + 4, &drawn[name].pixels()[i]);
        }
        EXPECT_EQ(differing, 0u) << name << ": pixels that differ from the run that drew every frame";
    }
}

}  // namespace
