// Sizes, projections, point conversion, content scale and the device facts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/math/ZTMatrixStack.h"
#include "platform/device/DeviceProfile.h"
#include "tests/engine/core/director/DirectorFixture.h"

namespace {

// Checks how the director's sizes, projection matrices, GL viewport and content scale follow from
// one another, starting from a window of 320 by 480 points. A test changes one input, such as the
// projection, the scale, the view's frame or the device profile, then reads the outcome back from
// the director, the matrix stacks, the view or GL. The device profile is shared by the tests and
// outlives each of them, so the fixture puts it back before the next one. The last test works on
// plain numbers and profiles and needs no fixture.
class ProjectionTest : public DirectorTest {
protected:
    // gtest calls this after a failed test too, so a test that stops on another profile does not
    // pass that profile on.
    void TearDown() override {
        platform::setCurrentDeviceProfile("iphone4");
        DirectorTest::TearDown();
    }
};

TEST_F(ProjectionTest, ConvertToGLIsAYFlipInBothProjections) {
    // The 3D projection's single-precision inverse (near plane 0.1, far 830)
    // is good to about half a point at the window's corners.
    struct Case {
        ztProjection projection;
        float tolerance;
    };
    const CGPoint points[] = {{0, 0}, {320, 480}, {10, 20}, {160, 240}, {300.5f, 1.25f}};
    for (const Case& c : {Case{kZTDirectorProjection2D, 1e-3f}, Case{kZTDirectorProjection3D, 0.5f}}) {
        director_->setProjection(c.projection);
        for (CGPoint p : points) {
            const CGPoint gl = director_->convertToGL(p);
            EXPECT_NEAR(gl.x, p.x, c.tolerance) << c.projection;
            // Only y flips, around the window's height in points: (10, 20) becomes (10, 460), and
            // (300.5, 1.25) becomes (300.5, 478.75).
            EXPECT_NEAR(gl.y, 480 - p.y, c.tolerance) << c.projection;
            const CGPoint back = director_->convertToUI(gl);
            EXPECT_NEAR(back.x, p.x, c.tolerance) << c.projection;
            EXPECT_NEAR(back.y, p.y, c.tolerance) << c.projection;
        }
    }
}

TEST_F(ProjectionTest, TwoDProjectionMapsTheWindowOntoClipSpace) {
    director_->setProjection(kZTDirectorProjection2D);
    ztMat4 projection, modelview;
    matrixStackGet(ZT_MATRIX_PROJECTION, projection);
    matrixStackGet(ZT_MATRIX_MODELVIEW, modelview);

    // The corner farthest from the origin must land on 1 in both axes: 2 * 320 / 320 - 1 for x, 2
    // * 480 / 480 - 1 for y.
    ztVec3 corner{320, 480, 0}, clip;
    vec3TransformCoord(clip, corner, projection);
    EXPECT_FLOAT_EQ(clip.x, 1);
    EXPECT_FLOAT_EQ(clip.y, 1);
    ztMat4 identity;
    mat4Identity(identity);
    // Compared exactly, not within a tolerance: setProjection has to load a true identity, so that
    // in 2D a node's points reach the projection unchanged.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(modelview.mat[i], identity.mat[i]);

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, ::testing::ElementsAre(0, 0, 320, 480));
}

TEST_F(ProjectionTest, ZEyeAndPixelSizesFollowTheContentScale) {
    director_->setContentScaleFactor(2.0f);
    EXPECT_EQ(ztContentScaleFactor(), 2.0f);
    EXPECT_EQ(director_->winSize().width, 320);
    EXPECT_EQ(director_->winSizeInPixels().width, 640);
    EXPECT_EQ(director_->winSizeInPixels().height, 960);
    // The eye distance comes from the height in points, 480 * 0.8646032 = 415.0095, so it is the
    // same at scale 2 as at scale 1 below. Taken from the 960 pixels it would be about 830.
    EXPECT_NEAR(director_->getZEye(), 415.0095f, 1e-3f);
    EXPECT_EQ(view_->contentScaleFactor(), 2.0f);
    EXPECT_TRUE(director_->isContentScaleSupported());

    director_->setContentScaleFactor(1.0f);
    EXPECT_NEAR(director_->getZEye(), 480 * 0.8646032f, 1e-3f);
}

TEST_F(ProjectionTest, EnableRetinaDisplayNeedsAScreenOfScaleTwo) {
    platform::setCurrentDeviceProfile("iphone3gs");
    EXPECT_FALSE(director_->enableRetinaDisplay(true));
    EXPECT_EQ(director_->contentScaleFactor(), 1.0f);
    // The result says whether the asked-for state holds, not whether anything changed, so turning
    // retina off at scale 1 succeeds even on this screen.
    EXPECT_TRUE(director_->enableRetinaDisplay(false)) << "already at 1";

    platform::setCurrentDeviceProfile("iphone4");
    EXPECT_TRUE(director_->enableRetinaDisplay(true));
    EXPECT_EQ(director_->contentScaleFactor(), 2.0f);
    EXPECT_TRUE(director_->enableRetinaDisplay(true)) << "already at 2";

    // The owner lays the view out again: the drawable and the viewport follow.
    view_->layoutSubviews();
    EXPECT_EQ(view_->surfaceSize().width, 640);
    EXPECT_EQ(view_->surfaceSize().height, 960);
    EXPECT_EQ(director_->winSizeInPixels().width, 640);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, ::testing::ElementsAre(0, 0, 640, 960));

    EXPECT_TRUE(director_->enableRetinaDisplay(false));
    EXPECT_EQ(director_->contentScaleFactor(), 1.0f);
}

TEST_F(ProjectionTest, LayoutReachesTheDelegateAfterTheSizesAreReRead) {
    struct Observer : ZTDirectorDelegate, ZTDirectorReshapeObserver {
        // Reads the size inside the callback: a call made before the director re-read its sizes
        // would record the old 320 by 480.
        void directorDidReshapeProjection(ZTDirector* director) override { sizes.push_back(director->winSize()); }
        std::vector<CGSize> sizes;
    } observer;
    director_->setDelegate(&observer);

    view_->setFrame(CGRectMake(0, 0, 200, 300));
    view_->layoutSubviews();
    ASSERT_EQ(observer.sizes.size(), 1u);
    EXPECT_EQ(observer.sizes[0].width, 200);
    EXPECT_EQ(observer.sizes[0].height, 300);
    // The observer is a local and is gone before TearDown runs, so the director must not keep a
    // pointer to it.
    director_->setDelegate(nullptr);
}

TEST_F(ProjectionTest, CustomProjectionIsTheDelegates) {
    struct Custom : ZTDirectorDelegate, ZTDirectorUpdateProjection {
        void updateProjection() override { ++calls; }
        int calls = 0;
    } custom;
    director_->setDelegate(&custom);
    director_->setProjection(kZTDirectorProjectionCustom);
    EXPECT_EQ(custom.calls, 1);
    EXPECT_EQ(director_->projection(), kZTDirectorProjectionCustom);
    // Both the delegate and the mode that calls it are undone, since `custom` ends with this test.
    director_->setDelegate(nullptr);
    director_->setProjection(kZTDirectorProjection2D);
}

TEST(DirectorDevice, NonRetinaScreens) {
    struct Case {
        int width, height;
        float version;
        bool notRetina;
    };
    // A 320 by 480 screen is non-retina at either version, but 768 by 1024 only at 6.1 and no
    // longer at 7.0. An unknown size of 0 by 0 is not reported as non-retina.
    const Case cases[] = {
        {320, 480, 4.3f, true},   {320, 480, 7.0f, true},    {768, 1024, 6.1f, true}, {768, 1024, 7.0f, false},
        {640, 960, 6.1f, false},  {640, 1136, 6.1f, false},  {1536, 2048, 6.1f, false}, {0, 0, 6.1f, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZTDirector::isNotRetinaScreen(c.width, c.height, c.version), c.notRetina)
            << c.width << "x" << c.height << " " << c.version;

    // The profiles: the old phone and the first tablet (system 5) are non-retina.
    for (const platform::DeviceProfile& profile : platform::deviceProfiles()) {
        const std::string key = profile.key;
        EXPECT_EQ(ZTDirector::isNotRetinaScreen(profile), key == "iphone3gs" || key == "ipad") << key;
    }
}

}  // namespace
