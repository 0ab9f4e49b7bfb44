#include "tests/support/Probe.h"

Probe* Probe::make(ProbeLog& log, std::string name) {
    auto* p = new Probe();
    p->log_ = &log;
    p->name_ = std::move(name);
    return p;
}

Probe::~Probe() { log_->push_back("~" + name_); }
