/*
 * Converts between RGBA pictures and PNG data in memory through libpng, with thin wrappers for
 * files. The outer functions check their input, create the libpng structs, call runEncode or
 * runDecode, destroy the structs whatever the outcome, and only then hand over the result. libpng
 * reaches the bytes through callbacks that find the state object by the io pointer. A failure
 * anywhere inside libpng or a callback leaves its text in that state and jumps back to the run
 * step, which returns false.
 */
#include "platform/image/PngCodec.h"


#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/fs/FileBytes.h"

namespace platform {

namespace {

// libpng reports errors by calling our error function, which must not return:
// it longjmps back to the setjmp of the encode/decode step. Everything that
// step changes lives in a state object owned by the caller, so nothing with a
// destructor is skipped by the jump and no local is read after it.
struct PngCodecState {
    // Stays empty when libpng reported nothing, and the callers then use a general text instead.
    char message[160] = "";
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    if (auto* state = static_cast<PngCodecState*>(png_get_error_ptr(png)))
        std::snprintf(state->message, sizeof state->message, "%s", message ? message : "libpng error");
    // Lands in the setjmp of runEncode or runDecode, which must therefore have run before any call
    // that can fail this way.
    png_longjmp(png, 1);
}

// Warnings are dropped and the work goes on; only errors stop it.
void onPngWarning(png_structp, png_const_charp) {}

void setError(std::string* error, const char* text) {
    if (error) *error = text;
}

// ---- encoding ----

struct PngEncodeState : PngCodecState {
    const RGBAImage* image = nullptr;
    bool withAlpha = true;
    std::vector<std::uint8_t> bytes;
};

void writeBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngEncodeState*>(png_get_io_ptr(png));
    // The exception must not travel through libpng's C frames, and png_error jumps away, so the
    // handler only sets a flag and the jump happens after it has ended.
    bool full = false;
    try {
        state->bytes.insert(state->bytes.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    if (full) png_error(png, "out of memory");
}

void flushBytes(png_structp) {}

bool runEncode(png_structp png, png_infop info, PngEncodeState& state) {
    // Returns 0 when first called. An error in any later libpng call comes back here with a
    // non-zero value, and the function ends.
    if (setjmp(png_jmpbuf(png))) return false;
    const RGBAImage& image = *state.image;
    png_set_write_fn(png, &state, writeBytes, flushBytes);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 state.withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    if (!state.withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // rows stay RGBA; A is dropped
    for (int y = 0; y < image.height; ++y) png_write_row(png, image.at(0, y));
    png_write_end(png, nullptr);
    return true;
}

// ---- decoding ----

struct PngDecodeState : PngCodecState {
    // Borrowed from the caller, who keeps it alive for the whole decode. position never exceeds
    // size, which readBytes relies on.
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    RGBAImage image;
    // One pointer per row into image's pixels, so image must not be replaced or resized once they
    // are set.
    std::vector<png_bytep> rows;
    bool hasAlpha = false;
};

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* state = static_cast<PngDecodeState*>(png_get_io_ptr(png));
    // Subtracting cannot wrap because position is at most size, whereas position + length might
    // overflow. With size 100 and position 90, a request for 20 exceeds the 10 left and is
    // refused.
    if (length > state->size - state->position) png_error(png, "truncated PNG data");
    std::memcpy(out, state->data + state->position, length);
    state->position += length;
}

bool runDecode(png_structp png, png_infop info, PngDecodeState& state) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &state, readBytes);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colorType, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0) png_error(png, "empty PNG");
    // Widened before multiplying: 65536 x 65536 would wrap to 0 in 32 bits and pass the check.
    if (std::uint64_t(width) * height > kMaxPNGPixels) png_error(png, "PNG too large");

    // Everything to 8-bit RGBA.
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Taken from the file's own colour type and chunks, before the filler below gives opaque
    // pictures an alpha byte too.
    state.hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || transparency;
    // These steps bring each layout to four 8-bit channels. A 1-bit grey file without transparency
    // is expanded to 8 bits, tripled to RGB and filled with 0xFF; a palette file with a
    // transparency chunk becomes RGB and gets its alpha from that chunk.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (transparency) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run all passes of an interlaced file, so the rows end up complete.
    png_set_interlace_handling(png);
    // Applies the transformations to info; without it the row size below would still describe the
    // file's layout.
    png_read_update_info(png, info);
    // The rows lie width x 4 bytes apart in image, so a longer row would overwrite the next one,
    // and the last would run past the buffer.
    if (png_get_rowbytes(png, info) != std::size_t(width) * 4) png_error(png, "unexpected PNG row layout");

    bool full = false;
    try {
        state.image = RGBAImage(int(width), int(height));
        state.rows.resize(height);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    if (full) png_error(png, "out of memory");
    // libpng writes straight into the final picture, so no copy is needed afterwards.
    for (png_uint_32 y = 0; y < height; ++y) state.rows[y] = state.image.at(0, int(y));

    png_read_image(png, state.rows.data());
    png_read_end(png, nullptr);  // the file must reach its end chunk intact
    return true;
}

}  // namespace

namespace {

bool encode(const RGBAImage& image, bool withAlpha, std::vector<std::uint8_t>& out, std::string* error) {
    if (!image.isValid()) {
        setError(error, "invalid image");
        return false;
    }
    PngEncodeState state;
    state.image = &image;
    state.withAlpha = withAlpha;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!png) {
        setError(error, "png_create_write_struct failed");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // When info could not be created the run step is skipped, message stays empty and the general
    // text is reported.
    const bool ok = info && runEncode(png, info, state);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) {
        setError(error, state.message[0] ? state.message : "PNG encoding failed");
        return false;
    }
    // Reached only on success; the caller's old bytes move into state and go away with it.
    out.swap(state.bytes);
    return true;
}

}  // namespace

bool encodePNG(const RGBAImage& image, std::vector<std::uint8_t>& out, std::string* error) {
    return encode(image, true, out, error);
}

bool encodeOpaquePNG(const RGBAImage& image, std::vector<std::uint8_t>& out, std::string* error) {
    return encode(image, false, out, error);
}

bool writePNG(const std::filesystem::path& path, const RGBAImage& image, std::string* error) {
    std::vector<std::uint8_t> bytes;
    // Encoding finishes in memory first, so a picture that cannot be encoded never touches the
    // file.
    if (!encodePNG(image, bytes, error)) return false;
    std::string why;
    if (!writeFileBytes(path, bytes, &why)) {
        setError(error, ("cannot write the PNG file: " + why).c_str());
        return false;
    }
    return true;
}

bool decodePNG(const std::uint8_t* data, std::size_t size, RGBAImage& out, std::string* error) {
    // The nullptr is the hasAlpha argument, which selects the longer overload and says the answer
    // is not wanted.
    return decodePNG(data, size, out, nullptr, error);
}

bool decodePNG(const std::uint8_t* data, std::size_t size, RGBAImage& out, bool* hasAlpha, std::string* error) {
    // png_sig_cmp reads eight bytes, so the length has to be tested first. position still starts
    // at 0 because libpng reads the signature again itself.
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        setError(error, "not a PNG");
        return false;
    }
    PngDecodeState state;
    state.data = data;
    state.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (!png) {
        setError(error, "png_create_read_struct failed");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    const bool ok = info && runDecode(png, info, state);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        setError(error, state.message[0] ? state.message : "PNG decoding failed");
        return false;
    }
    // The picture and the alpha flag are written together, after the whole file has decoded, so a
    // failure changes neither.
    out = std::move(state.image);
    if (hasAlpha) *hasAlpha = state.hasAlpha;
    return true;
}

bool readPNG(const std::filesystem::path& path, RGBAImage& out, std::string* error) {
    // A file bigger than the largest picture we accept can hold is not one of ours.
    std::vector<std::uint8_t> bytes;
    if (!readFileBytes(path, kMaxPNGPixels * 8, bytes)) {
        setError(error, "cannot read the PNG file");
        return false;
    }
    // An empty buffer needs no check here, as decodePNG refuses anything shorter than the
    // signature.
    return decodePNG(bytes.data(), bytes.size(), out, error);
}

}  // namespace platform
