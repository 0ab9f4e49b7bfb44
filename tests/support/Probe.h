#pragma once
// Probe objects record what happens to them into a shared log, so that a test
// can prove an order (of release, of calls) by comparing the log.

#include <string>
#include <vector>

#include "engine/core/base/ZTObject.h"

using ProbeLog = std::vector<std::string>;

class Probe : public ZTObject {
    ZT_CLASS(Probe)

public:
    // A new probe, held by the answered Ref, that logs "~name" when destroyed.
    static Ref<Probe> make(ProbeLog& log, std::string name);

    const std::string& name() const { return name_; }
    // Appends "name:what" to the log.
    void note(const std::string& what) { log_->push_back(name_ + ":" + what); }
    std::string description() const override { return name_; }

protected:
    ~Probe() override;

private:
    ProbeLog* log_ = nullptr;
    std::string name_;
};
