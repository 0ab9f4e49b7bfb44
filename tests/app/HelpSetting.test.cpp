// The help menu, its settings page and its albums as a player reaches them,
// in one headless run of the client per phone screen against the stand-in
// server: home, the help button to the channel's menu, the list dragged up to
// the settings row, the settings page, the music switched off and back on,
// the return to the menu; then each album with a swipe: the card album's
// class page and a class of 45 cards (the server names a newer game
// database, which holds them) swiped back and on twice, the treasures and
// formations swiped, the item sets dragged, each return leading back. The
// scene trees and the screenshots of each mark are checked; the screenshots
// are kept for a person.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/app/ClientRunFixture.h"
#include "tests/support/GameDatabaseFiles.h"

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
    // The albums. A sideways drag across the grid's middle (300 points from
    // the top lies inside the grid on both screens); a swipe to the right asks
    // for the page before.
    const std::string swipeOn = "drag 260 300 140 300 0.5\nwait 0.6\n";
    const std::string swipeBack = "drag 140 300 260 300 0.5\nwait 0.6\n";
    const std::string back = "tapFrame CommonReturnButtonOff\nwait 1\n";
    script += "tapFrame HelpMainListCards\nwait 1\nmark cards\nwait 0.1\n";
    script += "tapFrame HelpCardsJob7off\nwait 1\nmark class\nwait 0.1\n";
    script += swipeBack + "mark class-back\nwait 0.1\n";
    script += swipeOn + "mark class-on\nwait 0.1\n";
    script += swipeOn + "mark class-on-again\nwait 0.1\n";
    script += back + "mark cards-again\nwait 0.1\n";
    script += back + "tapFrame HelpMainListWeapons\nwait 1\nmark weapons\nwait 0.1\n";
    script += swipeOn + "mark weapons-swiped\nwait 0.1\n";
    script += back + "tapFrame HelpMainListZhenfas\nwait 1\nmark zhenfas\nwait 0.1\n";
    script += swipeOn + "mark zhenfas-swiped\nwait 0.1\n";
    // The item sets' row lies under the bottom bar until the menu is dragged up.
    script += back + "drag 160 400 160 120 0.5\nwait 1\n";
    script += "tapFrame HelpMainListItems\nwait 1.5\nmark items\nwait 0.1\n";
    script += "drag 160 400 160 150 0.5\nwait 1\nmark items-dragged\nwait 0.1\n";
    script += back + "mark help-end\nwait 0.1\n";
    return script;
}

// Class 7 of the newer game database: 45 cards of the packaged ones in turn.
const char* const kHelpAlbumRunSql = R"(
UPDATE t_system SET f_db_version = 2;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 44)
INSERT INTO t_hero_album (f_id, f_card_id, f_job)
SELECT 1000 + n.i, c.f_id, 7 FROM n JOIN
    (SELECT f_id, (SELECT COUNT(*) FROM t_card b WHERE b.f_id < a.f_id) AS k FROM t_card a) c ON c.k = n.i % 30;
)";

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
    int countOfClass(const std::string& mark, const std::string& className) const {
        int count = 0;
        countClass(tree(mark), className, count);
        return count;
    }
    static void countClass(const nlohmann::json& node, const std::string& className, int& count) {
        if (!node.is_object()) return;
        if (node.value("class", "") == className) ++count;
        if (node.contains("children")) {
            for (const nlohmann::json& child : node["children"]) countClass(child, className, count);
        }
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

TEST_P(HelpSettingRunTest, FromHomeThroughTheHelpMenuToTheSettingsAndTheAlbums) {
    const std::string device = GetParam();
    prepare({"album_database"});
    fs::create_directories(content_.at("zip"));
    const std::string gameSql =
        gamedb::folderSql(fs::path(DevServer::defaultRoot()).parent_path() / "gamedata/kwomb", false);
    ASSERT_EQ(gamedb::writeCipherDb(content_.at("zip/2.kwomb.db"), key_, gameSql + kHelpAlbumRunSql), "");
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

    // The albums.
    EXPECT_TRUE(shows("cards", "HelpCardsLayer")) << tree("cards").dump(1);
    EXPECT_EQ(countOf("cards", "HelpCardsJob13off"), 1);
    EXPECT_TRUE(shows("class", "HelpCardsSubLayer")) << tree("class").dump(1);
    EXPECT_EQ(countOf("class", "HelpCardsJobTitle7"), 1);
    EXPECT_EQ(countOf("class", "HelpMainArrow"), 1) << "more pages";
    const bool tall = device == "iphone5";
    // Back from page 1 stays; on to page 2, then to page 3 (3.5-inch) or round to page 1 (4-inch).
    const std::vector<int> cards = tall ? std::vector<int>{30, 30, 15, 30} : std::vector<int>{20, 20, 20, 5};
    const char* marks[] = {"class", "class-back", "class-on", "class-on-again"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(countOfClass(marks[i], "SmallCard"), cards[i]) << marks[i];
    EXPECT_TRUE(shows("cards-again", "HelpCardsLayer"));
    EXPECT_TRUE(shows("weapons", "HelpWeaponsLayer"));
    EXPECT_EQ(countOfClass("weapons", "SmallCard"), 9);
    EXPECT_EQ(countOfClass("weapons-swiped", "SmallCard"), 9) << "one page: no swipe turns it";
    EXPECT_EQ(countOf("weapons", "HelpMainArrow"), 0);
    EXPECT_TRUE(shows("zhenfas", "HelpZhenFasLayer"));
    EXPECT_EQ(countOfClass("zhenfas-swiped", "SmallCard"), 6);
    EXPECT_TRUE(shows("items", "HelpItemsLayer"));
    EXPECT_GE(countOfClass("items", "SuitList"), 2);
    EXPECT_TRUE(shows("help-end", "HelpMainLayer"));
    EXPECT_FALSE(shows("help-end", "NotBuiltLayer"));
    expectNoSecret(result);
}

INSTANTIATE_TEST_SUITE_P(Profiles, HelpSettingRunTest, ::testing::Values("iphone4", "iphone5"));

}  // namespace
