#pragma once
// Reading PVR texture files (the version 2 and version 3 headers), plain or
// inside a ZTZ container or a gzip file: the pixel format and the mipmap levels,
// ready for upload. Nothing here touches GL, so a file may be read on a loading
// thread and uploaded on the main thread.
//
// Every level is checked to lie wholly inside the file before it is recorded:
// a header whose data, metadata or levels run past the end of the file, a level
// cut short, more than kZTPVRMipmapMax levels, or a format outside the table
// makes the parse fail. A failed parse leaves an empty result.
//
// Level sizes: PVRTC levels count at least 2 x 2 blocks of 8 bytes (blocks of
// 4 x 4 pixels at 4 bits, 8 x 4 pixels at 2 bits); uncompressed levels are
// exactly width x height x bytes per pixel, down to 1 x 1.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/textures/ZTPixelFormat.h"

// Most levels one file may hold: a 32768-pixel side halved down to 1.
inline constexpr unsigned int kZTPVRMipmapMax = 16;

// Length of both header versions.
inline constexpr std::size_t kZTPVRHeaderLength = 52;

// The value the GL format and type of the compressed rows hold: all bits set.
inline constexpr std::uint32_t kZTPVRNoGLEnum = 0xFFFFFFFFu;

// One mipmap level: where it starts in the file data and its length in bytes.
// The address points into the buffer that was parsed, which must outlive it.
struct ZTPVRMipmap {
    const unsigned char* address = nullptr;
    std::uint32_t len = 0;
};

// One pixel format a PVR file may hold, with what GL needs to upload it.
struct ztPVRTexturePixelFormatInfo {
    std::uint32_t internalFormat;  // GL internal format
    std::uint32_t format;          // GL format (kZTPVRNoGLEnum when compressed)
    std::uint32_t type;            // GL type (kZTPVRNoGLEnum when compressed)
    std::uint32_t bpp;             // bits per pixel
    bool compressed;
    bool alpha;
    ztPixelFormat ztFormat;  // the engine's pixel format
};

// The thirteen supported formats, by the name they are known by.
enum class ZTPVRFormat {
    BGRA8888,
    RGBA8888,
    RGBA4444,
    RGBA5551,
    RGB565,
    RGB888,
    A8,
    L8,
    LA88,
    PVRTC2_RGB,
    PVRTC2_RGBA,
    PVRTC4_RGB,
    PVRTC4_RGBA,
};
inline constexpr int kZTPVRFormatCount = 13;

// The row of the table for `format`; the rows live as long as the program.
const ztPVRTexturePixelFormatInfo& ztPVRFormatInfo(ZTPVRFormat format);

// What the device can upload, as far as parsing asks. The caller takes it from
// ZTConfiguration on the main thread (fromConfiguration) and hands it to a
// loading thread.
struct ZTPVRCapabilities {
    // Without it a version 2 file needs power-of-two sides.
    bool supportsNPOT = true;
    // Without it a BGRA8888 file with levels is refused.
    bool supportsBGRA8888 = true;

    // The answers of the shared configuration. Main thread, GL context current.
    static ZTPVRCapabilities fromConfiguration();
};

// What a parse finds in a PVR file.
struct ZTPVRInfo {
    // The levels found, largest first; only the first numberOfMipmaps are set.
    ZTPVRMipmap mipmaps[kZTPVRMipmapMax];
    unsigned int numberOfMipmaps = 0;
    // Size of level 0 in pixels.
    unsigned int width = 0;
    unsigned int height = 0;
    bool hasAlpha = false;
    // The file declares premultiplied alpha (version 3 files only).
    bool hasPremultipliedAlpha = false;
    // The file itself decides premultiplication (version 3 files); otherwise the
    // texture takes the class-wide setting for PVR images.
    bool forcePremultipliedAlpha = false;
    ztPixelFormat format = kZTPixelFormatRGBA8888;
    // The format's row of the table; null until a format is found.
    const ztPVRTexturePixelFormatInfo* pixelFormatInfo = nullptr;
};

// Parses a version 2 file of `length` bytes into `info`; false (and `info`
// empty) when it is not one or is damaged.
bool unpackPVRv2Data(const unsigned char* data, std::size_t length, ZTPVRInfo& info,
                     const ZTPVRCapabilities& capabilities = {});
// The same for a version 3 file.
bool unpackPVRv3Data(const unsigned char* data, std::size_t length, ZTPVRInfo& info,
                     const ZTPVRCapabilities& capabilities = {});
// The version 2 parser, then the version 3 parser when the first says no.
bool unpackPVRData(const unsigned char* data, std::size_t length, ZTPVRInfo& info,
                   const ZTPVRCapabilities& capabilities = {});

// A PVR file read and parsed: the bytes of the (uncompressed) file and what the
// parse found in them. The level addresses point into `data`, so the record can
// be moved but not copied.
struct ZTPVRFile {
    std::vector<unsigned char> data;
    ZTPVRInfo info;

    ZTPVRFile() = default;
    ZTPVRFile(ZTPVRFile&&) = default;
    ZTPVRFile& operator=(ZTPVRFile&&) = default;
    ZTPVRFile(const ZTPVRFile&) = delete;
    ZTPVRFile& operator=(const ZTPVRFile&) = delete;
};

// Reads the file at `path` by the lower-case form of its name (".ztz": a ZTZ
// container, ".gz": gzip, anything else: plain) and parses it. False when it
// cannot be read or parsed; `out` is then empty.
bool readPVRFile(const std::string& path, ZTPVRFile& out, const ZTPVRCapabilities& capabilities = {});
