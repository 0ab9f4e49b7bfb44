// A script's mark only looks: the same script run with and without marks
// taps the same nodes and ends on the same scene tree. Headless, frames are
// stepped without drawing and a mark draws one; what the taps land on must
// not depend on that draw. The case: the card list of home's first team
// slot, a card's view opened from it, its introduction shown (which hides
// one button of the view's bar and shows another in its place), then the
// bar's button frame tapped: the one drawn last, the close button, closes
// the view.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "tests/app/ClientRunFixture.h"

namespace {

using namespace clientrun;

// The script without its marks but the last one.
std::string withLastMarkOnly(const std::string& script) {
    std::istringstream lines(script);
    std::string kept, last;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("mark ", 0) == 0) {
            last = line;
            continue;
        }
        kept += line + "\n";
    }
    return kept + last + "\n";
}

using ScriptMarksTest = ClientRunTest;

TEST_F(ScriptMarksTest, TheSameScriptWithAndWithoutMarksTapsTheSameNodesAndEndsOnTheSameTree) {
    // Home's first team slot, the list's first card, its view, a mark while
    // the view is open, its introduction, then the bar's button frame.
    std::string script = loginScript(false, false);
    script += "wait 1\ntap 113 168\nwait 1\ntapFrame SCardBG1\nwait 1\nmark card\n";
    script += "tapText 简介\nwait 0.5\ntapFrame BCardBtnOff\nwait 0.5\nmark end\n";

    // The view closes by the close button, on the list it was opened from.
    auto expectClosed = [&] {
        EXPECT_TRUE(shows("end", "SelectRoleCard"));
        EXPECT_FALSE(shows("end", "BigCard")) << "the close button was tapped";
    };
    prepare({});
    const ClientRun marked = run(script);
    ASSERT_EQ(marked.status, 0) << marked.output;
    EXPECT_TRUE(shows("card", "BigCard")) << "the card view is open";
    EXPECT_TRUE(shows("card", "ZTLabelTTF", "简介"));
    expectClosed();
    const nlohmann::json markedEnd = tree("end");

    prepare({});
    const ClientRun bare = run(withLastMarkOnly(script));
    ASSERT_EQ(bare.status, 0) << bare.output;
    expectClosed();
    const nlohmann::json bareEnd = tree("end");
    EXPECT_TRUE(markedEnd == bareEnd) << "from the tree without marks to the one with them: "
                                      << nlohmann::json::diff(bareEnd, markedEnd).dump(1);
}

}  // namespace
