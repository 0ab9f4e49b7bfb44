/*
 * Turns PVR data into a GL texture in three steps: a reader fills a ZTPVRInfo, adopt copies it
 * into the members, and createGLTexture uploads the recorded levels. File and URL loads both end
 * in initWithParsedFile, which runs the last two steps and then drops the level records. The
 * unpack methods stop after adopt, so their caller has to run createGLTexture itself while the
 * data still exists. Neither reset nor adopt touches name_; createGLTexture and the destructor
 * manage it.
 */
#include "engine/render/textures/ZTTexturePVR.h"

#include <GLES2/gl2ext.h>

#include <cctype>
#include <cstdint>
#include <vector>

#include "engine/core/gl/ZTGLCheck.h"
#include "engine/core/gl/ZTGLStateCache.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/render/textures/ZTPVRTCDecoder.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Minus one marks a character that is no hex digit; pathOfFileURL then rejects the whole URL.
    return -1;
}

// The path of a "file://" URL (host empty or "localhost", %XX escapes decoded);
// false for any other URL.
bool pathOfFileURL(const std::string& url, std::string& path) {
    static const std::string kScheme = "file://";
    if (url.size() < kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (char(std::tolower(static_cast<unsigned char>(url[i]))) != kScheme[i]) return false;
    std::string rest = url.substr(kScheme.size());
    // The literal has ten characters but nine are erased, so the slash stays as the root:
    // "localhost/a.pvr" becomes "/a.pvr".
    if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return false;
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two characters after the percent sign. In "/a%20b" the digits 2 and 0
        // give 2 * 16 + 0 = 32, a space; "/a%2" ends too early and falls to the branch that
        // returns false.
        if (rest[i] == '%' && i + 2 < rest.size()) {
            const int high = hexValue(rest[i + 1]), low = hexValue(rest[i + 2]);
            if (high < 0 || low < 0) return false;
            path += char(high * 16 + low);
            i += 2;
        } else if (rest[i] == '%') {
            return false;
        } else {
            path += rest[i];
        }
    }
    return true;
}

}  // namespace

ZTTexturePVR* ZTTexturePVR::pvrTextureWithContentsOfFile(const std::string& path) {
    return ztCreate<ZTTexturePVR>(ZT_INIT(initWithContentsOfFile, path));
}

ZTTexturePVR* ZTTexturePVR::pvrTextureWithContentsOfURL(const std::string& url) {
    return ztCreate<ZTTexturePVR>(ZT_INIT(initWithContentsOfURL, url));
}

bool ZTTexturePVR::initWithContentsOfFile(const std::string& path) {
    ZTPVRFile file;
    if (!readPVRFile(path, file, ZTPVRCapabilities::fromConfiguration())) {
        // A failed read also clears what an earlier load recorded, so the getters do not go on
        // describing the previous file.
        reset();
        return false;
    }
    return initWithParsedFile(file);
}

bool ZTTexturePVR::initWithContentsOfURL(const std::string& url) {
    std::string path;
    if (!pathOfFileURL(url, path)) return false;
    return initWithContentsOfFile(path);
}

bool ZTTexturePVR::initWithParsedFile(const ZTPVRFile& parsed) {
    reset();
    if (!parsed.info.pixelFormatInfo) return false;
    adopt(parsed.info);
    // The result is kept rather than returned at once, because the level records must be dropped
    // after a failed upload too.
    const bool uploaded = createGLTexture();
    // The level records point into `parsed`, which the caller keeps only for this call.
    for (ZTPVRMipmap& level : mipmaps_) level = ZTPVRMipmap{};
    return uploaded;
}

bool ZTTexturePVR::unpackPVRv2Data(const unsigned char* data, std::size_t length) {
    ZTPVRInfo info;
    // The leading :: picks the free function; without it the member of the same name would hide
    // it. Parsing into a local means a failed parse leaves the members unchanged.
    if (!::unpackPVRv2Data(data, length, info, ZTPVRCapabilities::fromConfiguration())) return false;
    adopt(info);
    return true;
}

bool ZTTexturePVR::unpackPVRv3Data(const unsigned char* data, std::size_t length) {
    ZTPVRInfo info;
    if (!::unpackPVRv3Data(data, length, info, ZTPVRCapabilities::fromConfiguration())) return false;
    adopt(info);
    return true;
}

void ZTTexturePVR::reset() {
    for (ZTPVRMipmap& level : mipmaps_) level = ZTPVRMipmap{};
    numberOfMipmaps_ = 0;
    width_ = 0;
    height_ = 0;
    hasAlpha_ = false;
    hasPremultipliedAlpha_ = false;
    forcePremultipliedAlpha_ = false;
    retainName_ = false;
    format_ = kZTPixelFormatRGBA8888;
    pixelFormatInfo_ = nullptr;
}

void ZTTexturePVR::adopt(const ZTPVRInfo& info) {
    // The count is capped at the size of mipmaps_, and the slots beyond it are cleared so that no
    // pointer from an earlier parse stays behind.
    numberOfMipmaps_ = info.numberOfMipmaps > kZTPVRMipmapMax ? kZTPVRMipmapMax : info.numberOfMipmaps;
    for (unsigned i = 0; i < kZTPVRMipmapMax; ++i) mipmaps_[i] = i < numberOfMipmaps_ ? info.mipmaps[i] : ZTPVRMipmap{};
    width_ = info.width;
    height_ = info.height;
    hasAlpha_ = info.hasAlpha;
    hasPremultipliedAlpha_ = info.hasPremultipliedAlpha;
    forcePremultipliedAlpha_ = info.forcePremultipliedAlpha;
    format_ = info.format;
    pixelFormatInfo_ = info.pixelFormatInfo;
}

bool ZTTexturePVR::createGLTexture() {
    if (numberOfMipmaps_ > 0) {
        if (name_ != 0) {
            glStateDeleteTexture(name_);
            name_ = 0;
        }
        // Rows are packed without padding. With GL's default alignment of 4, a row of three 2-byte
        // pixels would be read as 8 bytes instead of 6, and the following rows would shift.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glGenTextures(1, &name_);
        glStateBindTexture(name_);
        // A single level needs a filter without mipmaps: with a mipmap filter GL would treat the
        // texture as incomplete and not sample it.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        numberOfMipmaps_ == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    ztCheckGLError("-[ZTTexturePVR createGLTexture]", 526);
    if (numberOfMipmaps_ == 0) return true;
    if (!pixelFormatInfo_) return false;

    const ztPVRTexturePixelFormatInfo& info = *pixelFormatInfo_;
    ZTConfiguration* configuration = ZTConfiguration::sharedConfiguration();
    const bool decodeInSoftware = info.compressed && !configuration->supportsPVRTC();
    // GL would refuse a level this large anyway; refusing it first spares decoding it.
    const std::int64_t maxSize = configuration->maxTextureSize();
    if (decodeInSoftware && (std::int64_t(width_) > maxSize || std::int64_t(height_) > maxSize)) return false;
    // One buffer serves all the levels, since glTexImage2D has copied the pixels by the time it
    // returns.
    std::vector<unsigned char> decoded;
    unsigned width = width_, height = height_;
    for (unsigned i = 0; i < numberOfMipmaps_; ++i) {
        const ZTPVRMipmap& level = mipmaps_[i];
        // Leaving early here or below keeps the partly filled texture in name_; the next
        // createGLTexture that has levels, or the destructor, deletes it.
        if (!level.address) return false;
        if (decodeInSoftware) {
            // No PVRTC on this GL: the level goes up as RGBA8888 pixels.
            const bool twoBits = info.ztFormat == kZTPixelFormatPVRTC2;
            if (!ztDecodePVRTC(level.address, level.len, width, height, twoBits, decoded)) return false;
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GL_RGBA, GLsizei(width), GLsizei(height), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, decoded.data());
        } else if (info.compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, GLint(i), info.internalFormat, GLsizei(width), GLsizei(height), 0,
                                   GLsizei(level.len), level.address);
        } else {
            // GLES takes BGRA with the same internal format as the data's own.
            const GLenum internalFormat = info.format == GL_BGRA_EXT ? GL_BGRA_EXT : info.internalFormat;
            glTexImage2D(GL_TEXTURE_2D, GLint(i), GLint(internalFormat), GLsizei(width), GLsizei(height), 0,
                         info.format, info.type, level.address);
        }
        if (glGetError() != GL_NO_ERROR) return false;
        // Each level is half the one before, rounded down but never below 1: 8 x 2 is followed by
        // 4 x 1, 2 x 1 and 1 x 1.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    // Changed only once every level is up, because the loop takes the file's own format from
    // pixelFormatInfo_, not from format_.
    if (decodeInSoftware) format_ = kZTPixelFormatRGBA8888;
    return true;
}

ZTTexturePVR::~ZTTexturePVR() {
    if (name_ != 0 && !retainName_) glStateDeleteTexture(name_);
}
