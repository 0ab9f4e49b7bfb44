// The trial road as a player walks it, one headless run of the client per
// phone screen against the stand-in server: home, the trial tab with the
// normal groups, the hard tab and back, a group's stages, a stage with no
// attempt left (the maid's reset offer, closed by a touch beside it), the
// list dragged down to a stage that may fight, which goes on to the
// assisting-friend picker, and the picker's return to the list at the place
// it was scrolled to. The scene trees, the server's request log and the
// screenshots of every mark.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string trialScript() {
    // Each list comes under the wait overlay, which stays up at least 0.6 s
    // and takes every touch meanwhile: the steps wait 0.8 s. A mark shows the
    // frame after the touches due at its time: a step waits a frame after it.
    std::string script = loginScript(false, false);
    script += "wait 0.5\nmark home\nwait 0.1\n";
    script += "tapFrame MainBottomTrialOff\nwait 0.8\nmark groups\nwait 0.1\n";
    script += "tapFrame TrialNavHardOff\nwait 0.8\nmark hard\nwait 0.1\n";
    script += "tapFrame TrialNavNormalOff\nwait 0.8\n";
    script += "tapText 西岐城外\nwait 0.8\nmark stages\nwait 0.1\n";
    script += "tapText 西岐城外·二\nwait 1.0\nmark maid\nwait 0.1\n";
    // Beside the maid's panel, over the header: she goes without a reset.
    script += "tap 300 30\nwait 0.3\nmark maid-gone\nwait 0.1\n";
    // The list dragged up to its last stage, which may fight; the picker's return comes back to that place.
    script += "drag 160 420 160 260\nwait 1.0\nmark scrolled\nwait 0.1\n";
    script += "tapText 西岐城外·四\nwait 0.8\nmark friend\nwait 0.1\n";
    script += "tapFrame CommonReturnButtonOff\nwait 0.8\nmark back\nwait 0.1\n";
    return script;
}

class TrialsTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The position of the list's content (its scroll offset) at the mark; null without a list.
    nlohmann::json listOffset(const std::string& mark) const {
        const nlohmann::json scene = tree(mark);
        const nlohmann::json* view = findNode(scene, [](const nlohmann::json& node) {
            return node.value("class", "") == "VKScrollView" && node.contains("children") && !node["children"].empty();
        });
        return view ? (*view)["children"][0].value("position", nlohmann::json()) : nlohmann::json();
    }
};

TEST_P(TrialsTest, FromHomeThroughAGroupAndItsStagesToTheAssistingFriendPicker) {
    const std::string device = GetParam();
    prepare({});

    const ClientRun result = run(trialScript(), device);
    keepShots("trials-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    using Keys = std::vector<nlohmann::json>;
    EXPECT_EQ(keysOf("pve/list", {"type"}), (Keys{{{"type", "0"}}, {{"type", "1"}}, {{"type", "0"}}}));
    EXPECT_EQ(keysOf("pve/sublist", {"stage", "type"}),
              (Keys{{{"stage", "1"}, {"type", "0"}}, {{"stage", "1"}, {"type", "0"}}}));
    EXPECT_EQ(keysOf("BeforeFight/checkpve", {"sl_id", "type"}), (Keys{{{"sl_id", "4"}, {"type", "0"}}}))
        << "no check for the stage without attempts";
    EXPECT_TRUE(requestsOf("item/reset").empty());

    const struct {
        const char* mark;
        const char* className;
        std::string text;  // a text it shows, "" for none
    } screens[] = {
        {"home", "MainLayer", ""},
        {"groups", "TrialLayer", "西岐城外"},
        {"groups", "TrialMenuItem", "金鸡岭"},
        {"hard", "TrialLayer", "西岐城外·险"},
        {"stages", "TrialSubLayer", "西岐城外·一"},
        {"stages", "TrialSubItem", "今日剩余0次"},
        {"maid", "TipMaid", ""},
        {"maid", "ZTLabelTTF", "大仙～此关卡已达今日挑战上限，城门紧闭。是否找土行孙开个后门增加5次机会？"},
        {"maid-gone", "TrialSubLayer", ""},
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.mark);
        EXPECT_TRUE(shows(screen.mark, screen.className)) << screen.className << ": " << tree(screen.mark).dump(1);
        if (!screen.text.empty()) {
            EXPECT_TRUE(showsIn(screen.mark, screen.className, screen.text)) << screen.className << " shows " << screen.text;
        }
    }
    EXPECT_FALSE(shows("hard", "ZTLabelTTF", "金鸡岭")) << "the hard table has one group";
    EXPECT_FALSE(shows("maid-gone", "TipMaid")) << tree("maid-gone").dump(1);
    // The picker: built, or the "not built yet" layer with its name, on the same root scene.
    EXPECT_TRUE(shows("friend", "AssistingFriendLayer") ||
                shows("friend", "ZTLabelTTF", "AssistingFriendLayer — not built yet"))
        << tree("friend").dump(1);
    EXPECT_FALSE(shows("friend", "TrialSubLayer"));
    EXPECT_TRUE(shows("friend", "TopBar"));
    if (shows("friend", "AssistingFriendLayer")) {
        // Back from the picker, the stage list stands where it was scrolled to.
        EXPECT_TRUE(shows("back", "TrialSubLayer")) << tree("back").dump(1);
        EXPECT_EQ(listOffset("back"), listOffset("scrolled"));
        EXPECT_NE(listOffset("scrolled"), listOffset("stages")) << "the drag moved the list";
    }
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, TrialsTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
