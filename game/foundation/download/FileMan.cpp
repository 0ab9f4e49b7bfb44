/*
 * Shows one picture as a child sprite of a layer, and makes the half-size copies of downloaded
 * art. A new node asks the art cache for a file and shows what it answers, picture or placeholder;
 * downloadCallBack later asks again and replaces the sprite. Making a copy runs from decoding
 * through scaleImage and drawNode to writeImageToFile, and the scaling is drawn by the engine, so
 * it needs a working renderer.
 */
#include "game/foundation/download/FileMan.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/render/nodes/ZTRenderTexture.h"
#include "engine/render/sprites/ZTSprite.h"
#include "engine/render/textures/ZTTexture2D.h"
#include "game/foundation/download/ArtCache.h"
#include "platform/fs/FileBytes.h"
#include "platform/image/Image.h"
#include "platform/image/PngCodec.h"
#include "platform/log/Log.h"

using platform::log::gameLog;

namespace {

ArtCache* gArtCache = nullptr;  // a test's cache; null: the shared one

// Art files are small pictures; anything far larger is not one of them.
constexpr std::uint64_t kMaxArtBytes = 32u * 1024 * 1024;

// Draws the node, anchor point and position at zero, into a render texture and
// answers the bottom-left `width` x `height` pixels of it. A render texture's
// sides are whole points, so at content scale 2 it may hold one pixel more
// than asked: that row and column are cut off.
std::unique_ptr<platform::Image> drawNode(ZTNode* node, int width, int height) {
    const float scale = ztContentScaleFactor();
    // Rounding up keeps the whole picture: 75 pixels at scale 2 are 37.5 points, so 38 points are
    // asked for, which hold 76 pixels.
    const int pointsWide = static_cast<int>(std::ceil(static_cast<float>(width) / scale));
    const int pointsHigh = static_cast<int>(std::ceil(static_cast<float>(height) / scale));
    ZTRenderTexture* target = ZTRenderTexture::renderTextureWithWidth(pointsWide, pointsHigh);
    if (!target) return nullptr;

    // Saved and put back after the visit, since the node may be the caller's own, as in
    // imageFromSprite.
    const CGPoint anchor = node->anchorPoint();
    const CGPoint position = node->position();
    node->setAnchorPoint(CGPointZero);
    node->setPosition(CGPointZero);
    target->beginWithClear(0, 0, 0, 0);
    node->visit();
    target->end();
    node->setAnchorPoint(anchor);
    node->setPosition(position);

    std::unique_ptr<platform::Image> drawn = target->newCGImage();
    // A smaller drawing is refused here because the row copy below would read past its end.
    if (!drawn || drawn->width() < width || drawn->height() < height) return nullptr;
    // Rows are top-down: the picture is in the last `height` rows.
    std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
    const std::size_t rowBytes = std::size_t(width) * 4;
    const std::size_t drawnRowBytes = std::size_t(drawn->width()) * 4;
    // With 76 rows drawn and 75 asked for, this is 1, so the top row is skipped; the extra column
    // at the right goes because only rowBytes of each row are copied.
    const int firstRow = drawn->height() - height;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = drawn->pixels().data() + std::size_t(firstRow + y) * drawnRowBytes;
        std::copy(from, from + rowBytes, pixels.begin() + std::ptrdiff_t(std::size_t(y) * rowBytes));
    }
    auto out = std::make_unique<platform::Image>(
        platform::Image::colour(width, height, platform::ImageAlphaInfo::PremultipliedLast, std::move(pixels)));
    return out->isValid() ? std::move(out) : nullptr;
}

}  // namespace

FileMan* FileMan::loadWithPath(const std::string& path, const std::string& md5, int type) {
    return ztCreate<FileMan>(ZT_INIT(initLoadWithPath, path, md5, type));
}

bool FileMan::initLoadWithPath(const std::string& path, const std::string& md5, int type) {
    if (!ZTLayer::init()) return false;
    // Kept for later: getFileByCheckMD5 passes it on to choose the placeholder when the download
    // call-back comes.
    type_ = type;
    md5_ = md5;
    ArtCache& cache = artCache();
    // Done before load(), which may start the download whose half copy this writer makes. A writer
    // that is already set stays.
    if (!cache.hasHalfImageWriter()) cache.setHalfImageWriter(&FileMan::writeHalfImage);
    // The cache answers the half image or, while this node waits in the
    // download lists (which keep it alive), the placeholder.
    show(cache.load(this, path, md5, type));
    return true;
}

// Only the pointer is kept, so the cache must live for as long as it is set here; null goes back
// to the shared one.
void FileMan::setArtCache(ArtCache* cache) { gArtCache = cache; }

ArtCache& FileMan::artCache() { return gArtCache ? *gArtCache : *ArtCache::sharedArtCache(); }

std::string FileMan::getFileByCheckMD5(const std::string& path, const std::string& md5) {
    return artCache().getFileByCheckMD5(path, md5, type_);
}

std::string FileMan::getLoadingName() const { return ArtCache::getLoadingName(type_); }

void FileMan::downloadCallBack(DownloadEntry* entry) {
    if (!entry) return;
    // The path and MD5 come from the entry, not from the node. If the file fails its checks, the
    // answer is the placeholder, and that is shown again.
    show(getFileByCheckMD5(entry->str, entry->md5));
}

void FileMan::show(const std::string& file) {
    if (sprite_) {
        removeChild(sprite_, true);
        // Stays null when the new file cannot be loaded, which is why setColor tests it.
        sprite_ = nullptr;
    }
    ZTSprite* sprite = ZTSprite::spriteWithFile(file);
    if (!sprite) {
        gameLog.warn("art: cannot show {}", std::filesystem::path(file).filename().string());
        return;
    }
    sprite->setPosition(CGPointZero);
    // The new sprite takes the opacity and colour kept in the node, so a change from placeholder
    // to picture does not lose them.
    sprite->setOpacity(opacity_);
    sprite->setColor(color_);
    addChild(sprite);
    sprite_ = sprite;
}

void FileMan::setOpacity(std::uint8_t opacity) {
    opacity_ = opacity;
    ZTLayer::setOpacity(opacity);
}

void FileMan::setColor(ztColor3B color) {
    color_ = color;
    if (sprite_) sprite_->setColor(color);
}

// ---- The half-size copy

std::unique_ptr<platform::Image> FileMan::scaleImage(const platform::Image& image, float factor) {
    // Written as a negated comparison so that a NaN factor is refused along with zero and negative
    // ones.
    if (!image.isValid() || !(factor > 0)) return nullptr;
    ZTTexture2D* texture = ztCreate<ZTTexture2D>(ZT_INIT(initWithCGImage, &image, kZTResolutionUnknown));
    if (!texture) return nullptr;
    Ref<ZTSprite> sprite = ztMake<ZTSprite>(ZT_INIT(initWithTexture, texture));
    // Sides are cut down to whole pixels but never below 1: 75 x 101 at 0.5 gives 37 x 50, and a
    // side of 1 stays 1.
    const int width = std::max(1, static_cast<int>(static_cast<float>(image.width()) * factor));
    const int height = std::max(1, static_cast<int>(static_cast<float>(image.height()) * factor));
    // The scale comes from the whole-pixel sizes, not from factor: 37 / 75 is about 0.493, which
    // makes the picture fit the 37 columns exactly.
    sprite->setScaleX(static_cast<float>(width) / static_cast<float>(image.width()));
    sprite->setScaleY(static_cast<float>(height) / static_cast<float>(image.height()));
    return drawNode(sprite.get(), width, height);
}

std::unique_ptr<platform::Image> FileMan::imageFromSprite(ZTNode* node) {
    if (!node) return nullptr;
    const float scale = ztContentScaleFactor();
    const CGSize size = node->contentSize();
    // The content size is in points, so 10.5 points at scale 2 become 21 pixels. Rounding to
    // nearest keeps a float result just under 21 from losing a column.
    const int width = static_cast<int>(std::lround(size.width * scale));
    const int height = static_cast<int>(std::lround(size.height * scale));
    if (width <= 0 || height <= 0) return nullptr;
    return drawNode(node, width, height);
}

bool FileMan::writeImageToFile(const platform::Image& image, const std::filesystem::path& path) {
    if (!image.isValid() || !image.hasColorSpace()) return false;
    const platform::ImageAlphaInfo alpha = image.alphaInfo();
    const bool premultiplied = alpha == platform::ImageAlphaInfo::PremultipliedLast;
    // Only layouts with the alpha or unused byte last are accepted, because the loop below reads
    // the colours from the first three bytes of each four.
    if (!premultiplied && alpha != platform::ImageAlphaInfo::Last && alpha != platform::ImageAlphaInfo::None &&
        alpha != platform::ImageAlphaInfo::NoneSkipLast) {
        return false;
    }
    platform::RGBAImage rgba(image.width(), image.height());
    const std::vector<std::uint8_t>& in = image.pixels();
    for (std::size_t i = 0; i + 3 < in.size(); i += 4) {
        const unsigned a = alpha == platform::ImageAlphaInfo::None || alpha == platform::ImageAlphaInfo::NoneSkipLast
                               ? 255u
                               : in[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            unsigned v = in[i + c];
            // Turns premultiplied colour back into the straight colour PNG stores, rounding to
            // nearest: value 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Alpha 0 is handled
            // apart to avoid dividing by zero, and the cap covers a colour larger than its alpha.
            if (premultiplied) v = a == 0 ? 0u : std::min(255u, (v * 255u + a / 2) / a);
            rgba.pixels[i + c] = static_cast<std::uint8_t>(v);
        }
        rgba.pixels[i + 3] = static_cast<std::uint8_t>(a);
    }
    std::vector<std::uint8_t> bytes;
    if (!platform::encodePNG(rgba, bytes)) return false;

    // Through a temporary file: a reader never sees a partial picture.
    std::error_code ec;
    // The result is not tested here: if the folder could not be made, writing the temporary file
    // fails and answers false.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::filesystem::path temporary = path;
    // The temporary file lies beside the target, so the rename stays within one folder.
    temporary += ".new";
    if (!platform::writeFileBytes(temporary, bytes)) return false;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

// Runs its steps in order and stops at the first that fails, giving the reason in *error when the
// caller passed one; on success *error is left alone. The half file is touched only by the last
// step, so a picture that does not decode leaves an existing copy as it was.
bool FileMan::writeHalfImage(const std::filesystem::path& full, const std::filesystem::path& half,
                             std::string* error) {
    auto fail = [error](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    std::vector<std::uint8_t> bytes;
    // This cap of 32 MB lies above the default 8 MB maxArtBytes, so a download within that limit
    // is not refused here for its size.
    if (!platform::readFileBytes(full, kMaxArtBytes, bytes)) return fail("cannot read it");
    platform::Image image;
    std::string why;
    if (!platform::decodeImage(bytes.data(), bytes.size(), image, &why)) return fail("it does not decode: " + why);
    std::unique_ptr<platform::Image> small = scaleImage(image, 0.5f);
    if (!small) return fail("cannot draw the half image");
    if (!writeImageToFile(*small, half)) return fail("cannot write the half image");
    return true;
}
