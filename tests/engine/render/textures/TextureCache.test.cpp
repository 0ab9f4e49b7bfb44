/*
 * Checks a texture cache from outside: how keys are spelled, loading, removal, the log dump,
 * asynchronous loads and the director's purges. The first fixture gives each test a cache of its
 * own, while the purge test and the director's tests work on the shared one. Many tests hold raw
 * pointers, which stay good through the cache's reference or the autorelease pool's, so the pool
 * is drained before a check depends on retain counts. Results for files not yet cached arrive
 * while the main queue runs, so those tests run it themselves.
 */
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTTaskQueue.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "engine/render/textures/ZTTextureCache.h"
#include "platform/bundle/Bundle.h"
#include "platform/image/Image.h"
#include "platform/image/PngCodec.h"
#include "platform/image/RGBAImage.h"
#include "platform/log/Log.h"

#include "tests/engine/core/director/DirectorFixture.h"
#include "tests/engine/render/ReaderFixtures.h"
#include "tests/engine/render/ResourceFolder.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/Probe.h"
#include "tests/support/TempFolder.h"

namespace {

// The cache with its write path open, to put one texture under two keys.
class OpenCache : public ZTTextureCache {
    ZT_CLASS(OpenCache)

public:
    using ZTTextureCache::storeTexture;
};

// The class is a parameter because the fixture needs OpenCache, while the description test needs
// the plain base class, whose name gets printed.
template <class Cache = ZTTextureCache>
Ref<Cache> newCache() {
    return ztMake<Cache>(ZT_INIT(init));
}

// Runs the main queue until `done` holds. The time limit only turns a lost
// delivery into a failure instead of a hang.
[[nodiscard]] bool runMainQueueUntil(const std::function<bool()>& done) {
    // A steady clock, so a change of the system time can neither cut the wait short nor stretch
    // it.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The condition is tested before the first run, so one that already holds leaves the queue
    // untouched. The limit is looked at between runs only: a task that blocks is not interrupted.
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        // Nothing was ready, so the loading thread gets a chance to run before the next look.
        if (ZTTaskQueue::main().runPending() == 0) std::this_thread::yield();
    }
    return true;
}

// The default alpha format belongs to the class and not to the cache, so the fixture saves it and
// puts it back; otherwise one test's setting would reach the next.
class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        testGLSurface();
        savedAlphaFormat_ = ZTTexture2D::defaultAlphaPixelFormat();
        // Pinned so that PNG files become 32-bit textures whatever ran before; the dump test
        // counts its kilobytes on that.
        ZTTexture2D::setDefaultAlphaPixelFormat(kZTPixelFormatRGBA8888);
        cache_ = newCache<OpenCache>();
    }
    void TearDown() override {
        // The cache lets go of its references first and the pool of the remaining ones second, so
        // textures that nothing else holds are destroyed here and not during a later test.
        cache_ = nullptr;
        ZTPoolManager::current().drainAll();
        ZTTexture2D::setDefaultAlphaPixelFormat(savedAlphaFormat_);
    }

    // The cache's key list, as its description prints it.
    std::string keysOf(ZTTextureCache* cache) const {
        const std::string text = cache->description();
        // Skips the six characters of "keys: " and keeps the rest, which is why the expected lists
        // end in ")>", the end of the whole description.
        return text.substr(text.find("keys: ") + 6);
    }

    ResourceFolder files_;
    Ref<OpenCache> cache_;
    ztPixelFormat savedAlphaFormat_ = kZTPixelFormatRGBA8888;
};

// ---- Keys and loading ------------------------------------------------------------------

TEST_F(TextureCacheTest, OneTexturePerStandardisedKey) {
    files_.png("a.png", 3, 5);
    ZTTexture2D* first = cache_->addImage("a.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->contentSizeInPixels().width, 3);

    // Each spelling reduces to "a.png": "./" falls away, "x/.." cancels out although no folder x
    // was made, and the doubled slash counts as one. Getting the same pointer back shows that no
    // second texture was made.
    for (const char* spelling : {"a.png", "./a.png", "x/../a.png", ".//a.png"}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(cache_->addImage(spelling), first);
    }
    EXPECT_EQ(cache_->textureForKey("a.png"), first);
    EXPECT_EQ(keysOf(cache_), "(\n    a.png\n)>");
}

TEST_F(TextureCacheTest, DeviceSuffixNamesTheSameEntry) {
    files_.png("bg.png", 2, 2);
    // The two files differ in size, so the width read below tells which of them was loaded: 4
    // means the "-hd" one.
    files_.png("bg-hd.png", 4, 4);

    ZTTexture2D* plain = cache_->addImage("bg.png");
    ASSERT_NE(plain, nullptr);
    // The file utilities chose the "-hd" file; the texture carries their resolution type.
    EXPECT_EQ(plain->pixelsWide(), 4u);
    // Starts as unknown, so the check after the call proves that the call filled it in and the
    // comparison is not between two unknowns.
    ztResolutionType expected = kZTResolutionUnknown;
    ZTFileUtils::sharedFileUtils()->fullPathForFilename("bg.png", &expected);
    EXPECT_NE(expected, kZTResolutionUnknown);
    EXPECT_EQ(plain->resolutionType(), expected);

    EXPECT_EQ(cache_->addImage("bg-hd.png"), plain);
    // Loading strips the suffix before it looks for the key, but a lookup does not, so the
    // suffixed name finds nothing although the texture is cached.
    EXPECT_EQ(cache_->textureForKey("bg-hd.png"), nullptr);
    EXPECT_EQ(keysOf(cache_), "(\n    bg.png\n)>");
}

TEST_F(TextureCacheTest, PVRFilesAreKnownByTheirNameInAnyCase) {
    // Image decoding would refuse these bytes; only the PVR reader makes RGBA4444.
    files_.pvr("stage.PVR.GZ", ResourceFolder::Wrap::Gzip);
    files_.pvr("sheet.pvr.ztz", ResourceFolder::Wrap::ZTZ);
    files_.pvr("plain.Pvr", ResourceFolder::Wrap::None);

    // The names mix upper and lower case and all three wrappings; each must reach the PVR reader,
    // and the name as given must then find the texture again.
    for (const char* name : {"stage.PVR.GZ", "sheet.pvr.ztz", "plain.Pvr"}) {
        SCOPED_TRACE(name);
        ZTTexture2D* texture = cache_->addImage(name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->pixelFormat(), kZTPixelFormatRGBA4444);
        EXPECT_EQ(texture->pixelsWide(), 4u);
        EXPECT_EQ(texture->pixelsHigh(), 2u);
        EXPECT_EQ(cache_->textureForKey(name), texture);
        EXPECT_EQ(cache_->addImage(name), texture);
    }
}

TEST_F(TextureCacheTest, FilesThatCannotBeLoadedLeaveNoEntry) {
    files_.bytes("text.png", "not a picture at all");
    files_.bytes("broken.pvr", "PVR? no");
    // The first two bytes are the gzip magic number, so the file looks right at its start and the
    // failure comes while unpacking what follows.
    files_.bytes("broken.pvr.gz", "\x1f\x8b but nothing after");
    files_.png("good.png", 1, 1);
    // A good entry goes in first, so the list at the end shows that failures neither add a key nor
    // disturb one that is there.
    ASSERT_NE(cache_->addImage("good.png"), nullptr);

    for (const char* name : {"missing.png", "text.png", "broken.pvr", "broken.pvr.gz", "missing.pvr.ztz", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(cache_->addImage(name), nullptr);
        EXPECT_EQ(cache_->textureForKey(name), nullptr);
    }
    // Called directly, this skips the choice by file name, so the PVR reader itself has to turn
    // down a file that exists but holds plain text.
    EXPECT_EQ(cache_->addPVRImage("text.png"), nullptr);
    EXPECT_EQ(keysOf(cache_), "(\n    good.png\n)>");
}

TEST_F(TextureCacheTest, AddCGImageCachesUnderTheCallersKey) {
    // The pixel buffer has four bytes a pixel even without alpha: 2 x 2 x 4 = 16 bytes here and 8
    // x 8 x 4 = 256 for the large one.
    const platform::Image small = platform::Image::colour(2, 2, platform::ImageAlphaInfo::None,
                                                          std::vector<std::uint8_t>(2 * 2 * 4, 255));
    const platform::Image large = platform::Image::colour(8, 8, platform::ImageAlphaInfo::None,
                                                          std::vector<std::uint8_t>(8 * 8 * 4, 255));

    ZTTexture2D* stats = cache_->addCGImage(&small, "zt_fps_images");
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->resolutionType(), kZTResolutionUnknown);
    // A present key answers the cached texture; the new image is not looked at.
    EXPECT_EQ(cache_->addCGImage(&large, "zt_fps_images"), stats);
    EXPECT_EQ(stats->pixelsWide(), 2u);
    // The key is looked up before the image is checked, so even a null image gets the cached
    // texture.
    EXPECT_EQ(cache_->addCGImage(nullptr, "zt_fps_images"), stats);

    // Without a key: a new texture each time, never cached.
    ZTTexture2D* loose = cache_->addCGImage(&large, std::nullopt);
    ASSERT_NE(loose, nullptr);
    // The first loose texture is still owed to the autorelease pool, so its address cannot be used
    // again and different pointers do mean different textures.
    EXPECT_NE(cache_->addCGImage(&large, std::nullopt), loose);
    // No image: nothing made, nothing stored.
    EXPECT_EQ(cache_->addCGImage(nullptr, "empty"), nullptr);
    EXPECT_EQ(keysOf(cache_), "(\n    zt_fps_images\n)>");
}

// ---- Removal ------------------------------------------------------------------------------

TEST_F(TextureCacheTest, RemoveUnusedTexturesDropsExactlyWhatOnlyTheCacheHolds) {
    for (const char* name : {"a.png", "b.png", "c.png"}) files_.png(name, 2, 2);
    ZTTexture2D* a = cache_->addImage("a.png");
    // Only this texture gets a reference from the test; the other two stay raw pointers and so
    // count as unused once the pool is drained.
    Ref<ZTTexture2D> shown = cache_->addImage("b.png");
    ZTTexture2D* c = cache_->addImage("c.png");
    ASSERT_TRUE(a && shown && c);
    // The GL names are copied now because a and c dangle after the removal below and must not be
    // read then.
    const GLuint nameA = a->name();
    const GLuint nameB = shown->name();
    const GLuint nameC = c->name();

    // Textures handed out in this event are still owed to the autorelease pool.
    cache_->removeUnusedTextures();
    EXPECT_EQ(keysOf(cache_), "(\n    a.png,\n    b.png,\n    c.png\n)>");

    // After the drain a and c have one reference left, the cache's, while b has two, the cache's
    // and the one in shown.
    ZTPoolManager::current().drainAll();
    cache_->removeUnusedTextures();
    EXPECT_EQ(keysOf(cache_), "(\n    b.png\n)>");
    EXPECT_EQ(cache_->textureForKey("b.png"), shown.get());
    // The dropped ones are gone with their GL textures.
    EXPECT_FALSE(glIsTexture(nameA));
    EXPECT_FALSE(glIsTexture(nameC));
    EXPECT_TRUE(glIsTexture(nameB));

    // This leaves b with the cache's reference alone. No drain is needed this time, since looking
    // a texture up by key leaves nothing in the pool.
    shown = nullptr;
    cache_->removeUnusedTextures();
    EXPECT_EQ(keysOf(cache_), "(\n)>");
    EXPECT_FALSE(glIsTexture(nameB));
}

TEST_F(TextureCacheTest, RemoveTextureTakesEveryKeyOfIt) {
    files_.png("a.png", 2, 2);
    files_.png("b.png", 2, 2);
    ZTTexture2D* twice = cache_->addImage("a.png");
    ZTTexture2D* other = cache_->addImage("b.png");
    ASSERT_TRUE(twice && other);
    // One texture now stands under two keys, "a.png" and "alias", which loading files by name
    // would not bring about.
    cache_->storeTexture("alias", twice);
    ZTPoolManager::current().drainAll();

    cache_->removeTexture(nullptr);
    // A null texture matches no entry, so all three keys are still there. They are listed in byte
    // order: '.' sorts before 'l', which puts "a.png" ahead of "alias".
    EXPECT_EQ(keysOf(cache_), "(\n    a.png,\n    alias,\n    b.png\n)>");

    // The pool is drained already, so the cache held the last references; the pointer must not be
    // followed after this call.
    cache_->removeTexture(twice);
    EXPECT_EQ(keysOf(cache_), "(\n    b.png\n)>");
    EXPECT_EQ(cache_->textureForKey("b.png"), other);
}

TEST_F(TextureCacheTest, RemoveByKeyAndRemoveAll) {
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        files_.png(name, 2, 2);
        ASSERT_NE(cache_->addImage(name), nullptr);
    }
    cache_->removeTextureForKey("b.png");
    // Removing a key that is not there is allowed and changes nothing.
    cache_->removeTextureForKey("not there");
    EXPECT_EQ(keysOf(cache_), "(\n    a.png,\n    c.png\n)>");
    // A removed key loads again, as a new texture.
    EXPECT_NE(cache_->addImage("b.png"), nullptr);

    cache_->removeAllTextures();
    EXPECT_EQ(keysOf(cache_), "(\n)>");
    EXPECT_EQ(cache_->textureForKey("a.png"), nullptr);
}

TEST_F(TextureCacheTest, DescriptionListsCountAndKeys) {
    // The files are loaded as b and then a but listed as a and then b, so the list is sorted and
    // does not follow the order of loading.
    files_.png("b.png", 1, 1);
    files_.png("a.png", 1, 1);
    const platform::Image pixel =
        platform::Image::colour(1, 1, platform::ImageAlphaInfo::None, std::vector<std::uint8_t>(4, 255));
    ASSERT_NE(cache_->addImage("b.png"), nullptr);
    ASSERT_NE(cache_->addImage("a.png"), nullptr);
    // A key with spaces or quotes is printed in quotes with the inner ones escaped, whereas simple
    // file names stand bare.
    ASSERT_NE(cache_->addCGImage(&pixel, "my \"odd\" key"), nullptr);

    // The base class prints its own name, and the fixture's subclass must print the name that
    // className() gives, so the text cannot be a fixed string.
    auto plain = newCache();
    EXPECT_EQ(plain->description(),
              fmt::format("<ZTTextureCache = {} | num of textures =  0 | keys: (\n)>", static_cast<void*>(plain.get())));
    EXPECT_EQ(cache_->description(),
              fmt::format("<{} = {} | num of textures =  3 | keys: (\n    a.png,\n    b.png,\n"
                          "    \"my \\\"odd\\\" key\"\n)>",
                          cache_->className(), static_cast<void*>(cache_.get())));
    // Dumping only reads: the key list is the same afterwards.
    cache_->dumpCachedTextureInfo();
    EXPECT_EQ(keysOf(cache_), "(\n    a.png,\n    b.png,\n    \"my \\\"odd\\\" key\"\n)>");
}

TEST_F(TextureCacheTest, DumpLogsEveryTextureAndTheTotalAtInfoLevel) {
    // At 4 bytes a pixel this is 128 x 64 x 4 = 32768 bytes or 32 KB, and the small one is 64 x 32
    // x 4 = 8192 bytes or 8 KB. Together that makes 40 KB, or 0.039 MB, printed as 0.04.
    files_.png("big.png", 128, 64);
    files_.png("small.png", 64, 32);
    Ref<ZTTexture2D> big = cache_->addImage("big.png");
    ZTTexture2D* small = cache_->addImage("small.png");
    ASSERT_TRUE(big && small);
    // Without the drain the pool's references would show up in the "retained" numbers, which
    // should be 2 for big (cache and test) and 1 for small (cache).
    ZTPoolManager::current().drainAll();
    const auto bpp = [](ZTTexture2D* t) {
        return fmt::format("{} ({} bpp)", t->stringForFormat(), t->bitsPerPixelForFormat());
    };
    // The expected lines below spell this text out, so a different format stops the test here with
    // a clearer message.
    ASSERT_EQ(bpp(big.get()), "RGBA8888 (32 bpp)");
    ASSERT_EQ(bpp(small), "RGBA8888 (32 bpp)");

    {
        // Kept in a scope of its own so that this capture has ended before the one at Info level
        // begins.
        platform::log::Capture quiet(platform::log::Level::Warn);
        cache_->dumpCachedTextureInfo();
        EXPECT_TRUE(quiet.lines().empty()) << "the dump is not a warning";
    }
    platform::log::Capture capture(platform::log::Level::Info);
    cache_->dumpCachedTextureInfo();
    std::vector<std::string> lines;
    for (const auto& line : capture.lines()) {
        EXPECT_EQ(line.logger, "engine");
        EXPECT_EQ(line.level, platform::log::Level::Info);
        lines.push_back(line.text);
    }
    // The textures come in key order and the total comes last, so the whole vector is compared at
    // once.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         fmt::format("ZTTextureCache: \"big.png\" retained 2 GL name {} 128 x 64 "
                                     "RGBA8888 (32 bpp) 32 KB",
                                     big->name()),
                         fmt::format("ZTTextureCache: \"small.png\" retained 1 GL name {} 64 x 32 "
                                     "RGBA8888 (32 bpp) 8 KB",
                                     small->name()),
                         "ZTTextureCache: 2 textures, 40 KB (0.04 MB)",
                     }));
}

// ---- Asynchronous loading ---------------------------------------------------------------------

TEST_F(TextureCacheTest, AsyncLoadOfACachedFileDeliversBeforeReturning) {
    files_.png("a.png", 2, 2);
    ZTTexture2D* cached = cache_->addImage("a.png");
    ASSERT_NE(cached, nullptr);

    std::vector<ZTTexture2D*> delivered;
    // The path is standardised here as well, so "./a.png" finds the entry of "a.png". The callback
    // runs inside the call, which is why nothing is pending on the main queue afterwards.
    cache_->addImageAsync("./a.png", [&](ZTTexture2D* texture) { delivered.push_back(texture); });
    EXPECT_EQ(delivered, std::vector<ZTTexture2D*>{cached});
    EXPECT_EQ(ZTTaskQueue::main().pendingCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadsDeliverOnTheMainThreadInSubmissionOrder) {
    files_.png("a.png", 2, 2);
    files_.png("b.png", 6, 2);
    files_.pvr("stage.pvr.ztz", ResourceFolder::Wrap::ZTZ);
    files_.bytes("bad.png", "garbage");

    struct Delivery {
        std::string path;
        ZTTexture2D* texture;
        bool onMainThread;
    };
    std::vector<Delivery> delivered;
    // The two failures, at index 1 and 3, lie between good files to show that a failed load still
    // takes its turn. The last path names the first file again.
    const std::vector<std::string> paths = {"a.png", "missing.png", "stage.pvr.ztz", "bad.png", "b.png", "./a.png"};
    for (const std::string& path : paths) {
        // The path is captured by value because each callback reports its own. The vector is
        // captured by reference and has to live until the last delivery.
        cache_->addImageAsync(path, [&delivered, path](ZTTexture2D* texture) {
            delivered.push_back({path, texture, ZTTaskQueue::main().isOwnerThread()});
        });
    }
    // Nothing may arrive before the main queue runs, however fast the loading is.
    EXPECT_TRUE(delivered.empty());
    // An assertion and not an expectation, since the code below indexes all six deliveries.
    ASSERT_TRUE(runMainQueueUntil([&] { return delivered.size() == paths.size(); }));

    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(delivered[i].path, paths[i]);
        EXPECT_TRUE(delivered[i].onMainThread);
    }
    EXPECT_EQ(delivered[1].texture, nullptr);
    EXPECT_EQ(delivered[3].texture, nullptr);
    ASSERT_NE(delivered[0].texture, nullptr);
    ASSERT_NE(delivered[2].texture, nullptr);
    ASSERT_NE(delivered[4].texture, nullptr);
    EXPECT_EQ(delivered[2].texture->pixelFormat(), kZTPixelFormatRGBA4444);
    EXPECT_EQ(delivered[4].texture->pixelsWide(), 6u);
    // The second load of a.png found it cached by the first.
    EXPECT_EQ(delivered[5].texture, delivered[0].texture);
    EXPECT_EQ(cache_->textureForKey("a.png"), delivered[0].texture);
    EXPECT_EQ(cache_->textureForKey("stage.pvr.ztz"), delivered[2].texture);
    // Six requests end as three entries: two failed and two shared one key.
    EXPECT_EQ(keysOf(cache_), "(\n    a.png,\n    b.png,\n    stage.pvr.ztz\n)>");
}

// Receives textures through a selector.
class TextureReceiver : public ZTObject {
    ZT_CLASS(TextureReceiver)

public:
    bool init() { return true; }
    // Keeps the bare pointer without retaining it, so what it received is good only as long as the
    // cache holds the texture.
    void textureLoaded(ZTTexture2D* texture) { received.push_back(texture); }
    std::vector<ZTTexture2D*> received;
};

TEST_F(TextureCacheTest, AsyncLoadKeepsItsTargetUntilDelivery) {
    files_.png("a.png", 2, 2);
    auto receiver = ztMake<TextureReceiver>(ZT_INIT(init));

    cache_->addImageAsync("a.png", receiver.get(), ZT_SELECTOR(TextureReceiver, textureLoaded));
    // One reference is the test's and one belongs to the pending load. Without the second, a
    // target released in the meantime would be gone when its selector is called.
    EXPECT_EQ(receiver->retainCount(), 2u);
    ASSERT_TRUE(runMainQueueUntil([&] { return !receiver->received.empty(); }));
    EXPECT_EQ(receiver->received, std::vector<ZTTexture2D*>{cache_->textureForKey("a.png")});
    EXPECT_NE(receiver->received[0], nullptr);
    // The load gives its reference back once it has delivered, so the target is not leaked.
    EXPECT_EQ(receiver->retainCount(), 1u);

    // Cached now: delivered to the target at once.
    cache_->addImageAsync("a.png", receiver.get(), ZT_SELECTOR(TextureReceiver, textureLoaded));
    // The queue was not run in between, so the second entry can only have come from inside the
    // call.
    EXPECT_EQ(receiver->received.size(), 2u);
}

TEST_F(TextureCacheTest, LoadsOutliveAPurgeOfTheSharedCache) {
    files_.png("a.png", 2, 2);
    files_.png("b.png", 2, 2);
    ZTTextureCache* old = ZTTextureCache::sharedTextureCache();
    // Owning references, because the purged cache will not keep the textures alive after delivery.
    std::vector<Ref<ZTTexture2D>> delivered;
    for (const char* path : {"a.png", "b.png"}) {
        old->addImageAsync(path, [&](ZTTexture2D* texture) { delivered.emplace_back(texture); });
    }
    // Both loads are still undelivered here, since the main queue has not run. They keep the
    // purged cache alive until they are done, so the new cache cannot get the same address.
    ZTTextureCache::purgeSharedTextureCache();

    ZTTextureCache* fresh = ZTTextureCache::sharedTextureCache();
    EXPECT_NE(fresh, old);
    ASSERT_TRUE(runMainQueueUntil([&] { return delivered.size() == 2; }));
    ASSERT_TRUE(delivered[0] && delivered[1]);
    EXPECT_EQ(delivered[0]->pixelsWide(), 2u);
    // They went into the purged cache, which is gone now; the new one is empty.
    EXPECT_EQ(fresh->textureForKey("a.png"), nullptr);
    ZTPoolManager::current().drainAll();
    // The old cache and the pool have both let go, which leaves the reference in the vector.
    EXPECT_EQ(delivered[1]->retainCount(), 1u);
    // The test itself made this shared cache by asking for it, so it removes it again and later
    // tests do not inherit it.
    ZTTextureCache::purgeSharedTextureCache();
}

// ---- The director's purges ------------------------------------------------------------------------

class TextureCacheDirectorTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        files_.png("a.png", 2, 2);
        files_.png("b.png", 2, 2);
    }
    void TearDown() override {
        // The shared cache would outlive the test, and a texture left in it would be found under
        // the same key by the next one.
        ZTTextureCache::purgeSharedTextureCache();
        DirectorTest::TearDown();
    }
    ResourceFolder files_;
};

TEST_F(TextureCacheDirectorTest, MemoryWarningDropsUnusedTexturesWhileThereIsAView) {
    ZTTextureCache* cache = ZTTextureCache::sharedTextureCache();
    ASSERT_NE(cache->addImage("a.png"), nullptr);
    Ref<ZTTexture2D> shown = cache->addImage("b.png");
    // After the drain a.png is held by the cache alone and b.png by the test as well, so just the
    // first counts as unused.
    ZTPoolManager::current().drainAll();

    // Without a view the warning leaves the cache alone. The second warning meets the same cache,
    // so the view alone makes the difference.
    director_->setView(nullptr);
    director_->didReceiveMemoryWarning();
    EXPECT_NE(cache->textureForKey("a.png"), nullptr);

    director_->setView(view_);
    director_->didReceiveMemoryWarning();
    EXPECT_EQ(cache->textureForKey("a.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("b.png"), shown.get());
}

TEST_F(TextureCacheDirectorTest, EndPurgesTheSharedCache) {
    Ref<ZTTexture2D> kept = ZTTextureCache::sharedTextureCache()->addImage("a.png");
    ASSERT_TRUE(kept);
    ZTPoolManager::current().drainAll();
    // The cache holds one reference and the test the other; the count of 1 after end() shows that
    // the cache's was released.
    ASSERT_EQ(kept->retainCount(), 2u);

    director_->end();
    EXPECT_EQ(kept->retainCount(), 1u);
    // Asking for the shared cache again makes a new, empty one, which TearDown then purges.
    EXPECT_EQ(ZTTextureCache::sharedTextureCache()->textureForKey("a.png"), nullptr);
}

}  // namespace
