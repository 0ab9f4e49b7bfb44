/*
 * Holds the eye, centre and up vectors of a view and turns them into a look-at matrix only when
 * needed. Setters store values and raise dirty_; locate rebuilds the matrix if the flag is up,
 * then multiplies it into the current matrix stack.
 */
#include "engine/core/nodes/ZTCamera.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/math/ZTMatrixStack.h"

ZTCamera* ZTCamera::camera() { return ztCreate<ZTCamera>(ZT_INIT(init)); }

bool ZTCamera::init() {
    restore();
    return true;
}

std::string ZTCamera::description() const {
    return fmt::format("<{} = {} | center = ({:.2f},{:.2f},{:.2f})>", className(), static_cast<const void*>(this),
                       centerX_, centerY_, centerZ_);
}

void ZTCamera::restore() {
    eyeX_ = eyeY_ = 0.0f;
    // Eye and centre must differ, or there would be no viewing direction; this tiny distance along
    // z supplies one.
    eyeZ_ = getZEye();
    centerX_ = centerY_ = centerZ_ = 0.0f;
    upX_ = 0.0f;
    upY_ = 1.0f;
    upZ_ = 0.0f;
    mat4Identity(lookupMatrix_);
    // The identity just written already matches these vectors, so locate can use it without a
    // rebuild.
    dirty_ = false;
}

void ZTCamera::locate() {
    if (dirty_) {
        ztVec3 eye, center, up;
        vec3Fill(eye, eyeX_, eyeY_, eyeZ_);
        vec3Fill(center, centerX_, centerY_, centerZ_);
        vec3Fill(up, upX_, upY_, upZ_);
        mat4LookAt(lookupMatrix_, eye, center, up);
        dirty_ = false;
    }
    // Changes the current top in place, so a caller that needs the earlier matrix pushes before
    // calling.
    matrixStackMultiply(lookupMatrix_);
}

float ZTCamera::getZEye() { return std::numeric_limits<float>::epsilon(); }

void ZTCamera::setEyeX(float eyeX, float eyeY, float eyeZ) {
    eyeX_ = eyeX;
    eyeY_ = eyeY;
    eyeZ_ = eyeZ;
    dirty_ = true;
}

void ZTCamera::setCenterX(float centerX, float centerY, float centerZ) {
    centerX_ = centerX;
    centerY_ = centerY;
    centerZ_ = centerZ;
    dirty_ = true;
}

void ZTCamera::setUpX(float upX, float upY, float upZ) {
    upX_ = upX;
    upY_ = upY;
    upZ_ = upZ;
    dirty_ = true;
}

void ZTCamera::eyeX(float* eyeX, float* eyeY, float* eyeZ) const {
    *eyeX = eyeX_;
    *eyeY = eyeY_;
    *eyeZ = eyeZ_;
}

void ZTCamera::centerX(float* centerX, float* centerY, float* centerZ) const {
    *centerX = centerX_;
    *centerY = centerY_;
    *centerZ = centerZ_;
}

void ZTCamera::upX(float* upX, float* upY, float* upZ) const {
    *upX = upX_;
    *upY = upY_;
    *upZ = upZ_;
}
