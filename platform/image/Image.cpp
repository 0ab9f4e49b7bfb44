/*
 * Wraps pixels in an Image and fills one from PNG or JPEG data. readImage loads a file and hands
 * its bytes to decodeImage, which looks at the leading bytes, runs the matching codec into a
 * temporary RGBA picture and moves those pixels into the result. The caller's image is assigned
 * only after the codec has succeeded.
 */
#include "platform/image/Image.h"

#include <algorithm>
#include <utility>

#include "platform/fs/FileBytes.h"
#include "platform/image/JpegCodec.h"
#include "platform/image/PngCodec.h"

namespace platform {

// The buffer is taken over without a check of its length; isValid tells whether it fits the sides.
Image Image::colour(int width, int height, ImageAlphaInfo alphaInfo, std::vector<std::uint8_t> rgba) {
    Image image;
    image.width_ = width;
    image.height_ = height;
    image.hasColorSpace_ = true;
    image.alphaInfo_ = alphaInfo;
    image.pixels_ = std::move(rgba);
    return image;
}

Image Image::mask(int width, int height, std::vector<std::uint8_t> coverage) {
    Image image;
    image.width_ = width;
    image.height_ = height;
    image.hasColorSpace_ = false;
    image.alphaInfo_ = ImageAlphaInfo::Only;
    image.pixels_ = std::move(coverage);
    return image;
}

bool Image::isValid() const {
    // The sides are tested first because a negative one would turn into a huge size_t. A 2 x 3
    // picture needs 24 bytes in colour and 6 as a mask.
    return width_ > 0 && height_ > 0 &&
           pixels_.size() == std::size_t(width_) * std::size_t(height_) * std::size_t(bytesPerPixel());
}

ImageFileKind imageFileKind(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t kPNG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data) return ImageFileKind::Unknown;
    // The length is tested before the bytes are compared, so short data is never read past its
    // end.
    if (size >= 8 && std::equal(kPNG, kPNG + 8, data)) return ImageFileKind::PNG;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFileKind::JPEG;
    return ImageFileKind::Unknown;
}

bool decodeImage(const std::uint8_t* data, std::size_t size, Image& out, std::string* error) {
    RGBAImage rgba;
    ImageAlphaInfo alphaInfo = ImageAlphaInfo::None;
    switch (imageFileKind(data, size)) {
        case ImageFileKind::PNG: {
            bool hasAlpha = false;
            if (!decodePNG(data, size, rgba, &hasAlpha, error)) return false;
            // Last is reported when the file can carry transparency, even if every pixel turns out
            // opaque.
            alphaInfo = hasAlpha ? ImageAlphaInfo::Last : ImageAlphaInfo::None;
            break;
        }
        case ImageFileKind::JPEG:
            if (!decodeJPEG(data, size, rgba, error)) return false;
            alphaInfo = ImageAlphaInfo::NoneSkipLast;
            break;
        case ImageFileKind::Unknown:
            if (error) *error = "not a PNG or JPEG picture";
            return false;
    }
    // Moving the pixels out leaves rgba's width and height intact, so the order in which the
    // arguments are evaluated does not matter.
    out = Image::colour(rgba.width, rgba.height, alphaInfo, std::move(rgba.pixels));
    return true;
}

bool readImage(const std::filesystem::path& path, Image& out, std::string* error) {
    // A file bigger than the largest picture we accept could be is not one of ours.
    std::vector<std::uint8_t> bytes;
    // The limit comes to 2^26 x 8 = 2^29 bytes, or 512 MiB.
    if (!readFileBytes(path, kMaxImagePixels * 8, bytes)) {
        if (error) *error = "cannot read the picture file";
        return false;
    }
    return decodeImage(bytes.data(), bytes.size(), out, error);
}

}  // namespace platform
