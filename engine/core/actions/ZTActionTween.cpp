/*
 * Drives a named float property by turning the key into a plain setter function once, at the
 * start, and calling that function on every update. The target's own keys come first, then the
 * node table, then opacity. The setters cast without checking, because resolve has already proved
 * the type; they must therefore run only on the target they were resolved for. Stopping drops the
 * setter.
 */
#include "engine/core/actions/ZTActionTween.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

using Setter = void (*)(ZTObject* target, const std::string& key, float value);

// The float properties every node answers by name.
struct NodeKey {
    std::string_view key;
    void (ZTNode::*setter)(float);
};
constexpr NodeKey kNodeKeys[] = {
    {"scale", &ZTNode::setScale},         {"scaleX", &ZTNode::setScaleX},
    {"scaleY", &ZTNode::setScaleY},       {"rotation", &ZTNode::setRotation},
    {"rotationX", &ZTNode::setRotationX}, {"rotationY", &ZTNode::setRotationY},
    {"skewX", &ZTNode::setSkewX},         {"skewY", &ZTNode::setSkewY},
    {"vertexZ", &ZTNode::setVertexZ},
};

// The cast cannot give null here, as resolve picks this setter only after the same cast succeeded.
void setOwnKey(ZTObject* target, const std::string& key, float value) {
    dynamic_cast<ZTTweenKeyValueTarget*>(target)->setTweenValue(key, value);
}

void setNodeKey(ZTObject* target, const std::string& key, float value) {
    auto* node = static_cast<ZTNode*>(target);
    for (const NodeKey& entry : kNodeKeys) {
        // The table is searched again on each call, since a Setter carries no state beyond its
        // arguments.
        if (entry.key == key) {
            (node->*entry.setter)(value);
            return;
        }
    }
}

// Opacity is a byte: the value is clamped to it, then truncated.
void setOpacityKey(ZTObject* target, const std::string&, float value) {
    dynamic_cast<ZTRGBAProtocol*>(target)->setOpacity(static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)));
}

// The setter of key on target, or null when the target has no such key.
Setter resolve(ZTObject* target, const std::string& key) {
    // An own key wins over a node key of the same name; when hasTweenKey answers false the search
    // goes on below.
    if (auto* own = dynamic_cast<ZTTweenKeyValueTarget*>(target); own && own->hasTweenKey(key)) return &setOwnKey;
    if (!dynamic_cast<ZTNode*>(target)) return nullptr;
    for (const NodeKey& entry : kNodeKeys) {
        if (entry.key == key) return &setNodeKey;
    }
    if (key == "opacity" && dynamic_cast<ZTRGBAProtocol*>(target)) return &setOpacityKey;
    return nullptr;
}

}  // namespace

ZTActionTween* ZTActionTween::actionWithDuration(float duration, const std::string& key, float from, float to) {
    return ztCreate<ZTActionTween>(ZT_INIT(initWithDuration, duration, key, from, to));
}

bool ZTActionTween::initWithDuration(float duration, const std::string& key, float from, float to) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    key_ = key;
    from_ = from;
    to_ = to;
    return true;
}

ZTActionTween* ZTActionTween::copy() const {
    return ztCreate<ZTActionTween>(ZT_INIT(initWithDuration, duration_, key_, from_, to_));
}

void ZTActionTween::startWithTarget(ZTObject* target) {
    // Resolved before the base class starts, so that a refused key leaves the action as it was. A
    // null target resolves to null and does not throw.
    Setter setter = target ? resolve(target, key_) : nullptr;
    if (target && !setter) {
        throw ZTException(ZTUnknownKeyException,
                          fmt::format("{} has no float property \"{}\" to tween; tween one of its own keys",
                                      target->description(), key_));
    }
    ZTActionInterval::startWithTarget(target);
    setter_ = setter;
    delta_ = to_ - from_;
}

void ZTActionTween::update(float t) {
    // Counted back from the end: from 10 to 30, t = 0.25 gives 30 + 20 * -0.75 = 15.
    if (setter_ && target_) setter_(target_, key_, to_ + delta_ * (t - 1));
}

void ZTActionTween::stop() {
    // With the setter gone, an update after stop changes nothing.
    setter_ = nullptr;
    ZTActionInterval::stop();
}

ZTActionTween* ZTActionTween::reverse() const {
    return ztCreate<ZTActionTween>(ZT_INIT(initWithDuration, duration_, key_, to_, from_));
}
