/*
 * Implements a screen-sized node that can receive touches, a variant with its own colour and
 * opacity, and a multiplexer that shows one layer out of a list. Touch settings are stored in
 * fields and reach the dispatcher only at registration, which happens while the layer is running
 * or as it enters. The multiplexer keeps its layers in numbered slots and has just the enabled one
 * as its child.
 */
#include "engine/core/nodes/ZTLayer.h"

#include <fmt/format.h>

#include "engine/core/base/ZTMisuse.h"
#include "engine/core/director/ZTDirector.h"
#include "engine/core/touch/ZTTouchDispatcher.h"

namespace {

ZTTouchDispatcher* sharedTouchDispatcher() { return ZTDirector::sharedDirector()->touchDispatcher(); }

}  // namespace

// ---- ZTLayer ---------------------------------------------------------------------------



bool ZTLayer::init() {
    if (!ZTNode::init()) return false;
    // Not through setAnchorPoint: a layer keeps its size on every device.
    setAnchorPointKeepingSize(CGPointMake(0.5f, 0.5f));
    setContentSize(ZTDirector::sharedDirector()->winSize());
    setIgnoreAnchorPointForPosition(true);
    // The fields are written directly, so nothing is registered here; onEnter does that if touch
    // has been enabled by then.
    touchEnabled_ = false;
    touchPriority_ = 0;
    touchMode_ = kZTTouchesAllAtOnce;
    touchSwallow_ = true;
    accelerometerEnabled_ = false;
    return true;
}

void ZTLayer::registerWithTouchDispatcher() {
    ZTTouchDispatcher* dispatcher = sharedTouchDispatcher();
    if (!dispatcher) return;
    if (touchMode_ == kZTTouchesAllAtOnce) {
        dispatcher->addStandardDelegate(this, touchPriority_);
    } else {
        // Swallowing is passed on only in this mode; the all-at-once registration has no such
        // argument.
        dispatcher->addTargetedDelegate(this, touchPriority_, touchSwallow_);
    }
}

void ZTLayer::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    // A layer that is not running only records the flag, and onEnter registers it later.
    if (!isRunning()) return;
    if (enabled) {
        registerWithTouchDispatcher();
    } else if (ZTTouchDispatcher* dispatcher = sharedTouchDispatcher()) {
        dispatcher->removeDelegate(this);
    }
}

void ZTLayer::setTouchPriority(std::int32_t priority) {
    if (priority == touchPriority_) return;
    touchPriority_ = priority;
    if (touchEnabled_) {
        // The dispatcher received the old priority at registration, so the layer is removed and
        // added again. Switching off first is required, because setTouchEnabled ignores an
        // unchanged value.
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void ZTLayer::setTouchMode(std::int32_t mode) {
    // Narrowed before the comparison, so the check sees the value that will be kept: 257 becomes
    // 1.
    const auto stored = static_cast<std::uint8_t>(mode);
    if (stored == touchMode_) return;
    touchMode_ = stored;
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void ZTLayer::enableOneByOneTouches(std::int32_t priority, bool swallow) {
    setTouchMode(kZTTouchesOneByOne);
    setTouchPriority(priority);
    setTouchSwallow(swallow);
    // Enabling comes last, so a layer with touch still off is registered once, with all three
    // settings in place.
    setTouchEnabled(true);
}

void ZTLayer::setTouchSwallow(bool swallow) {
    if (swallow == touchSwallow_) return;
    touchSwallow_ = swallow;
    if (touchEnabled_) {
        setTouchEnabled(false);
        setTouchEnabled(true);
    }
}

void ZTLayer::setAccelerometerEnabled(bool enabled) { accelerometerEnabled_ = enabled; }

void ZTLayer::setAccelerometerInterval(double /*interval*/) {}

// Hands the value to those direct children that implement ZTRGBAProtocol and passes over the
// others. The layer itself stores nothing, so a child added later does not pick it up.
void ZTLayer::setOpacity(std::uint8_t opacity) {
    if (!children()) return;
    const ztObjectArray* arr = children()->data();
    for (std::uint32_t i = 0; i < arr->count; ++i) {
        if (auto* child = dynamic_cast<ZTRGBAProtocol*>(static_cast<ZTNode*>(arr->items[i]))) child->setOpacity(opacity);
    }
}

void ZTLayer::onEnter() {
    // Registers directly because the flag is already true and setTouchEnabled(true) would return
    // at once.
    if (touchEnabled_) registerWithTouchDispatcher();
    ZTNode::onEnter();
}

void ZTLayer::onEnterTransitionDidFinish() { ZTNode::onEnterTransitionDidFinish(); }

void ZTLayer::onExit() {
    if (touchEnabled_) {
        // touchEnabled_ stays true, so the layer registers again when it next enters.
        if (ZTTouchDispatcher* dispatcher = sharedTouchDispatcher()) dispatcher->removeDelegate(this);
    }
    ZTNode::onExit();
}

bool ZTLayer::ztTouchBegan(ZTTouch* /*touch*/, ZTEvent* /*event*/) { return true; }

// ---- ZTLayerRGBA -----------------------------------------------------------------------



bool ZTLayerRGBA::init() {
    if (!ZTLayer::init()) return false;
    rgba_.displayedOpacity = rgba_.realOpacity = 255;
    rgba_.displayedColor = rgba_.realColor = ztColor3B{255, 255, 255};
    setCascadeOpacityEnabled(false);
    setCascadeColorEnabled(false);
    return true;
}

void ZTLayerRGBA::setColor(ztColor3B color) { ztrgba::setColor(this, this, rgba_, color); }

void ZTLayerRGBA::updateDisplayedColor(ztColor3B parentColor) {
    ztrgba::updateDisplayedColor(this, rgba_, parentColor);
}

// Replaces the ZTLayer version that writes straight to the children; this one works through the
// layer's own rgba_ record.
void ZTLayerRGBA::setOpacity(std::uint8_t opacity) { ztrgba::setOpacity(this, this, rgba_, opacity); }

void ZTLayerRGBA::updateDisplayedOpacity(std::uint8_t parentOpacity) {
    ztrgba::updateDisplayedOpacity(this, rgba_, parentOpacity);
}

// ---- ZTLayerMultiplex ------------------------------------------------------------------

ZTLayerMultiplex* ZTLayerMultiplex::layerWithArray(const std::vector<ZTLayer*>& layers) {
    return ztCreate<ZTLayerMultiplex>(ZT_INIT(initWithArray, layers));
}

ZTLayerMultiplex* ZTLayerMultiplex::layerWithLayers(std::initializer_list<ZTLayer*> layers) {
    return ztCreate<ZTLayerMultiplex>(ZT_INIT(initWithLayers, layers));
}

bool ZTLayerMultiplex::initWithArray(const std::vector<ZTLayer*>& layers) {
    // The whole list is checked before any setup, so an empty list or a null entry fails with no
    // child added.
    if (layers.empty()) return false;
    for (ZTLayer* layer : layers) {
        if (!layer) return false;
    }
    if (!ZTLayer::init()) return false;
    layers_.assign(layers.begin(), layers.end());
    enabledLayer_ = 0;
    addChild(layers_[0]);
    return true;
}

bool ZTLayerMultiplex::initWithLayers(std::initializer_list<ZTLayer*> layers) {
    std::vector<ZTLayer*> list;
    list.reserve(5);
    for (ZTLayer* layer : layers) {
        // A null ends the list: {a, null, b} yields only a, and a leading null leaves an empty
        // list, which initWithArray refuses.
        if (!layer) break;
        list.push_back(layer);
    }
    return initWithArray(list);
}

bool ZTLayerMultiplex::refuseSwitch(std::uint32_t n, const char* operation) const {
    if (refuseStructureChange(operation)) return true;
    // The range check must precede the slot lookup below; with 3 layers, index 3 is refused.
    if (n >= layers_.size()) {
        ztReportMisuse({className(), operation,
                        fmt::format("index {} beyond the {} layers of the multiplex; switch to one of them", n,
                                    layers_.size())});
        return true;
    }
    if (!layers_[n]) {
        ztReportMisuse({className(), operation,
                        fmt::format("layer {} was released by switchToAndReleaseMe and can't be shown again; switch "
                                    "to another layer",
                                    n)});
        return true;
    }
    return false;
}

void ZTLayerMultiplex::switchTo(std::uint32_t n) {
    if (refuseSwitch(n, "switchTo")) return;
    // The removed layer keeps its slot in layers_, so it can be shown again later.
    removeChild(layers_[enabledLayer_], true);
    enabledLayer_ = n;
    addChild(layers_[n]);
}

void ZTLayerMultiplex::switchToAndReleaseMe(std::uint32_t n) {
    if (refuseSwitch(n, "switchToAndReleaseMe")) return;
    // Without this check the slot would be emptied below and then passed to addChild.
    if (n == enabledLayer_) {
        ztReportMisuse({className(), "switchToAndReleaseMe",
                        "the shown layer can't release itself and stay shown; use switchTo"});
        return;
    }
    removeChild(layers_[enabledLayer_], true);
    // Emptied while enabledLayer_ still names the old slot, and only after removeChild has used
    // it. The slot is not erased, so the other layers keep their indices and refuseSwitch can
    // recognise the gap.
    layers_[enabledLayer_].reset();
    enabledLayer_ = n;
    addChild(layers_[n]);
}
