#pragma once
// What a node that blends its fragments exposes: the GL blend function it
// draws with. The function is only stored by the setter and used at the next draw.

#include "engine/core/math/ZTTypes.h"

class ZTBlendProtocol {
public:
    virtual ztBlendFunc blendFunc() const = 0;
    virtual void setBlendFunc(ztBlendFunc blendFunc) = 0;

protected:
    ~ZTBlendProtocol() = default;
};
