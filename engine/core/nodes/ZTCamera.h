#pragma once
// ZTCamera: an eye, a centre and an up vector whose look-at matrix a node
// multiplies into its model-view matrix when it is visited, about its anchor
// point (ZTNode::transform). A node makes its camera on the first read of
// ZTNode::camera(); a node whose camera was never read draws without one.
//
// A restored camera looks from (0, 0, getZEye()) at the origin with y up,
// which is the identity matrix. Only the direction of the eye from the centre
// matters to the picture: the eye distance is tiny on purpose, so the camera
// turns a node without moving it nearer or farther.

#include <string>

#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTMat4.h"

class ZTCamera : public ZTObject {
    ZT_CLASS(ZTCamera)

public:
    ZTCamera() = default;
    // Autoreleased, restored.
    static ZTCamera* camera();
    // restore().
    virtual bool init();

    // "<ZTCamera = 0x... | center = (0.00,0.00,0.00)>"
    std::string description() const override;

    // Eye (0, 0, getZEye()), centre (0, 0, 0), up (0, 1, 0), identity matrix, clean.
    void restore();
    // Multiplies the current matrix of the matrix stack by the look-at matrix,
    // recomputing it first when a setter made it dirty.
    void locate();
    // The eye distance of a restored camera: 2^-23, the float epsilon.
    static float getZEye();

    // Each setter stores the vector and marks the matrix dirty.
    void setEyeX(float eyeX, float eyeY, float eyeZ);
    void setCenterX(float centerX, float centerY, float centerZ);
    void setUpX(float upX, float upY, float upZ);

    void eyeX(float* eyeX, float* eyeY, float* eyeZ) const;
    void centerX(float* centerX, float* centerY, float* centerZ) const;
    void upX(float* upX, float* upY, float* upZ) const;

    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    // The look-at matrix as last computed by locate (identity after restore).
    const ztMat4& lookupMatrix() const { return lookupMatrix_; }

protected:
    ~ZTCamera() override = default;

    float eyeX_ = 0.0f;
    float eyeY_ = 0.0f;
    float eyeZ_ = 0.0f;
    float centerX_ = 0.0f;
    float centerY_ = 0.0f;
    float centerZ_ = 0.0f;
    float upX_ = 0.0f;
    float upY_ = 1.0f;
    float upZ_ = 0.0f;
    bool dirty_ = false;
    ztMat4 lookupMatrix_{};
};
