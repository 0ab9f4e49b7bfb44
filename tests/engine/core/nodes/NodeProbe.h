#pragma once
// Nodes that note what happens to them ("A:draw", "A:onEnter", "A:dealloc")
// in a shared log, with optional hooks run inside the call-backs, so that
// tests prove orders by comparing logs.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/base/ZTObject.h"
#include "engine/core/nodes/ZTNode.h"

using NodeLog = std::vector<std::string>;

class LoggingNode : public ZTNode {
    ZT_CLASS(LoggingNode)

public:
    // Autoreleased, made with init, z order z (used by addChild(child)).
    static LoggingNode* make(NodeLog& log, std::string name, int z = 0) {
        LoggingNode* node = ztCreate<LoggingNode>(ZT_INIT(init));
        node->log_ = &log;
        node->name_ = std::move(name);
        node->_setZOrder(z);
        return node;
    }

    const std::string& name() const { return name_; }
    void note(const std::string& what) { log_->push_back(name_ + ":" + what); }

    // Run after the call is noted (draw, onEnter, onExit).
    std::function<void(LoggingNode*)> onDraw;
    std::function<void(LoggingNode*)> onEnterHook;
    std::function<void(LoggingNode*)> onExitHook;
    // Set to log every timer call and update.
    int timerCalls = 0;
    int updates = 0;

    void draw() override {
        note("draw");
        if (onDraw) onDraw(this);
    }
    void onEnter() override {
        note("onEnter");
        if (onEnterHook) onEnterHook(this);
        ZTNode::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        note("onEnterTransitionDidFinish");
        ZTNode::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        note("onExitTransitionDidStart");
        ZTNode::onExitTransitionDidStart();
    }
    void onExit() override {
        note("onExit");
        if (onExitHook) onExitHook(this);
        ZTNode::onExit();
    }
    void cleanup() override {
        note("cleanup");
        ZTNode::cleanup();
    }
    void update(float /*dt*/) override { ++updates; }
    void tick(float /*dt*/) { ++timerCalls; }

protected:
    ~LoggingNode() override {
        if (log_) note("dealloc");
    }

private:
    NodeLog* log_ = nullptr;
    std::string name_;
};
