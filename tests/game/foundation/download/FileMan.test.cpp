// The card art node on a retina screen, against the stand-in server's content
// host serving a folder of the test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "game/foundation/download/ArtCache.h"
#include "game/foundation/download/FileMan.h"
#include "platform/image/Image.h"
#include "platform/image/PngCodec.h"
#include "tests/game/foundation/download/ServedScene.h"

namespace {

// A picture of one colour (straight alpha).
platform::RGBAImage solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    platform::RGBAImage image(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = r;
        image.pixels[i + 1] = g;
        image.pixels[i + 2] = b;
        image.pixels[i + 3] = a;
    }
    return image;
}

std::string pngBytes(const platform::RGBAImage& image) {
    std::vector<std::uint8_t> out;
    EXPECT_TRUE(platform::encodePNG(image, out));
    return std::string(out.begin(), out.end());
}

// The placeholders, each of its own pixel size so that a sprite tells which it shows.
struct Placeholder {
    const char* name;
    int width;
    int height;
};
constexpr Placeholder kPlaceholders[] = {{"i_card_loading.png", 10, 12}, {"s_card_loading.png", 14, 16},
                                         {"m_card_loading.png", 18, 20}, {"f_card_loading.png", 22, 24},
                                         {"b_card_loading.png", 26, 28}, {"empty.png", 2, 2}};

CGSize pixelsOf(const FileMan* node) {
    if (!node || !node->sprite() || !node->sprite()->texture()) return CGSizeZero;
    return node->sprite()->texture()->contentSizeInPixels();
}

class FileManTest : protected ServedContent, public ServedSceneTest {
protected:
    FileManTest() : ServedSceneTest({content_.path()}) {}

    void SetUp() override {
        ServedSceneTest::SetUp();
        if (HasFatalFailure()) return;
        // Placeholders of the test's own sizes, found before the package's.
        for (const Placeholder& p : kPlaceholders) {
            writeBytes(package_.at(p.name), pngBytes(solid(p.width, p.height, 90, 90, 90)));
        }
        ZTFileUtils* files = ZTFileUtils::sharedFileUtils();
        savedSearchPath_ = files->searchPath();
        files->setSearchPath({package_.path(), ""});
        files->purgeCachedEntries();
        cache_ = ztMake<ArtCache>(ZT_INIT(initWithFolder, caches_.path(), client_.get()));
        FileMan::setArtCache(cache_.get());
    }
    void TearDown() override {
        KWUC::sharedKWUC()->downloadCardList().clear();
        KWUC::sharedKWUC()->downloadCenterList().clear();
        FileMan::setArtCache(nullptr);
        ZTFileUtils::sharedFileUtils()->setSearchPath(savedSearchPath_);
        ZTFileUtils::sharedFileUtils()->purgeCachedEntries();
        cache_ = nullptr;  // before the client it uses
        ServedSceneTest::TearDown();
    }

    static CGSize placeholderOf(int type) {
        const std::string name = ArtCache::getLoadingName(type);
        for (const Placeholder& p : kPlaceholders) {
            if (name == p.name) return CGSizeMake(float(p.width), float(p.height));
        }
        return CGSizeZero;
    }

    TempFolder package_;  // the placeholder pictures
    TempFolder caches_;   // the client's caches folder
    Ref<ArtCache> cache_;
    std::vector<std::string> savedSearchPath_;
};

TEST_F(FileManTest, TwoNodesOfOneFileMakeOneRequestAndSwitchAtTheSameAnnouncement) {
    const std::string png = pngBytes(solid(8, 6, 200, 40, 40));
    writeBytes(content_.at("card/s_12-hd.png"), png);
    const std::string md5 = DevServer::md5Hex(png);

    Ref<FileMan> shown(FileMan::loadWithPath("card/s_12.png", md5, 2));
    screen_.scene()->addChild(shown.get());
    // The second node is on the screen only for a moment and nobody keeps it:
    // its wait in the download lists does, and it is updated all the same.
    ZTWeak<FileMan> gone = FileMan::loadWithPath("card/s_12.png", md5, 2);
    {
        Ref<FileMan> passing = gone.lock();
        // On and off the running scene before any reply is delivered.
        screen_.scene()->addChild(passing.get());
        EXPECT_TRUE(passing->isRunning());
        passing->removeFromParentAndCleanup(true);
    }
    shown->setOpacity(120);
    shown->setColor(ztColor3B{10, 200, 30});
    ZTPoolManager::current().drainAll();
    // Alive through its wait alone; from here the test looks at it.
    Ref<FileMan> other = gone.lock();
    ASSERT_TRUE(other);
    for (const FileMan* node : {shown.get(), other.get()}) {
        EXPECT_EQ(pixelsOf(node), placeholderOf(2));
        ASSERT_TRUE(node->sprite());
        EXPECT_EQ(node->sprite()->position(), CGPointZero);
    }
    EXPECT_EQ(cache_->downloadsRunning(), 1u);

    ASSERT_TRUE(framesUntil([&] { return !(pixelsOf(shown.get()) == placeholderOf(2)); }));
    // One relay served both: the other node switched in the same call.
    // The retina screen shows the full image as downloaded, at half its pixels in points.
    for (const FileMan* node : {shown.get(), other.get()}) {
        EXPECT_EQ(pixelsOf(node), CGSizeMake(8, 6));
        EXPECT_EQ(node->sprite()->contentSize(), CGSizeMake(4, 3));
    }
    EXPECT_EQ(requestsOf("card/s_12-hd.png").size(), 1u);
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCenterList().empty());
    // Opacity and tint given while waiting hold for the image too.
    EXPECT_EQ(shown->sprite()->opacity(), 120);
    EXPECT_EQ(shown->sprite()->color().g, 200);

    // The half-size copy beside the full image; a later node shows the image at once.
    platform::RGBAImage half;
    ASSERT_TRUE(platform::readPNG(caches_.at("card/s_12.png"), half));
    EXPECT_EQ(half.width, 4);
    EXPECT_EQ(half.height, 3);
    Ref<FileMan> later(FileMan::loadWithPath("card/s_12.png", md5, 2));
    EXPECT_EQ(pixelsOf(later.get()), CGSizeMake(8, 6));
    EXPECT_EQ(requestsOf("card/s_12-hd.png").size(), 1u);
}

TEST_F(FileManTest, ATruncatedCachedFileIsDeletedAndFetchedAgain) {
    const std::string png = pngBytes(solid(6, 6, 40, 40, 200));
    writeBytes(content_.at("card/b_3-hd.png"), png);
    writeBytes(caches_.at("card/b_3-hd.png"), png.substr(0, png.size() - 1));
    writeBytes(caches_.at("card/b_3.png"), "old half");

    Ref<FileMan> node(FileMan::loadWithPath("card/b_3.png", DevServer::md5Hex(png), 5));
    EXPECT_EQ(pixelsOf(node.get()), placeholderOf(5));
    EXPECT_FALSE(std::filesystem::exists(caches_.at("card/b_3.png")) &&
                 readBytes(caches_.at("card/b_3.png")) == "old half");

    ASSERT_TRUE(framesUntil([&] { return pixelsOf(node.get()) == CGSizeMake(6, 6); }));
    EXPECT_EQ(readBytes(caches_.at("card/b_3-hd.png")), png);
    EXPECT_EQ(requestsOf("card/b_3-hd.png").size(), 1u);
}

TEST_F(FileManTest, APathThatCouldLeaveTheCachesFolderShowsThePlaceholderAndTouchesNothing) {
    writeBytes(caches_.at("victim-hd.png"), "keep");
    writeBytes(caches_.at("victim.png"), "keep");
    Ref<ArtCache> inner = ztMake<ArtCache>(ZT_INIT(initWithFolder, caches_.path() + "/caches", client_.get()));
    FileMan::setArtCache(inner.get());
    struct Case {
        const char* path;
        int type;
    };
    const Case cases[] = {{"../victim.png", 3}, {"/etc/passwd.png", 1}, {"card/../../victim.png", 0}};
    for (const Case& c : cases) {
        Ref<FileMan> node(FileMan::loadWithPath(c.path, "", c.type));
        EXPECT_EQ(pixelsOf(node.get()), placeholderOf(c.type)) << c.path;
    }
    EXPECT_EQ(inner->downloadsRunning(), 0u);
    EXPECT_TRUE(KWUC::sharedKWUC()->downloadCenterList().empty());
    EXPECT_EQ(readBytes(caches_.at("victim-hd.png")), "keep");
    EXPECT_EQ(readBytes(caches_.at("victim.png")), "keep");
    EXPECT_TRUE(server_.log().empty());
}

TEST_F(FileManTest, TheHalfSizeCopyIsHalfThePixelsWithItsColoursKept) {
    struct Case {
        int width, height;
        int halfWidth, halfHeight;
        std::uint8_t alpha;
    };
    // Odd sides round down (at least one pixel); a see-through picture keeps its
    // colour (the drawing is premultiplied, the file is not).
    const Case cases[] = {{8, 6, 4, 3, 255}, {5, 7, 2, 3, 255}, {1, 1, 1, 1, 255}, {64, 2, 32, 1, 255},
                          {10, 10, 5, 5, 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " alpha " << int(c.alpha));
        writeBytes(caches_.at("full.png"), pngBytes(solid(c.width, c.height, 200, 100, 50, c.alpha)));
        std::string error;
        ASSERT_TRUE(FileMan::writeHalfImage(caches_.at("full.png"), caches_.at("sub/half.png"), &error)) << error;
        platform::RGBAImage half;
        ASSERT_TRUE(platform::readPNG(caches_.at("sub/half.png"), half));
        EXPECT_EQ(half.width, c.halfWidth);
        EXPECT_EQ(half.height, c.halfHeight);
        for (int y = 0; y < half.height; ++y) {
            for (int x = 0; x < half.width; ++x) {
                const std::uint8_t* p = half.at(x, y);
                EXPECT_NEAR(p[0], 200, 2);
                EXPECT_NEAR(p[1], 100, 2);
                EXPECT_NEAR(p[2], 50, 2);
                EXPECT_NEAR(p[3], c.alpha, 1);
            }
        }
        EXPECT_FALSE(std::filesystem::exists(caches_.at("sub/half.png.new")));
    }
    // A node drawn whole, from its anchor point at zero, at the screen's pixels.
    {
        const platform::RGBAImage picture = solid(6, 4, 10, 220, 90);
        const platform::Image image = platform::Image::colour(6, 4, platform::ImageAlphaInfo::Last, picture.pixels);
        Ref<ZTTexture2D> texture = ztMake<ZTTexture2D>(ZT_INIT(initWithCGImage, &image, kZTResolutionUnknown));
        Ref<ZTSprite> sprite = ztMake<ZTSprite>(ZT_INIT(initWithTexture, texture.get()));
        std::unique_ptr<platform::Image> drawn = FileMan::imageFromSprite(sprite.get());
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->width(), 6);
        EXPECT_EQ(drawn->height(), 4);
        EXPECT_EQ(drawn->pixels()[1], 220);
        EXPECT_EQ(sprite->anchorPoint(), CGPointMake(0.5f, 0.5f));
    }

    // Not a picture: nothing written.
    writeBytes(caches_.at("bad.png"), "not a picture");
    std::string error;
    EXPECT_FALSE(FileMan::writeHalfImage(caches_.at("bad.png"), caches_.at("bad-half.png"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(caches_.at("bad-half.png")));
}

}  // namespace
