// The mailbox as a player reaches it, in one headless run of the client per
// phone screen against the stand-in server with three unread letters: home
// with the new-mail notifier, the mail button to the mailbox, each of its
// four tabs, an attachment of spirit stones collected (the toast, the counter rolled
// to the server's total, the letter without its button), and home again
// without the notifier. The scene trees, the server's request log and the
// screenshots of each mark are checked; the screenshots are kept for a
// person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

std::string mailScript() {
    std::string script = loginScript(false, false);
    // Home is built again after the news came, so it shows its notifier.
    script += "wait 1\ntapFrame MainBottomTrialOff\nwait 1.5\ntapFrame MainBottomCampOff\nwait 5.5\n";
    script += "mark home\nwait 0.1\n";
    script += "tapFrame MainEmailOff\nwait 1.5\nmark all\nwait 0.1\n";
    script += "tapFrame MessageNavSysOff\nwait 1.5\nmark system\nwait 0.1\n";
    script += "tapFrame MessageButtonGetOff\nwait 0.5\nmark collecting\nwait 2.5\nmark collected\nwait 0.1\n";
    script += "tapFrame MessageNavFightOff\nwait 1.5\nmark battle\nwait 0.1\n";
    script += "tapFrame MessageNavFriendOff\nwait 1.5\nmark friend\nwait 0.1\n";
    script += "tapFrame MainBottomCampOn\nwait 5.5\nmark back\nwait 0.1\n";
    return script;
}

class MailRunTest : public ClientRunTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The sprites of the mark's tree that show the frame.
    int framesShown(const std::string& mark, const std::string& frame) const {
        int count = 0;
        const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.value("frame", "") == frame) ++count;
            for (const char* key : {"children", "outScene", "inScene"}) {
                if (!node.contains(key)) continue;
                if (node[key].is_array()) {
                    for (const nlohmann::json& child : node[key]) walk(child);
                } else {
                    walk(node[key]);
                }
            }
        };
        walk(tree(mark));
        return count;
    }
};

TEST_P(MailRunTest, FromTheNotifierAtHomeThroughEveryTabToACollectedAttachment) {
    const std::string device = GetParam();
    prepare({"new_mail"});
    const ClientRun result = run(mailScript(), device);
    keepShots("mail-shots", device);
    ASSERT_EQ(result.status, 0) << result.output;

    EXPECT_TRUE(shows("home", "MainLayer")) << tree("home").dump(1);
    EXPECT_TRUE(shows("home", "WingSaber")) << "the new-mail notifier";

    EXPECT_TRUE(shows("all", "MessageLayer")) << tree("all").dump(1);
    EXPECT_FALSE(shows("all", "NotBuiltLayer"));
    EXPECT_FALSE(shows("all", "WingSaber")) << "the news is seen";
    EXPECT_TRUE(showsIn("all", "MessageNavBar", "信件: 7"));
    EXPECT_TRUE(showsIn("all", "MessageNavBar", "页码: 1/2"));
    EXPECT_TRUE(showsIn("all", "MessageItem", "【西周】申公豹 Lv32 主动找你斗法并击败了你，仙阶跌落至 7 【散仙】"));
    EXPECT_TRUE(showsIn("all", "MessageItem", "来自:云中子"));

    EXPECT_TRUE(showsIn("system", "MessageNavBar", "信件: 2"));
    EXPECT_EQ(framesShown("system", "MessageButtonGetOff"), 2);
    EXPECT_EQ(framesShown("collected", "MessageButtonGetOff"), 1) << "the collected letter without its button";
    // The button the script finds is the second letter's: 50 spirit stones.
    EXPECT_TRUE(showsIn("collecting", "CloudTip", "领取成功！获得50灵石")) << tree("collecting").dump(1);
    EXPECT_TRUE(shows("collected", "MessageLayer"));
    EXPECT_TRUE(showsIn("collected", "TopBar", "100")) << "the stones rolled to the server's total";
    EXPECT_TRUE(showsIn("battle", "MessageNavBar", "信件: 3"));
    EXPECT_TRUE(showsIn("battle", "MessageItem", "你在仙阶斗法中守住了名次。"));
    EXPECT_TRUE(showsIn("friend", "MessageNavBar", "信件: 2"));

    EXPECT_TRUE(shows("back", "MainLayer")) << tree("back").dump(1);
    EXPECT_FALSE(shows("back", "WingSaber")) << "no new mail after the mailbox";

    ASSERT_EQ(requestsOf("message/list").size(), 1u);
    EXPECT_EQ(requestsOf("message/list")[0]["params"].value("page", ""), "1");
    ASSERT_EQ(requestsOf("message/system").size(), 2u) << "opened, then again after the collect";
    ASSERT_EQ(requestsOf("message/receive").size(), 1u);
    EXPECT_EQ(requestsOf("message/receive")[0]["params"].value("rec", ""), "9004");
    EXPECT_EQ(requestsOf("message/battle").size(), 1u);
    EXPECT_EQ(requestsOf("message/friend").size(), 1u);
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, MailRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
