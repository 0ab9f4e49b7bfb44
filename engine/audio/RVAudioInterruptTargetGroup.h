#pragma once
// RVAudioInterruptTargetGroup: passes mute and enabled on to a set of audio
// objects (engines, sound sources, long-audio sources), which it keeps.

#include <utility>
#include <vector>

#include "engine/audio/RVAudioProtocols.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class RVAudioInterruptTargetGroup : public ZTObject, public RVAudioInterruptProtocol {
    ZT_CLASS(RVAudioInterruptTargetGroup)

public:
    bool init();

    // Gives the new member the group's mute and enabled values and keeps it.
    // Raises ZTInvalidArgumentException for an object that does not adopt
    // RVAudioInterruptProtocol.
    void addAudioInterruptTarget(ZTObject* target);
    // Lets that very object go.
    void removeAudioInterruptTarget(ZTObject* target);
    std::size_t count() const { return children_.size(); }

    bool mute() const override { return mute_; }
    // A new value is recorded and passed to every member in turn.
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

protected:
    ~RVAudioInterruptTargetGroup() override = default;

private:
    std::vector<std::pair<Ref<ZTObject>, RVAudioInterruptProtocol*>> children_;
    bool mute_ = false;
    bool enabled_ = true;
};
