// The help menu and its settings page as a player reaches them, in one
// headless run of the client per phone screen against the stand-in server:
// home, the help button to the channel's menu, the list dragged up to the
// settings row, the settings page, the music switched off and back on, and
// the return to the menu. The scene trees and the screenshots of each mark
// are checked; the screenshots are kept for a person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string helpSettingScript() {
    std::string script = loginScript(false, false);
    script += "wait 1\nmark home\nwait 0.1\n";
    script += "tapFrame MainHelpButton\nwait 1\nmark help\nwait 0.1\n";
    script += "drag 160 400 160 120 0.5\nwait 1\nmark help-dragged\nwait 0.1\n";
    script += "tapFrame HelpMainListSetting\nwait 1\nmark settings\nwait 0.1\n";
    // The music switch stands 60 points right of the centre and 78 above it
    // plus the 4-inch offset: 161 points from the top on both screens.
    script += "tap 220 161\nwait 0.5\nmark music-off\nwait 0.1\n";
    script += "tap 220 161\nwait 0.5\nmark music-on\nwait 0.1\n";
    script += "tapFrame CommonReturnButtonOff\nwait 1\nmark help-again\nwait 0.1\n";
    return script;
}

// The frames drawn under the node: those whose node and every ancestor are visible.
void helpSettingShownFrames(const nlohmann::json& node, std::vector<std::string>& out) {
    if (!node.is_object() || !node.value("visible", true)) return;
    if (node.contains("frame")) out.push_back(node["frame"].get<std::string>());
    if (node.contains("children")) {
        for (const nlohmann::json& child : node["children"]) helpSettingShownFrames(child, out);
    }
}

class HelpSettingRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    std::vector<std::string> shownFrames(const std::string& mark) const {
        std::vector<std::string> frames;
        helpSettingShownFrames(tree(mark), frames);
        return frames;
    }
    int countOf(const std::string& mark, const std::string& frame) const {
        const std::vector<std::string> frames = shownFrames(mark);
        return static_cast<int>(std::count(frames.begin(), frames.end(), frame));
    }
    // The switches' buttons shown, top to bottom.
    std::vector<std::string> switches(const std::string& mark) const {
        std::vector<std::string> shown;
        for (const std::string& frame : shownFrames(mark)) {
            if (frame == "HelpBtnOpenOff" || frame == "HelpBtnCloseOff") shown.push_back(frame);
        }
        return shown;
    }
};

TEST_P(HelpSettingRunTest, FromHomeThroughTheHelpMenuToTheSettingsAndBack) {
    const std::string device = GetParam();
    prepare({});
    const ClientRun result = run(helpSettingScript(), device);
    keepShots("helpsetting-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_TRUE(shows("help", "HelpMainLayer")) << tree("help").dump(1);
    EXPECT_FALSE(shows("help", "NotBuiltLayer"));
    EXPECT_EQ(countOf("help", "HelpMainListBg"), 8) << "the eight rows of the default channel";

    EXPECT_TRUE(shows("settings", "HelpSettingLayer")) << tree("settings").dump(1);
    EXPECT_FALSE(shows("settings", "HelpMainLayer"));
    EXPECT_TRUE(showsIn("settings", "HelpSettingLayer", "背景音乐"));
    const std::vector<std::string> allOn(3, "HelpBtnCloseOff");
    EXPECT_EQ(switches("settings"), allOn) << "every feature on";
    EXPECT_EQ(switches("music-off"), (std::vector<std::string>{"HelpBtnOpenOff", "HelpBtnCloseOff", "HelpBtnCloseOff"}))
        << "the music switched off";
    EXPECT_EQ(switches("music-on"), allOn) << "and on again";
    EXPECT_TRUE(shows("help-again", "HelpMainLayer"));
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, HelpSettingRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
