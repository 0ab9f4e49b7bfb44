/*
 * Loads a TGA image in one pass: tgaReadFile fetches the bytes, and tgaReadBuffer parses the
 * header, checks it, sizes the pixel memory, fills it and turns the rows over if needed. The
 * helpers share one sImageTGA record and depend on that order, since the run-length reader writes
 * into imageData without sizing it. The outcome travels in the record's status, so the caller gets
 * a record even on failure.
 */
#include "engine/extras/tilemap/ZTTGAlib.h"

#include <algorithm>
#include <new>

#include "engine/render/support/ZTZipUtils.h"
#include "platform/image/Image.h"

namespace {

// Low byte first: 0x2C, 0x01 gives 0x012C, which is 300.
std::uint16_t le16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// Blue-green-red in the file becomes red-green-blue.
void swapRedBlue(std::uint8_t* pixel) { std::swap(pixel[0], pixel[2]); }

}  // namespace

bool tgaReadHeader(const std::uint8_t* data, std::size_t length, sImageTGA& info) {
    if (length < kTGAHeaderLength) return false;
    const std::uint8_t idLength = data[0];
    const std::uint8_t colourMapType = data[1];
    info.type = data[2];
    const std::uint16_t colourMapLength = le16(data + 5);
    const std::uint8_t colourMapEntryBits = data[7];
    // Sizes are kept signed, so a stored value above 32767 turns negative and tgaReadBuffer
    // rejects it.
    info.width = std::int16_t(le16(data + 12));
    info.height = std::int16_t(le16(data + 14));
    info.pixelDepth = data[16];
    info.flipped = (data[17] & 0x20) ? 1 : 0;
    // Entry sizes are rounded up to whole bytes: 15-bit entries take 2 bytes, so 256 of them add
    // 512 to the ID length.
    info.skip = idLength + (colourMapType == 1 ? std::size_t(colourMapLength) * ((colourMapEntryBits + 7u) / 8u) : 0);
    return true;
}

// Expects imageData to hold width × height pixels already and a depth of at most 32 bits, the room
// in the local pixel.
bool tgaReadRunLengthPixels(const std::uint8_t* data, std::size_t length, sImageTGA& info) {
    const std::size_t bytes = info.pixelDepth / 8;
    const std::size_t total = std::size_t(info.width) * std::size_t(info.height);
    if (bytes == 0 || total == 0) return true;
    std::size_t at = 0;
    std::size_t written = 0;
    std::uint8_t* out = info.imageData.data();
    while (written < total) {
        if (at >= length) return false;
        const std::uint8_t header = data[at++];
        // The top bit tells a repeated pixel from raw ones, and the low seven bits hold the count
        // less one: 0x83 repeats one pixel 4 times, 0x03 is followed by 4 raw pixels.
        const std::size_t count = (header & 0x80) ? std::size_t(header - 128) + 1 : std::size_t(header) + 1;
        // Checked before anything is written, which keeps both branches inside imageData. A packet
        // may run on from one row into the next.
        if (count > total - written) return false;
        if (header & 0x80) {
            if (length - at < bytes) return false;
            std::uint8_t pixel[4];
            std::copy_n(data + at, bytes, pixel);
            at += bytes;
            if (bytes >= 3) swapRedBlue(pixel);
            for (std::size_t i = 0; i < count; ++i, ++written) std::copy_n(pixel, bytes, out + written * bytes);
        } else {
            if ((length - at) / bytes < count) return false;
            for (std::size_t i = 0; i < count; ++i, ++written) {
                std::uint8_t* pixel = out + written * bytes;
                std::copy_n(data + at, bytes, pixel);
                at += bytes;
                if (bytes >= 3) swapRedBlue(pixel);
            }
        }
    }
    return true;
}

void tgaFlipRows(sImageTGA& info) {
    const std::size_t row = std::size_t(info.width) * (info.pixelDepth / 8);
    std::vector<std::uint8_t> buffer;
    // On failure flipped stays 1, which is how tgaReadBuffer learns that the rows were not turned.
    try {
        buffer.resize(row);
    } catch (const std::bad_alloc&) {
        return;
    }
    std::uint8_t* data = info.imageData.data();
    // Swaps rows from the outside in. With 5 rows, 0 and 4 then 1 and 3 change places, and row 2
    // stays.
    for (std::size_t y = 0; y < std::size_t(info.height) / 2; ++y) {
        std::uint8_t* a = data + y * row;
        std::uint8_t* b = data + (std::size_t(info.height) - 1 - y) * row;
        std::copy_n(a, row, buffer.data());
        std::copy_n(b, row, a);
        std::copy_n(buffer.data(), row, b);
    }
    info.flipped = 0;
}

std::unique_ptr<sImageTGA> tgaReadBuffer(const std::uint8_t* data, std::size_t length) {
    auto info = std::make_unique<sImageTGA>();
    // Moves the record out, so info is empty afterwards and each use returns at once.
    auto fail = [&info](int status) {
        info->status = status;
        info->imageData = {};
        return std::move(info);
    };
    if (!tgaReadHeader(data, length, *info)) return fail(kTGAReadError);
    if (info->type == 1) return fail(kTGAIndexed);
    if (info->type != 2 && info->type != 3 && info->type != 10) return fail(kTGAUnsupported);
    if (info->pixelDepth != 8 && info->pixelDepth != 16 && info->pixelDepth != 24 && info->pixelDepth != 32) {
        return fail(kTGAUnsupported);
    }
    // Must precede the product below, where a negative size would convert to a huge unsigned one.
    if (info->width <= 0 || info->height <= 0) return fail(kTGAReadError);
    const std::size_t pixels = std::size_t(info->width) * std::size_t(info->height);
    if (pixels > platform::kMaxImagePixels) return fail(kTGAOutOfMemory);
    const std::size_t bytes = info->pixelDepth / 8;
    try {
        info->imageData.assign(pixels * bytes, 0);
    } catch (const std::bad_alloc&) {
        return fail(kTGAOutOfMemory);
    }
    // tgaReadHeader has made sure that length covers the header, so the subtraction cannot wrap.
    if (info->skip > length - kTGAHeaderLength) return fail(kTGAReadError);
    const std::uint8_t* pixelData = data + kTGAHeaderLength + info->skip;
    const std::size_t pixelLength = length - kTGAHeaderLength - info->skip;
    if (info->type == 10) {
        if (!tgaReadRunLengthPixels(pixelData, pixelLength, *info)) return fail(kTGAReadError);
    } else {
        // Bytes after the pixels are allowed and ignored.
        if (pixelLength < info->imageData.size()) return fail(kTGAReadError);
        std::copy_n(pixelData, info->imageData.size(), info->imageData.data());
        if (bytes >= 3) {
            for (std::size_t i = 0; i < info->imageData.size(); i += bytes) swapRedBlue(&info->imageData[i]);
        }
    }
    info->status = kTGAOk;
    if (info->flipped) {
        tgaFlipRows(*info);
        if (info->flipped) return fail(kTGAOutOfMemory);
    }
    return info;
}

std::unique_ptr<sImageTGA> tgaReadFile(const std::string& path) {
    std::vector<unsigned char> bytes;
    // A file that opens but is too short is left to tgaReadBuffer, which reports kTGAReadError
    // instead.
    if (readWholeFile(path, bytes) < 0) {
        auto info = std::make_unique<sImageTGA>();
        info->status = kTGAOpenError;
        return info;
    }
    return tgaReadBuffer(bytes.data(), bytes.size());
}
