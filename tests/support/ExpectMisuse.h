#pragma once
// The tests' side of the engine's misuse reports (engine/core/base/ZTMisuse.h).
// The test programs' main installs failOnMisuse: a report fails the running
// case, unless an ExpectMisuse in scope expects it. A case that provokes a
// misuse on purpose says so:
//
//   {
//       ExpectMisuse refused("LoggingNode", "removeChild");
//       screen->removeChild(child, true);
//   }  // fails here unless exactly one such report came
//
// Main thread only, like the reports.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/ZTMisuse.h"

class ExpectMisuse {
public:
    // Expects `count` reports of the call on a node of the class while it lives.
    ExpectMisuse(std::string className, std::string operation, int count = 1)
        : className_(std::move(className)), operation_(std::move(operation)), count_(count) {
        active().push_back(this);
    }
    ExpectMisuse(const ExpectMisuse&) = delete;
    ExpectMisuse& operator=(const ExpectMisuse&) = delete;
    ~ExpectMisuse() {
        std::erase(active(), this);
        EXPECT_EQ(int(taken_.size()), count_) << "reports of " << operation_ << " on " << className_;
    }

    // The reports it took, in order.
    const std::vector<ZTMisuse>& reports() const { return taken_; }

    // The observer of the test programs: the innermost expectation of the
    // report takes it; a report nothing expects fails the case.
    static void failOnMisuse(const ZTMisuse& misuse) {
        for (auto it = active().rbegin(); it != active().rend(); ++it) {
            if ((*it)->className_ == misuse.className && (*it)->operation_ == misuse.operation) {
                (*it)->taken_.push_back(misuse);
                return;
            }
        }
        ADD_FAILURE() << "the engine refused a misuse: " << misuse.operation << " on " << misuse.className << ": "
                      << misuse.reason;
    }

private:
    static std::vector<ExpectMisuse*>& active() {
        static std::vector<ExpectMisuse*> expectations;
        return expectations;
    }

    std::string className_;
    std::string operation_;
    int count_;
    std::vector<ZTMisuse> taken_;
};
