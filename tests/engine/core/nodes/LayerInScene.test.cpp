// Layers in scenes that the director runs: registration with the director's
// touch dispatcher follows the scene switches, and touches reach the layers
// in GL and node coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/gl/ZTTouch.h"
#include "engine/core/nodes/ZTLayer.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "tests/engine/core/director/DirectorFixture.h"

namespace {

// A layer that notes the touches it is offered, in its own space (rounded to
// whole points: the conversion from the view goes through the projection).
class TouchLayer : public ZTLayer {
    ZT_CLASS(TouchLayer)

public:
    static TouchLayer* make(CallLog& log, std::string name) {
        TouchLayer* layer = ztCreate<TouchLayer>(ZT_INIT(init));
        layer->log_ = &log;
        layer->name_ = std::move(name);
        return layer;
    }
    bool ztTouchBegan(ZTTouch* touch, ZTEvent* event) override {
        const CGPoint p = convertTouchToNodeSpace(touch);
        log_->push_back(fmt::format("{}:began ({}, {})", name_, std::lround(p.x), std::lround(p.y)));
        return ZTLayer::ztTouchBegan(touch, event);
    }
    void ztTouchesBegan(const ZTTouchSet& touches, ZTEvent*) override {
        for (ZTTouch* touch : touches) {
            const CGPoint p = convertTouchToNodeSpaceAR(touch);
            log_->push_back(fmt::format("{}:touchesBegan AR ({}, {})", name_, std::lround(p.x), std::lround(p.y)));
        }
    }

private:
    CallLog* log_ = nullptr;
    std::string name_;
};

class LayerInSceneTest : public DirectorTest {
protected:
    // One finger down at the view point (x, y): points, origin top left.
    void touchDown(float x, float y) {
        ZTTouch* touch = ZTTouch::touchWithLocation(CGPointMake(x, y), 0);
        ZTTouchSet touches{touch};
        director_->touchDispatcher()->touchesBegan(touches, ZTEvent::eventWithTouches(touches, 0));
        ZTTouchSet ended{touch};
        touch->update(CGPointMake(x, y), ZTTouchPhase::Ended, 0);
        director_->touchDispatcher()->touchesEnded(ended, ZTEvent::eventWithTouches(ZTTouchSet{}, 0));
    }

    bool registered(ZTObject* delegate) const { return director_->touchDispatcher()->findHandler(delegate) != nullptr; }
};

TEST_F(LayerInSceneTest, TouchLayersServeTheRunningSceneOnlyAndSeeTouchesInTheirOwnSpace) {
    CallLog log;
    ZTScene* first = ZTScene::scene();
    Ref<TouchLayer> claimer = TouchLayer::make(log, "claimer");
    claimer->setTouchMode(kZTTouchesOneByOne);
    claimer->setTouchPriority(-1);
    claimer->setPosition(CGPointMake(10, 10));
    claimer->setTouchEnabled(true);
    first->addChild(claimer);
    Ref<TouchLayer> standard = TouchLayer::make(log, "standard");
    standard->setTouchEnabled(true);
    first->addChild(standard);
    EXPECT_FALSE(registered(claimer));

    director_->runWithScene(first);
    EXPECT_TRUE(registered(claimer));
    EXPECT_TRUE(registered(standard));

    // Swallowed by the one-by-one layer: the all-at-once one sees nothing.
    touchDown(30, 50);
    EXPECT_EQ(log, (CallLog{"claimer:began (20, 420)"}));

    log.clear();
    claimer->setTouchSwallow(false);
    touchDown(160, 240);
    // The window's centre is the standard layer's anchor.
    EXPECT_EQ(log, (CallLog{"claimer:began (150, 230)", "standard:touchesBegan AR (0, 0)"}));

    director_->replaceScene(ZTScene::scene());
    EXPECT_TRUE(registered(claimer));  // the switch waits for the next frame
    stepFrames(1);
    EXPECT_FALSE(registered(claimer));
    EXPECT_FALSE(registered(standard));
    log.clear();
    touchDown(30, 50);
    EXPECT_TRUE(log.empty());
}

}  // namespace
