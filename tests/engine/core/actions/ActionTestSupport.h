#pragma once
// Shared pieces of the interval and instant action tests: a fixture with its
// own action manager and a node, and a recording action.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/actions/ZTActionManager.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/nodes/ZTNode.h"
#include "tests/support/Probe.h"

using CallLog = std::vector<std::string>;

// An interval action that records its protocol calls: "a:start",
// "a:update 0.5", "a:stop".
class Recorder : public ZTActionInterval {
    ZT_CLASS(Recorder)

public:
    // Autoreleased.
    static Recorder* make(CallLog& log, std::string name, float duration) {
        auto* r = ztCreate<Recorder>(ZT_INIT(initWithDuration, duration));
        r->log_ = &log;
        r->name_ = std::move(name);
        return r;
    }
    void startWithTarget(ZTObject* target) override {
        log_->push_back(name_ + ":start");
        ZTActionInterval::startWithTarget(target);
    }
    void update(float t) override { log_->push_back(fmt::format("{}:update {:g}", name_, t)); }
    void stop() override {
        log_->push_back(name_ + ":stop");
        ZTActionInterval::stop();
    }
    Recorder* copy() const override {
        return ztCreate<Recorder>([&](Recorder& r) {
            r.log_ = log_;
            r.name_ = name_;
            return r.initWithDuration(duration_);
        });
    }

protected:
    ~Recorder() override = default;

private:
    CallLog* log_ = nullptr;
    std::string name_;
};

// A manager of the test's own and a node (not in any scene) to run actions on.
class ActionFixture : public ::testing::Test {
protected:
    ActionFixture()
        : manager(ztMake<ZTActionManager>(ZT_INIT(init))),
          node(ZTNodeRGBA::node()) {}

    void run(ZTAction* action, ZTObject* target = nullptr) {
        manager->addAction(action, target ? target : node.get(), false);
    }
    // n frames of dt seconds; each frame is marked in the log as "|1", "|2"...,
    // counting the frames the log has seen.
    void frames(int n, float dt, CallLog* marks = nullptr) {
        for (int i = 0; i < n; ++i) {
            if (marks) {
                const auto seen =
                    std::count_if(marks->begin(), marks->end(), [](const std::string& e) { return e[0] == '|'; });
                marks->push_back("|" + std::to_string(seen + 1));
            }
            manager->update(dt);
        }
    }
    bool running(ZTObject* target = nullptr) const {
        return manager->numberOfRunningActionsInTarget(target ? target : node.get()) > 0;
    }

    // Outlive everything below, whose ends they may record.
    CallLog log;
    ProbeLog probeLog;
    ZTAutoreleaseScope pool;
    Ref<ZTActionManager> manager;
    Ref<ZTNodeRGBA> node;
};

inline void expectNear(CGPoint actual, CGPoint expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}
