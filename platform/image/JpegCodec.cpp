#include "platform/image/JpegCodec.h"


// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/fs/FileBytes.h"

namespace platform {

namespace {

// Progressive files may hold any number of scans, each a full pass over the
// coefficients; a few hundred bytes can ask for millions. Real files have ten
// or so.
constexpr int kMaxScans = 500;

// libjpeg reports errors by calling error_exit, which must not return: it
// longjmps back to the setjmp of the encode/decode step. As in the PNG codec,
// everything that step changes lives in a state object owned by the caller, so
// nothing with a destructor is skipped by the jump.
struct CodecState {
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = "";
};

CodecState* stateOf(j_common_ptr cinfo) { return reinterpret_cast<CodecState*>(cinfo->err); }

[[noreturn]] void onJpegError(j_common_ptr cinfo) {
    CodecState* state = stateOf(cinfo);
    cinfo->err->format_message(cinfo, state->message);
    std::longjmp(state->jump, 1);
}

// Warnings are ignored except those that mean the data ended early: a
// truncated file is refused rather than padded with grey.
void onJpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) onJpegError(cinfo);
}

void onJpegProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > kMaxScans) {
        std::snprintf(stateOf(cinfo)->message, sizeof stateOf(cinfo)->message, "too many JPEG scans");
        std::longjmp(stateOf(cinfo)->jump, 1);
    }
}

void setCodecError(std::string* error, const char* text) {
    if (error) *error = text;
}

void installErrors(CodecState& state) {
    jpeg_std_error(&state.errors);
    state.errors.error_exit = onJpegError;
    state.errors.emit_message = onJpegMessage;
}

// ---- encoding ----

struct EncodeState : CodecState {
    jpeg_compress_struct cinfo{};
    jpeg_destination_mgr destination{};
    const RGBAImage* image = nullptr;
    int quality = 90;
    std::vector<std::uint8_t> bytes;
};

EncodeState* encodeStateOf(j_compress_ptr cinfo) { return static_cast<EncodeState*>(stateOf(j_common_ptr(cinfo))); }

// The output grows in a vector of ours, so an error part-way leaks nothing.
bool growOutput(EncodeState& state, std::size_t used) {
    try {
        state.bytes.resize(state.bytes.empty() ? 64 * 1024 : state.bytes.size() * 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    state.destination.next_output_byte = state.bytes.data() + used;
    state.destination.free_in_buffer = state.bytes.size() - used;
    return true;
}

void initDestination(j_compress_ptr cinfo) {
    EncodeState* state = encodeStateOf(cinfo);
    state->bytes.clear();
    if (!growOutput(*state, 0)) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
}

boolean emptyDestination(j_compress_ptr cinfo) {
    EncodeState* state = encodeStateOf(cinfo);
    // libjpeg asks only when the whole buffer is used.
    if (!growOutput(*state, state->bytes.size())) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    EncodeState* state = encodeStateOf(cinfo);
    state->bytes.resize(state->bytes.size() - state->destination.free_in_buffer);
}

bool runEncode(EncodeState& state) {
    if (setjmp(state.jump)) return false;
    jpeg_create_compress(&state.cinfo);
    state.destination.init_destination = initDestination;
    state.destination.empty_output_buffer = emptyDestination;
    state.destination.term_destination = termDestination;
    state.cinfo.dest = &state.destination;
    const RGBAImage& image = *state.image;
    state.cinfo.image_width = JDIMENSION(image.width);
    state.cinfo.image_height = JDIMENSION(image.height);
    state.cinfo.input_components = 4;
    state.cinfo.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&state.cinfo);
    jpeg_set_quality(&state.cinfo, state.quality, TRUE);
    jpeg_start_compress(&state.cinfo, TRUE);
    while (state.cinfo.next_scanline < state.cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.at(0, int(state.cinfo.next_scanline)));
        jpeg_write_scanlines(&state.cinfo, &row, 1);
    }
    jpeg_finish_compress(&state.cinfo);
    return true;
}

// ---- decoding ----

struct DecodeState : CodecState {
    jpeg_decompress_struct cinfo{};
    jpeg_progress_mgr progress{};
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    RGBAImage image;
    std::vector<std::uint8_t> cmykRow;
    bool outOfMemory = false;
};

// One CMYK (or YCCK, converted to CMYK by libjpeg) pixel to RGB. Files written
// by the common desktop tools store CMYK inverted and say so with an Adobe marker.
void cmykToRGBA(const std::uint8_t* cmyk, std::uint8_t* rgba, std::size_t pixels, bool inverted) {
    for (std::size_t i = 0; i < pixels; ++i, cmyk += 4, rgba += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        rgba[0] = std::uint8_t((c * k + 127) / 255);
        rgba[1] = std::uint8_t((m * k + 127) / 255);
        rgba[2] = std::uint8_t((y * k + 127) / 255);
        rgba[3] = 0xFF;
    }
}

bool runDecode(DecodeState& state) {
    if (setjmp(state.jump)) return false;
    j_decompress_ptr cinfo = &state.cinfo;
    jpeg_create_decompress(cinfo);
    state.progress.progress_monitor = onJpegProgress;
    cinfo->progress = &state.progress;
    jpeg_mem_src(cinfo, state.data, static_cast<unsigned long>(state.size));
    jpeg_read_header(cinfo, TRUE);

    const std::uint64_t width = cinfo->image_width, height = cinfo->image_height;
    if (width == 0 || height == 0) ERREXIT(cinfo, JERR_EMPTY_IMAGE);
    if (width * height > kMaxJPEGPixels) {
        std::snprintf(state.message, sizeof state.message, "JPEG too large");
        std::longjmp(state.jump, 1);
    }

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    if (cinfo->output_width != width || cinfo->output_height != height || cinfo->output_components != 4)
        ERREXIT(cinfo, JERR_BAD_LENGTH);

    try {
        state.image = RGBAImage(int(width), int(height));
        if (cmyk) state.cmykRow.resize(std::size_t(width) * 4);
    } catch (const std::bad_alloc&) {
        state.outOfMemory = true;
    }
    if (state.outOfMemory) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);

    while (cinfo->output_scanline < cinfo->output_height) {
        const int y = int(cinfo->output_scanline);
        JSAMPROW row = cmyk ? state.cmykRow.data() : state.image.at(0, y);
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) ERREXIT(cinfo, JERR_INPUT_EOF);
        if (cmyk) cmykToRGBA(state.cmykRow.data(), state.image.at(0, y), std::size_t(width), cinfo->saw_Adobe_marker);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

bool encodeJPEG(const RGBAImage& image, int quality, std::vector<std::uint8_t>& out, std::string* error) {
    if (!image.isValid()) {
        setCodecError(error, "invalid image");
        return false;
    }
    EncodeState state;
    state.image = &image;
    state.quality = quality < 1 ? 1 : (quality > 100 ? 100 : quality);
    installErrors(state);
    state.cinfo.err = &state.errors;
    const bool ok = runEncode(state);
    jpeg_destroy_compress(&state.cinfo);
    if (!ok) {
        setCodecError(error, state.message[0] ? state.message : "JPEG encoding failed");
        return false;
    }
    out.swap(state.bytes);
    return true;
}

bool writeJPEG(const std::filesystem::path& path, const RGBAImage& image, int quality, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!encodeJPEG(image, quality, bytes, error)) return false;
    std::string why;
    if (!writeFileBytes(path, bytes, &why)) {
        setCodecError(error, ("cannot write the JPEG file: " + why).c_str());
        return false;
    }
    return true;
}

bool decodeJPEG(const std::uint8_t* data, std::size_t size, RGBAImage& out, std::string* error) {
    // The start-of-image marker, then the first marker of a segment.
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF) {
        setCodecError(error, "not a JPEG");
        return false;
    }
    if (size > static_cast<std::size_t>(static_cast<unsigned long>(-1))) {
        setCodecError(error, "JPEG data too long");
        return false;
    }
    DecodeState state;
    state.data = data;
    state.size = size;
    installErrors(state);
    state.cinfo.err = &state.errors;
    const bool ok = runDecode(state);
    jpeg_destroy_decompress(&state.cinfo);
    if (!ok) {
        setCodecError(error, state.message[0] ? state.message : "JPEG decoding failed");
        return false;
    }
    out = std::move(state.image);
    return true;
}

bool readJPEG(const std::filesystem::path& path, RGBAImage& out, std::string* error) {
    std::vector<std::uint8_t> bytes;
    // A file bigger than the largest picture we accept could be is not one of ours.
    if (!readFileBytes(path, kMaxJPEGPixels * 8, bytes)) {
        setCodecError(error, "cannot read the JPEG file");
        return false;
    }
    return decodeJPEG(bytes.data(), bytes.size(), out, error);
}

}  // namespace platform
