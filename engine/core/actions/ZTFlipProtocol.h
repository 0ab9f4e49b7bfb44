#pragma once
// A node whose content can be mirrored along x or y (a sprite). The flip
// actions (ZTFlipX, ZTFlipY) act on targets that adopt it.

class ZTFlipProtocol {
public:
    virtual bool isFlipX() const = 0;
    virtual void setFlipX(bool flipX) = 0;
    virtual bool isFlipY() const = 0;
    virtual void setFlipY(bool flipY) = 0;

protected:
    ~ZTFlipProtocol() = default;
};
