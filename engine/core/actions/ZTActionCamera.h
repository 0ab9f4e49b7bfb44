#pragma once
// Camera actions: interval actions that move the camera of a node
// (ZTCamera.h). ZTActionCamera keeps the camera's values at start for its
// subclasses; ZTOrbitCamera swings the eye around the centre on a sphere,
// which is how the flip transitions turn a scene.
//
// Angles are degrees: angleZ is the zenith angle from the z axis, angleX the
// azimuth in the x-y plane. The radius is in units of ZTCamera::getZEye(), so
// only the direction of the eye matters: radius 1 with angleZ 0 looks straight
// down the z axis like a restored camera.

#include "engine/core/actions/ZTActionInterval.h"

class ZTCamera;
class ZTNode;

class ZTActionCamera : public ZTActionInterval {
    ZT_CLASS(ZTActionCamera)

public:
    ZTActionCamera() = default;
    // Autoreleased; does nothing but remember the camera at start.
    static ZTActionCamera* actionWithDuration(float duration);

    ZTActionCamera* copy() const override;
    // Raises ZTInvalidArgumentException when target is not a ZTNode; then
    // records the target camera's centre, eye and up vector (making the camera
    // when the node had none).
    void startWithTarget(ZTObject* target) override;
    void stop() override;
    // ZTReverseTime around this action.
    ZTActionInterval* reverse() const override;

protected:
    ~ZTActionCamera() override = default;

    // The target node's camera while the action runs; null otherwise.
    ZTCamera* targetCamera() const;

    float centerXOrig_ = 0.0f;
    float centerYOrig_ = 0.0f;
    float centerZOrig_ = 0.0f;
    float eyeXOrig_ = 0.0f;
    float eyeYOrig_ = 0.0f;
    float eyeZOrig_ = 0.0f;
    float upXOrig_ = 0.0f;
    float upYOrig_ = 0.0f;
    float upZOrig_ = 0.0f;

private:
    // target() as a node while the action runs. Not retained: the action
    // manager holds the target while the action runs; cleared by stop.
    ZTNode* node_ = nullptr;
};

class ZTOrbitCamera : public ZTActionCamera {
    ZT_CLASS(ZTOrbitCamera)

public:
    ZTOrbitCamera() = default;
    // Autoreleased.
    static ZTOrbitCamera* actionWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                             float deltaAngleZ, float angleX, float deltaAngleX);
    using ZTActionCamera::initWithDuration;
    virtual bool initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                  float angleX, float deltaAngleX);

    ZTOrbitCamera* copy() const override;
    // The camera-action start, then the start angles in radians.
    void startWithTarget(ZTObject* target) override;
    // Puts the eye at radius + deltaRadius * t, zenith angleZ + deltaAngleZ * t
    // and azimuth angleX + deltaAngleX * t around the centre at start; the
    // centre and up vector stay.
    void update(float t) override;

    // The target camera's eye as seen from its centre: the radius (in units of
    // getZEye), the zenith and the azimuth in radians. Only while running.
    void sphericalRadius(float* radius, float* zenith, float* azimuth) const;

protected:
    ~ZTOrbitCamera() override = default;

    float radius_ = 0.0f;
    float deltaRadius_ = 0.0f;
    float angleZ_ = 0.0f;
    float deltaAngleZ_ = 0.0f;
    float angleX_ = 0.0f;
    float deltaAngleX_ = 0.0f;
    float radZ_ = 0.0f;
    float radDeltaZ_ = 0.0f;
    float radX_ = 0.0f;
    float radDeltaX_ = 0.0f;
};
