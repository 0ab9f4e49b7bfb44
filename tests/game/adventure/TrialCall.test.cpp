// The trial screens' server call and its failure hook: the hook runs on a
// transport failure and on every reply the envelope dealt with (refusal,
// error page, ended login), never on a payload; it runs also when the screen
// went meanwhile, while the screen's member is not called then; the member
// gets a dealt-with reply as null only where the options ask.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/nodes/ZTLayer.h"
#include "game/adventure/PvpListLayer.h"
#include "game/adventure/TrialRow.h"
#include "game/foundation/state/KWUC.h"
#include "tests/support/ScreenFixture.h"

namespace {

using json = nlohmann::json;

// A screen that keeps what its member was given.
class TrialCallProbe : public ZTLayer {
    ZT_CLASS(TrialCallProbe)

public:
    void replied(const json& payload) { replies.push_back(payload.is_null() ? "null" : "payload"); }
    std::vector<std::string> replies;

protected:
    ~TrialCallProbe() override = default;
};

class TrialCallTest : public ScreenTest {
protected:
    TrialCallTest() {
        options_.rootLayer = true;
        options_.recordOverlays = true;
    }
    // Sends the call of a new probe with the hook; `leave` lets the probe go
    // before the reply comes. Answers what the member got; failures counts
    // the hook's runs.
    std::vector<std::string> send(const json& rule, bool replyWhenDealtWith, bool leave, int& failures) {
        // An ended login flushes KWUC, the root layer with it.
        KWUC::sharedKWUC()->setRootLayer(root_.get());
        json sent = rule;
        sent["path"] = PvpListLayer::kListPath;
        EXPECT_TRUE(server().control(sent));
        Ref<TrialCallProbe> probe = ztMake<TrialCallProbe>();
        probe->init();
        root_->addChild(probe.get());
        EXPECT_TRUE(trial::call(probe.get(), PvpListLayer::kListPath, json::object(), &TrialCallProbe::replied,
                                {.action = "getList", .replyWhenDealtWith = replyWhenDealtWith},
                                [&failures] { ++failures; }));
        ZTWeak<TrialCallProbe> weak(probe);
        std::vector<std::string> replies;
        if (leave) {
            probe->removeFromParentAndCleanup(true);
            probe = nullptr;
            EXPECT_FALSE(weak) << "the probe is gone before its reply";
        }
        EXPECT_TRUE(settle());
        if (probe) replies = probe->replies;
        if (probe) probe->removeFromParentAndCleanup(true);
        return replies;
    }
};

}  // namespace

TEST_F(TrialCallTest, TheFailureHookRunsOnEveryCallWithoutAPayloadAlsoWhenTheScreenWent) {
    struct TrialCallCase {
        const char* what;
        json rule;
        bool fails;
    };
    const TrialCallCase cases[] = {
        {"a payload", {{"mode", "ok"}}, false},
        {"refused", {{"mode", "error"}, {"m", "不行"}, {"c", "NO"}}, true},
        {"an error page", {{"mode", "raw"}, {"status", 500}, {"body", "oops"}}, true},
        {"an ended login", {{"mode", "sys0001"}}, true},
        {"dropped", {{"mode", "drop"}}, true},
    };
    for (const TrialCallCase& c : cases) {
        SCOPED_TRACE(c.what);
        const bool transport = std::string(c.what) == "dropped";
        const std::vector<std::string> payload = {"payload"};
        const std::vector<std::string> none;
        // The member gets a payload; a dealt-with reply only as null where asked,
        // and a transport failure never.
        int failures = 0;
        EXPECT_EQ(send(c.rule, false, false, failures), c.fails ? none : payload);
        EXPECT_EQ(failures, c.fails ? 1 : 0);

        failures = 0;
        const std::vector<std::string> asked = !c.fails ? payload : transport ? none : std::vector<std::string>{"null"};
        EXPECT_EQ(send(c.rule, true, false, failures), asked);
        EXPECT_EQ(failures, c.fails ? 1 : 0);

        // The screen went: the member is not called, the hook still runs.
        failures = 0;
        EXPECT_EQ(send(c.rule, false, true, failures), none);
        EXPECT_EQ(failures, c.fails ? 1 : 0);
    }
}

TEST_F(TrialCallTest, WithoutAHookOrWithAnUnopenedReplyNothingCountsAsAFailure) {
    // No hook: the call is as it always was.
    ASSERT_TRUE(server().control({{"path", PvpListLayer::kListPath}, {"mode", "error"}, {"m", "不行"}}));
    Ref<TrialCallProbe> probe = ztMake<TrialCallProbe>();
    probe->init();
    root_->addChild(probe.get());
    ASSERT_TRUE(trial::call(probe.get(), PvpListLayer::kListPath, json::object(), &TrialCallProbe::replied,
                            {.action = "getList"}));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(probe->replies.empty());

    // An unopened reply reaches the member as null whatever came, and is no failure.
    int failures = 0;
    ASSERT_TRUE(trial::call(probe.get(), PvpListLayer::kListPath, json::object(), &TrialCallProbe::replied,
                            {.action = "getList", .opened = false}, [&failures] { ++failures; }));
    ASSERT_TRUE(settle());
    EXPECT_EQ(probe->replies, std::vector<std::string>{"null"});
    EXPECT_EQ(failures, 0);
    probe->removeFromParentAndCleanup(true);
}
