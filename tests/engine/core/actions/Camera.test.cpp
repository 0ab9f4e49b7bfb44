/*
 * Checks how a camera feeds the model-view matrix and how an orbit action moves its eye, partly by
 * reading camera fields and partly by drawing a probe node. The matrix tests go through the global
 * matrix stack, so each change to it sits between a push and a pop. The orbit tests call
 * startWithTarget and then update by hand, with no manager, so a progress value is reached
 * directly and no frame timing comes in. Results are read from the target node's own camera, which
 * the node creates when it is first asked for it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/actions/ZTActionCamera.h"
#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/math/ZTMat4.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "engine/core/nodes/ZTCamera.h"
#include "engine/core/nodes/ZTNode.h"
#include "tests/support/Probe.h"

namespace {

// The eye distance of a restored camera, which getZEye must return exactly. Orbit radii are
// multiples of it, so radius 1 puts the eye this far from the centre.
constexpr float kEpsilon = 1.1920929e-07f;

// A node that keeps the model-view matrix in force when it is drawn.
class MatrixProbe : public ZTNode {
    ZT_CLASS(MatrixProbe)

public:
    static MatrixProbe* make() {
        MatrixProbe* node = ztCreate<MatrixProbe>(ZT_INIT(init));
        // 100x50 at (200, 200), anchored at its centre.
        node->setContentSize(CGSizeMake(100, 50));
        // The anchor is the node point (50, 25), and it lands on the position (200, 200). An
        // unturned node therefore draws its point (60, 30) at (210, 205).
        node->setAnchorPoint(CGPointMake(0.5f, 0.5f));
        node->setPosition(CGPointMake(200, 200));
        return node;
    }
    // Runs in the middle of visit, when the node's own transform and its camera are already on the
    // stack. After visit returns they are gone, so the matrix has to be captured here.
    void draw() override { matrixStackGet(ZT_MATRIX_MODELVIEW, atDraw); }
    // All zero until the first visit, so drawnAt means something only after visitFromIdentity.
    ztMat4 atDraw{};

    // Visits the node from an identity model-view matrix.
    void visitFromIdentity() {
        // Push, load and pop act on the stack of the current mode, so the mode is chosen first.
        // The pop gives back whatever matrix was in force before, and atDraw keeps the result.
        matrixStackMode(ZT_MATRIX_MODELVIEW);
        matrixStackPush();
        matrixStackLoadIdentity();
        visit();
        matrixStackPop();
    }
    // Where the node point lands in the parent's space when drawn.
    ztVec4 drawnAt(float x, float y) const {
        ztVec4 in, out;
        // The fourth component is 1 so that the translation part of the matrix applies; with 0
        // only rotation and scale would show.
        vec4Fill(in, x, y, 0, 1);
        vec4Transform(out, in, atDraw);
        return out;
    }
};

// The eye of a camera as seen from its centre, scaled to length 1.
ztVec3 eyeDirection(const ZTCamera* camera) {
    // The eye must not lie on the centre, because the length would then be 0 and the division
    // would give NaN. Scaling to 1 lets tests compare directions although real eye distances are
    // tiny.
    float ex, ey, ez, cx, cy, cz;
    camera->eyeX(&ex, &ey, &ez);
    camera->centerX(&cx, &cy, &cz);
    const float x = ex - cx, y = ey - cy, z = ez - cz;
    const float length = std::sqrt(x * x + y * y + z * z);
    return {x / length, y / length, z / length};
}

class CameraTest : public ::testing::Test {
protected:
    // Holds autoreleased objects until the test body is over, which is why the tests can keep
    // cameras and actions as bare pointers.
    ZTAutoreleaseScope pool;
};

// ---- Camera --------------------------------------------------------------------------------

TEST_F(CameraTest, RestoredCameraLooksDownTheZAxisWithTheIdentityMatrix) {
    ZTCamera* camera = ZTCamera::camera();
    // All three vectors are moved off their defaults, so restore has to reset each one for the
    // checks below to hold.
    camera->setEyeX(1, 2, 3);
    camera->setCenterX(4, 5, 6);
    camera->setUpX(1, 0, 0);
    EXPECT_TRUE(camera->dirty());
    camera->restore();

    float x, y, z;
    camera->eyeX(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, kEpsilon}));
    camera->centerX(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 0, 0}));
    camera->upX(&x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 1, 0}));
    EXPECT_FALSE(camera->dirty());
    EXPECT_EQ(ZTCamera::getZEye(), kEpsilon);

    // locate multiplies the current matrix by the identity.
    matrixStackMode(ZT_MATRIX_MODELVIEW);
    matrixStackPush();
    ztMat4 start, after;
    // Starts from a translation and not from the identity, so a locate that replaced the current
    // matrix instead of multiplying it would be noticed.
    mat4Translation(start, 3, 4, 5);
    matrixStackLoadIdentity();
    matrixStackMultiply(start);
    camera->locate();
    matrixStackGet(ZT_MATRIX_MODELVIEW, after);
    matrixStackPop();
    // Exact comparison works because multiplying by the identity changes no float.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after.mat[i], start.mat[i]) << i;
}

TEST_F(CameraTest, LocateRecomputesTheMatrixOnlyAfterASetter) {
    ZTCamera* camera = ZTCamera::camera();
    camera->setEyeX(kEpsilon, 0, 0);  // looking along -x
    matrixStackPush();
    camera->locate();
    EXPECT_FALSE(camera->dirty());
    // A copy by value, so the later comparison is with the old numbers and not with the camera's
    // matrix itself.
    const ztMat4 computed = camera->lookupMatrix();
    EXPECT_NEAR(computed.mat[2], 1.0f, 1e-6);   // x goes into depth
    EXPECT_NEAR(computed.mat[8], -1.0f, 1e-6);  // depth comes out as -x

    // A clean camera keeps its matrix even when its fields are changed behind it.
    camera->setEyeX(0, 0, kEpsilon);
    // The setter marked the camera dirty; clearing the flag hides the new eye from locate. A
    // recomputation would look along -z and turn mat[2] from 1 to 0.
    camera->setDirty(false);
    camera->locate();
    matrixStackPop();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera->lookupMatrix().mat[i], computed.mat[i]) << i;
}

TEST_F(CameraTest, DescriptionShowsTheCentre) {
    ZTCamera* camera = ZTCamera::camera();
    camera->setCenterX(1, 2.5f, -3);
    const std::string text = camera->description();
    // rfind with position 0 matches only at the start of the text. The address after 0x differs
    // from run to run, so the head and the tail are checked apart.
    EXPECT_EQ(text.rfind("<ZTCamera = 0x", 0), 0u) << text;
    EXPECT_NE(text.find(" | center = (1.00,2.50,-3.00)>"), std::string::npos) << text;
}

TEST_F(CameraTest, NodeMakesItsCameraOnFirstRead) {
    Ref<MatrixProbe> node = MatrixProbe::make();
    node->visitFromIdentity();
    // Taken before camera() is first called, since that call creates the camera and the drawing
    // without one could not be measured afterwards.
    const ztVec4 before = node->drawnAt(60, 30);

    ZTCamera* camera = node->camera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(node->camera(), camera);
    EXPECT_FALSE(camera->dirty());

    // A restored camera leaves the picture as it was.
    node->visitFromIdentity();
    const ztVec4 after = node->drawnAt(60, 30);
    EXPECT_EQ((std::vector<float>{after.x, after.y, after.z}), (std::vector<float>{before.x, before.y, before.z}));
}

// ---- Orbit camera ------------------------------------------------------------------------

TEST_F(CameraTest, OrbitOfNinetyDegreesTurnsThePictureAboutTheVerticalAxisThroughTheAnchor) {
    Ref<MatrixProbe> node = MatrixProbe::make();
    // After the duration come radius and its change, angleZ and its change, then angleX and its
    // change. Here the radius stays 1 while angleZ runs from 0 to 90 degrees.
    ZTOrbitCamera* orbit = ZTOrbitCamera::actionWithDuration(1.0f, 1, 0, 0, 90, 0, 0);
    orbit->startWithTarget(node);
    orbit->update(1.0f);

    const ztVec3 eye = eyeDirection(node->camera());
    EXPECT_NEAR(eye.x, 1.0f, 1e-6);
    EXPECT_NEAR(eye.y, 0.0f, 1e-6);
    EXPECT_NEAR(eye.z, 0.0f, 1e-6);

    // Seen edge on: x offsets from the anchor go into depth, y offsets stay.
    node->visitFromIdentity();
    struct Case {
        float x, y;
        ztVec3 expected;
    };
    // The point (60, 30) is (10, 5) away from the anchor (50, 25). Its x offset of 10 becomes
    // depth and its y offset stays, which gives (200, 205, 10).
    for (const Case& c : std::vector<Case>{{50, 25, {200, 200, 0}}, {60, 30, {200, 205, 10}}, {0, 0, {200, 175, -50}},
                                           {100, 50, {200, 225, 50}}}) {
        const ztVec4 at = node->drawnAt(c.x, c.y);
        EXPECT_NEAR(at.x, c.expected.x, 1e-3) << c.x << "," << c.y;
        EXPECT_NEAR(at.y, c.expected.y, 1e-3) << c.x << "," << c.y;
        // Only the size of the depth is compared, so the signs of z in the table do not matter;
        // the eye check above settles which way the orbit turns.
        EXPECT_NEAR(std::fabs(at.z), std::fabs(c.expected.z), 1e-3) << c.x << "," << c.y;
    }
}

TEST_F(CameraTest, OrbitPlacesTheEyeOnTheSphereAroundTheCentreAtStart) {
    struct Case {
        float angleZ, deltaAngleZ, angleX, deltaAngleX, t;
        ztVec3 direction;
        float zenith, azimuth;
    };
    const float pi = 3.14159265f;
    // With both angles taken at time t, the direction is (sin Z cos X, sin Z sin X, cos Z).
    // Halfway through a 90 degree angleZ, Z is 45 degrees and X is 0, giving (0.7071, 0, 0.7071).
    // The inputs are degrees, the expected zenith and azimuth radians.
    const std::vector<Case> cases = {
        {0, 90, 0, 0, 0.0f, {0, 0, 1}, 0, 0},
        {0, 90, 0, 0, 0.5f, {0.70710678f, 0, 0.70710678f}, pi / 4, 0},
        {0, 90, 0, 0, 1.0f, {1, 0, 0}, pi / 2, 0},
        {90, 0, 0, 90, 1.0f, {0, 1, 0}, pi / 2, pi / 2},
        {90, 0, 180, 0, 1.0f, {-1, 0, 0}, pi / 2, pi},
        {180, -90, 0, 0, 1.0f, {1, 0, 0}, pi / 2, 0},
    };
    for (const Case& c : cases) {
        Ref<ZTNode> node = ZTNode::node();
        // The centre is moved before the action starts, so the orbit has to go around (10, 20, 30)
        // and not around the origin.
        node->camera()->setCenterX(10, 20, 30);
        // Radius in units of the tiny eye distance: large enough to stand out from the centre.
        ZTOrbitCamera* orbit = ZTOrbitCamera::actionWithDuration(1.0f, 1e6f, 1e6f, c.angleZ, c.deltaAngleZ, c.angleX,
                                                                 c.deltaAngleX);
        orbit->startWithTarget(node);
        orbit->update(c.t);

        const ztVec3 eye = eyeDirection(node->camera());
        EXPECT_NEAR(eye.x, c.direction.x, 1e-3) << c.angleZ << " " << c.angleX << " at " << c.t;
        EXPECT_NEAR(eye.y, c.direction.y, 1e-3) << c.angleZ << " " << c.angleX << " at " << c.t;
        EXPECT_NEAR(eye.z, c.direction.z, 1e-3) << c.angleZ << " " << c.angleX << " at " << c.t;

        // The centre and up vector stay.
        float x, y, z;
        node->camera()->centerX(&x, &y, &z);
        EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10, 20, 30}));
        node->camera()->upX(&x, &y, &z);
        EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 1, 0}));

        float radius = 0, zenith = 0, azimuth = 0;
        orbit->sphericalRadius(&radius, &zenith, &azimuth);
        // The radius grows from 1e6 to 2e6 eye distances. Near 30 a float moves in steps of about
        // 1.9e-6, or 16 eye distances, so rounding alone can shift the radius by 8; hence the
        // tolerance of 10.
        EXPECT_NEAR(radius, 1e6f * (1 + c.t), 10.0f) << c.angleZ << " " << c.angleX << " at " << c.t;
        EXPECT_NEAR(zenith, c.zenith, 2e-3) << c.angleZ << " " << c.angleX << " at " << c.t;
        // At zenith 0 the eye is on the z axis with no x or y offset, so an azimuth has no meaning
        // there.
        if (c.zenith != 0) {
            EXPECT_NEAR(azimuth, c.azimuth, 2e-3) << c.angleZ << " " << c.angleX << " at " << c.t;
        }
    }
}

TEST_F(CameraTest, SphericalRadiusOfARestoredCameraIsOneAlongZ) {
    Ref<ZTNode> node = ZTNode::node();
    ZTOrbitCamera* orbit = ZTOrbitCamera::actionWithDuration(1.0f, 1, 0, 0, 0, 0, 0);
    orbit->startWithTarget(node);
    // Starts at -1, a value none of the results can have, so an output left unwritten would fail.
    float radius = -1, zenith = -1, azimuth = -1;
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_FLOAT_EQ(radius, 1.0f);
    EXPECT_EQ(zenith, 0.0f);
    EXPECT_EQ(azimuth, 0.0f);

    // The eye on the centre: the zero distances stand in as the tiny eye
    // distance, so nothing is divided by zero.
    node->camera()->setEyeX(0, 0, 0);
    orbit->sphericalRadius(&radius, &zenith, &azimuth);
    EXPECT_EQ(radius, 1.0f);
    EXPECT_FLOAT_EQ(zenith, 3.14159265f / 2);
    EXPECT_EQ(azimuth, 0.0f);
}

TEST_F(CameraTest, OrbitCopiesAndReversesThroughTime) {
    ZTOrbitCamera* orbit = ZTOrbitCamera::actionWithDuration(2.0f, 1, 0, 0, 90, 0, 0);
    Ref<ZTOrbitCamera> copy = Ref<ZTOrbitCamera>(orbit->copy());
    EXPECT_EQ(copy->duration(), 2.0f);

    ZTActionInterval* reversed = orbit->reverse();
    ASSERT_NE(dynamic_cast<ZTReverseTime*>(reversed), nullptr);
    EXPECT_EQ(static_cast<ZTReverseTime*>(reversed)->other(), orbit);

    // The reversed orbit starts where the orbit ends; the copy runs the same path.
    Ref<ZTNode> reversedNode = ZTNode::node();
    reversed->startWithTarget(reversedNode);
    // Progress 0 of the reversed action is progress 1 of the orbit, so its eye is already at +x,
    // where the copy arrives only at its end.
    reversed->update(0.0f);
    Ref<ZTNode> copyNode = ZTNode::node();
    copy->startWithTarget(copyNode);
    copy->update(1.0f);
    EXPECT_NEAR(eyeDirection(reversedNode->camera()).x, 1.0f, 1e-6);
    EXPECT_NEAR(eyeDirection(copyNode->camera()).x, 1.0f, 1e-6);
}

TEST_F(CameraTest, CameraActionsRefuseATargetThatIsNoNode) {
    ProbeLog log;
    Ref<Probe> probe = Probe::make(log, "p");
    const std::vector<ZTActionCamera*> actions = {ZTActionCamera::actionWithDuration(1.0f),
                                                  ZTOrbitCamera::actionWithDuration(1, 1, 0, 0, 90, 0, 0)};
    for (ZTActionCamera* action : actions) {
        try {
            action->startWithTarget(probe);
            // ADD_FAILURE does not leave the test, so the second action is still tried when the
            // first one wrongly accepts the probe.
            ADD_FAILURE() << action->className() << " took a probe";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), ZTInvalidArgumentException);
        }
        // A refused target must not be remembered, or the action would point at an object it never
        // started on.
        EXPECT_EQ(action->target(), nullptr);
    }
}

}  // namespace
