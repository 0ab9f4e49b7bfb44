#pragma once
// ZTTexturePVR: a PVR texture file (version 2 or 3 header, plain, inside a ZTZ
// container or gzip) uploaded into one GL texture with all its mipmap levels.
// ZTTexture2D::initWithPVRFile wraps it and takes over the GL texture.
//
// Reading and parsing (engine/render/textures/ZTPVRReader.h) need no GL; this class
// adds the upload. Uncompressed levels go to GL as they are (BGRA8888 through
// GL_BGRA_EXT). PVRTC levels go to GL compressed when the device supports
// PVRTC; otherwise each level is decoded in software and uploaded as RGBA8888,
// and format() then answers kZTPixelFormatRGBA8888 (what the GL texture holds)
// while pixelFormatInfo() still describes the file.
//
// Main thread only for the upload and the destructor, with the GL context current.

#include <GLES2/gl2.h>

#include <cstddef>
#include <string>

#include "engine/core/base/ZTObject.h"
#include "engine/render/textures/ZTPVRReader.h"

class ZTTexturePVR : public ZTObject {
    ZT_CLASS(ZTTexturePVR)

public:
    // Autoreleased; null when the file cannot be read, parsed or uploaded.
    static ZTTexturePVR* pvrTextureWithContentsOfFile(const std::string& path);
    // The same for a "file://" URL; any other URL answers null.
    static ZTTexturePVR* pvrTextureWithContentsOfURL(const std::string& url);

    // Reads the file at the full path `path` (".ztz" and ".gz" by the lower-case
    // name), parses it and uploads it.
    virtual bool initWithContentsOfFile(const std::string& path);
    // A "file://" URL continues with its path; any other URL answers false.
    virtual bool initWithContentsOfURL(const std::string& url);
    // Uploads a file read and parsed elsewhere (readPVRFile, possibly on a
    // loading thread). `parsed` is only read during the call.
    virtual bool initWithParsedFile(const ZTPVRFile& parsed);

    // Parse a header and record the levels, which point into `data`: it must
    // outlive the next createGLTexture. The capabilities come from ZTConfiguration.
    bool unpackPVRv2Data(const unsigned char* data, std::size_t length);
    bool unpackPVRv3Data(const unsigned char* data, std::size_t length);
    // Uploads the recorded levels into a new GL texture. True without a texture
    // when there are no levels; false on a GL error or a level that cannot be
    // uploaded (or decoded).
    bool createGLTexture();

    GLuint name() const { return name_; }
    unsigned width() const { return width_; }
    unsigned height() const { return height_; }
    unsigned numberOfMipmaps() const { return numberOfMipmaps_; }
    bool hasAlpha() const { return hasAlpha_; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    bool forcePremultipliedAlpha() const { return forcePremultipliedAlpha_; }
    // With YES the GL texture outlives this object (its new owner deletes it).
    bool retainName() const { return retainName_; }
    void setRetainName(bool retainName) { retainName_ = retainName; }
    // The engine pixel format of the GL texture.
    ztPixelFormat format() const { return format_; }
    // The file's row of the format table; null before a parse.
    const ztPVRTexturePixelFormatInfo* pixelFormatInfo() const { return pixelFormatInfo_; }

protected:
    ~ZTTexturePVR() override;

private:
    void reset();
    void adopt(const ZTPVRInfo& info);

    ZTPVRMipmap mipmaps_[kZTPVRMipmapMax];
    unsigned numberOfMipmaps_ = 0;
    unsigned width_ = 0;
    unsigned height_ = 0;
    GLuint name_ = 0;
    bool hasAlpha_ = false;
    bool hasPremultipliedAlpha_ = false;
    bool forcePremultipliedAlpha_ = false;
    bool retainName_ = false;
    ztPixelFormat format_ = kZTPixelFormatRGBA8888;
    const ztPVRTexturePixelFormatInfo* pixelFormatInfo_ = nullptr;
};
