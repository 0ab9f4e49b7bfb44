/*
 * Records where a node's camera stands when an interval action starts and, on each update, puts
 * the eye at a computed point on a sphere around the recorded centre.
 * ZTActionCamera::startWithTarget must run before update, since it fills node_ and the recorded
 * values that ZTOrbitCamera reads. A frame is worked out from those values and t, not from the
 * frame before, so no error builds up. After stop, targetCamera gives null, and update and
 * sphericalRadius return early.
 */
#include "engine/core/actions/ZTActionCamera.h"

#include <cmath>

#include "engine/core/actions/ZTActionTargets.h"
#include "engine/core/math/ZTPointMath.h"
#include "engine/core/nodes/ZTCamera.h"
#include "engine/core/nodes/ZTNode.h"

namespace {

// The float nearest pi.
constexpr float kPi = 3.1415927410125732f;

}  // namespace

// ---- ZTActionCamera --------------------------------------------------------------------

ZTActionCamera* ZTActionCamera::actionWithDuration(float duration) {
    return ztCreate<ZTActionCamera>(ZT_INIT(initWithDuration, duration));
}

ZTActionCamera* ZTActionCamera::copy() const {
    return ztCreate<ZTActionCamera>(ZT_INIT(initWithDuration, duration_));
}

void ZTActionCamera::startWithTarget(ZTObject* target) {
    // The target is checked before the base start, so a refused one leaves this action unstarted.
    ZTNode* node = ztActionNodeTarget(this, target);
    ZTActionInterval::startWithTarget(target);
    node_ = node;
    if (!node_) return;
    ZTCamera* camera = node_->camera();
    camera->centerX(&centerXOrig_, &centerYOrig_, &centerZOrig_);
    camera->eyeX(&eyeXOrig_, &eyeYOrig_, &eyeZOrig_);
    camera->upX(&upXOrig_, &upYOrig_, &upZOrig_);
}

void ZTActionCamera::stop() {
    node_ = nullptr;
    ZTActionInterval::stop();
}

ZTActionInterval* ZTActionCamera::reverse() const {
    // The reversed action holds this one; reverse itself changes nothing.
    return ZTReverseTime::actionWithAction(const_cast<ZTActionCamera*>(this));
}

ZTCamera* ZTActionCamera::targetCamera() const { return node_ ? node_->camera() : nullptr; }

// ---- ZTOrbitCamera ---------------------------------------------------------------------

ZTOrbitCamera* ZTOrbitCamera::actionWithDuration(float duration, float radius, float deltaRadius, float angleZ,
                                                 float deltaAngleZ, float angleX, float deltaAngleX) {
    return ztCreate<ZTOrbitCamera>(ZT_INIT(initWithDuration, duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX));
}

bool ZTOrbitCamera::initWithDuration(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                     float angleX, float deltaAngleX) {
    if (!ZTActionInterval::initWithDuration(duration)) return false;
    radius_ = radius;
    deltaRadius_ = deltaRadius;
    angleZ_ = angleZ;
    deltaAngleZ_ = deltaAngleZ;
    angleX_ = angleX;
    deltaAngleX_ = deltaAngleX;
    // The deltas become radians once here; the start angles wait for startWithTarget. A
    // deltaAngleZ of 90 gives a radDeltaZ_ of about 1.571.
    radDeltaZ_ = deltaAngleZ_ * kZTRadiansPerDegree;
    radDeltaX_ = deltaAngleX_ * kZTRadiansPerDegree;
    return true;
}

ZTOrbitCamera* ZTOrbitCamera::copy() const {
    return ztCreate<ZTOrbitCamera>(ZT_INIT(initWithDuration, duration_, radius_, deltaRadius_, angleZ_, deltaAngleZ_, angleX_, deltaAngleX_));
}

void ZTOrbitCamera::startWithTarget(ZTObject* target) {
    ZTActionCamera::startWithTarget(target);
    radZ_ = angleZ_ * kZTRadiansPerDegree;
    radX_ = angleX_ * kZTRadiansPerDegree;
}

void ZTOrbitCamera::update(float t) {
    ZTCamera* camera = targetCamera();
    if (!camera) return;
    const float r = (radius_ + deltaRadius_ * t) * ZTCamera::getZEye();
    const float za = radZ_ + radDeltaZ_ * t;
    const float xa = radX_ + radDeltaX_ * t;
    // Spherical to Cartesian around the recorded centre. With radius 1, deltaAngleZ 90 and the
    // other angles and deltas 0, the eye goes from one getZEye along z at t = 0 to one getZEye
    // along x at t = 1.
    const float i = sinf(za) * cosf(xa) * r + centerXOrig_;
    const float j = sinf(za) * sinf(xa) * r + centerYOrig_;
    const float k = cosf(za) * r + centerZOrig_;
    camera->setEyeX(i, j, k);
}

void ZTOrbitCamera::sphericalRadius(float* radius, float* zenith, float* azimuth) const {
    ZTCamera* camera = targetCamera();
    // Without a running target the three outputs are left unwritten.
    if (!camera) return;
    float ex, ey, ez, cx, cy, cz;
    camera->eyeX(&ex, &ey, &ez);
    camera->centerX(&cx, &cy, &cz);

    const float x = ex - cx;
    const float y = ey - cy;
    const float z = ez - cz;
    float r = sqrtf(x * x + y * y + z * z);
    float s = sqrtf(x * x + y * y);
    // On the z axis both s and y are 0; dividing by getZEye instead gives azimuth 0 rather than 0
    // / 0. An eye at the centre reads as radius 1 and zenith pi / 2. asinf covers only -pi/2 to
    // pi/2, so a negative x is mirrored: x = -1, y = 0 gives pi.
    if (s == 0.0f) s = ZTCamera::getZEye();
    if (r == 0.0f) r = ZTCamera::getZEye();

    *zenith = acosf(z / r);
    *azimuth = x < 0 ? kPi - asinf(y / s) : asinf(y / s);
    *radius = r / ZTCamera::getZEye();
}
