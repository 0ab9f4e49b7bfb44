/*
 * Ties a probe to the caller's log, which must outlive the probe.
 */
#include "tests/support/Probe.h"

Ref<Probe> Probe::make(ProbeLog& log, std::string name) {
    return ztMake<Probe>([&](Probe& p) {
        p.log_ = &log;
        p.name_ = std::move(name);
        return true;
    });
}

Probe::~Probe() { log_->push_back("~" + name_); }
