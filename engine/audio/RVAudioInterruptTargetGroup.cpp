/*
 * Passes one mute and one enabled setting on to a list of audio objects, and brings each newcomer
 * to the current values as it joins.
 */
#include "engine/audio/RVAudioInterruptTargetGroup.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"

bool RVAudioInterruptTargetGroup::init() {
    children_.reserve(32);
    return true;
}

void RVAudioInterruptTargetGroup::addAudioInterruptTarget(ZTObject* target) {
    // A null target also casts to null and so ends in the exception, before the list changes.
    auto* member = dynamic_cast<RVAudioInterruptProtocol*>(target);
    if (!member) {
        throw ZTException(ZTInvalidArgumentException,
                          fmt::format("{} takes no mute or enabled setting; add an engine, a sound source or a "
                                      "long-audio source",
                                      target ? target->description() : std::string("null")));
    }
    member->setMute(mute_);
    member->setEnabled(enabled_);
    // The cast pointer is stored beside the object so that later calls need no new cast.
    // Duplicates are not filtered, and removal erases one entry per call.
    children_.emplace_back(target, member);
}

void RVAudioInterruptTargetGroup::removeAudioInterruptTarget(ZTObject* target) {
    const auto found =
        std::find_if(children_.begin(), children_.end(), [&](const auto& child) { return child.first.get() == target; });
    if (found != children_.end()) children_.erase(found);
}

void RVAudioInterruptTargetGroup::setMute(bool mute) {
    // An unchanged value is not sent again, so a member altered directly keeps its own setting
    // until the group's value changes.
    if (mute == mute_) return;
    mute_ = mute;
    for (const auto& child : children_) child.second->setMute(mute);
}

void RVAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    for (const auto& child : children_) child.second->setEnabled(enabled);
}
