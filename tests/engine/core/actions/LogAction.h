#pragma once
// A test action for the action tests.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/actions/ZTActionInterval.h"
#include "engine/core/base/Ref.h"
#include "tests/support/Probe.h"

// An interval action that logs its protocol calls ("a:start", "a:step",
// "a:stop") and its end ("~a"), keeps the progress values it was updated with,
// and runs a hook from inside its step or stop.
class LogAction : public ZTActionInterval {
    ZT_CLASS(LogAction)

public:
    static Ref<LogAction> make(ProbeLog& log, std::string name, float duration = 1.0f) {
        return ztMake<LogAction>([&](LogAction& a) {
            a.log_ = &log;
            a.name_ = std::move(name);
            return a.initWithDuration(duration);
        });
    }

    void startWithTarget(ZTObject* target) override {
        log_->push_back(name_ + ":start");
        ZTActionInterval::startWithTarget(target);
    }
    void step(float dt) override {
        log_->push_back(name_ + ":step");
        ZTActionInterval::step(dt);
        if (onStep) onStep();
    }
    void update(float t) override { progress.push_back(t); }
    void stop() override {
        log_->push_back(name_ + ":stop");
        ZTActionInterval::stop();
        if (onStop) onStop();
    }
    LogAction* copy() const override {
        return ztCreate<LogAction>([&](LogAction& a) {
            a.log_ = log_;
            a.name_ = name_ + "+copy";
            return a.initWithDuration(duration_);
        });
    }
    LogAction* reverse() const override {
        if (!reversible) return nullptr;
        return ztCreate<LogAction>([&](LogAction& a) {
            a.log_ = log_;
            a.name_ = name_ + "+reverse";
            return a.initWithDuration(duration_);
        });
    }

    const std::string& name() const { return name_; }
    std::function<void()> onStep, onStop;
    std::vector<float> progress;
    bool reversible = false;

protected:
    ~LogAction() override { log_->push_back("~" + name_); }

private:
    ProbeLog* log_ = nullptr;
    std::string name_;
};
