#pragma once
// What a node that draws from one texture exposes: the texture and, through
// the blend protocol, how its fragments blend. Adopted by sprites, sprite
// batch nodes and atlas nodes.

#include "engine/core/nodes/ZTBlendProtocol.h"

class ZTTexture2D;

class ZTTextureProtocol : public ZTBlendProtocol {
public:
    virtual ZTTexture2D* texture() const = 0;
    virtual void setTexture(ZTTexture2D* texture) = 0;

protected:
    ~ZTTextureProtocol() = default;
};
