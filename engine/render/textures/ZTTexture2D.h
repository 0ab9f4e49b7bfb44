#pragma once
// ZTTexture2D: one GL texture of the engine. It keeps the GL texture name, the
// texture's size in pixels, the size of the picture inside it, the pixel
// format, the fraction of the texture the picture covers (maxS, maxT) and
// whether its colours are premultiplied by alpha. Every sprite, label, atlas,
// render texture and grid draws from one.
//
// A texture comes from raw pixel data (initWithData, where every other way
// ends), from a decoded platform image (initWithCGImage), from text (the text
// initialisers, in ZTTexture2DText.cpp) or from a PVR file (initWithPVRFile).
//
// Loading off the main thread: decoding never needs GL, uploading always does.
//   - Images: platform::readImage / platform::decodeImage (platform/image/Image.h)
//     decode on any thread; initWithCGImage uploads on the main thread.
//   - PVR files: readPVRFile (engine/render/textures/ZTPVRReader.h) reads and parses on any
//     thread, with the capabilities taken from ZTConfiguration on the main
//     thread beforehand (ZTPVRCapabilities::fromConfiguration()); initWithPVRData
//     uploads the parsed file on the main thread.
//
// Main thread only for everything that touches GL (every initialiser, the
// parameter and drawing operations, and the destructor), with the GL context
// current. The class-wide defaults are plain variables set once at start-up.

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/gl/ZTGLProgram.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/support/ZTFileUtils.h"
#include "engine/render/textures/ZTPixelFormat.h"
#include "engine/render/textures/ZTTextTypes.h"

namespace platform {
class Image;
class Font;
}  // namespace platform

class ZTFontDefinition;
class ZTTexturePVR;
struct ZTPVRFile;

// What image loading asks of the device: the system version (packed as
// ZTConfiguration::OSVersion), non-power-of-two support and the largest side.
struct ZTTextureDeviceFacts {
    std::uint32_t OSVersion;
    bool supportsNPOT;
    std::int32_t maxTextureSize;
};

// Texture parameters, in the order setTexParameters applies them.
struct ztTexParams {
    GLuint minFilter;
    GLuint magFilter;
    GLuint wrapS;
    GLuint wrapT;
};

class ZTTexture2D : public ZTObject {
    ZT_CLASS(ZTTexture2D)

public:
    // ---- Creation (each answers false on failure; ztCreate gives null then) ----

    // Creates the GL texture of pixelsWide x pixelsHigh pixels and fills it with
    // `data` (may be null: contents undefined), read only during the call.
    // contentSize is the size of the picture inside, in pixels. I8, PVRTC and
    // unknown formats raise ZTInternalInconsistencyException (empty reason).
    virtual bool initWithData(const void* data, ztPixelFormat pixelFormat, unsigned pixelsWide, unsigned pixelsHigh,
                              CGSize contentSize);

    // Converts a decoded image to the chosen pixel format (the class-wide default
    // for images with alpha, RGBA8888 or RGB565 for opaque ones, A8 for masks)
    // and uploads it. False for a null image or one larger than the device's
    // maximum texture size. A default alpha format of I8, AI88 or PVRTC raises
    // ZTInternalInconsistencyException "Invalid pixel format".
    virtual bool initWithCGImage(const platform::Image* image, ztResolutionType resolutionType);
    // The same with a decoded image the texture takes over: a picture that
    // fills its RGBA8888 bitmap is premultiplied in its own pixels and uploaded
    // from them, without a second bitmap (what a cache that decodes its own
    // files wants).
    bool initWithOwnedImage(platform::Image&& image, ztResolutionType resolutionType);

    // --- Text (ZTTexture2DText.cpp) ---
    // A null `string` is no text. Sizes and boxes are in pixels.

    // Text drawn into an AI88 texture of power-of-two sides holding the box.
    // False for a null font, a box side below 1 pixel or a side above 32767 pixels
    // once rounded up (the largest bitmap text is drawn into).
    virtual bool initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                                ztVAlignment vAlignment, ztLineBreakMode lineBreakMode, const platform::Font* font);
    // The same with the font looked up by name (false when the name is unknown).
    virtual bool initWithString(const char* string, const std::string& fontName, float fontSize, CGSize dimensions,
                                ztHAlignment hAlignment, ztVAlignment vAlignment, ztLineBreakMode lineBreakMode);
    // The same in word-wrap mode.
    virtual bool initWithString(const char* string, const std::string& fontName, float fontSize, CGSize dimensions,
                                ztHAlignment hAlignment, ztVAlignment vAlignment);
    // The text in a box of its own measured size, centred, top, word wrap.
    virtual bool initWithString(const char* string, const std::string& fontName, float fontSize);
    // Text with the optional shadow and stroke of the definition, as AI88 or RGBA8888.
    virtual bool initWithString(const char* string, const ZTFontDefinition* fontDef);
    // --- end of text ---

    // Resolves `file` with ZTFileUtils, reads and parses it as a PVR file (plain,
    // ".ztz" or ".gz") and takes over the GL texture made from it. False when the
    // file is missing, cannot be parsed or cannot be uploaded.
    virtual bool initWithPVRFile(const std::string& file);
    // The upload half of initWithPVRFile, for a file read and parsed elsewhere
    // (for instance by the texture cache's loading thread with readPVRFile).
    // `parsed` is only read during the call.
    virtual bool initWithPVRData(const ZTPVRFile& parsed, ztResolutionType resolutionType);

    // ---- Buffer hooks ----
    // Frees a buffer from malloc (the image path hands its pixel buffer here).
    virtual void releaseData(void* data);
    // Answers `data` unchanged; the engine never calls it.
    virtual void* keepData(void* data, unsigned length);

    // ---- Parameters and drawing ----
    // Binds the texture and sets min filter, mag filter, wrap S and wrap T.
    void setTexParameters(const ztTexParams* texParams);
    // Nearest filtering (GL_NEAREST_MIPMAP_NEAREST for minification with mipmaps).
    void setAliasTexParameters();
    // Linear filtering (GL_LINEAR_MIPMAP_NEAREST for minification with mipmaps).
    void setAntiAliasTexParameters();
    // glGenerateMipmap on the texture; no check that the sides are powers of two.
    void generateMipmap();

    // Draws the picture with its lower-left corner at `point`, in pixels of the
    // current projection, with the texture's shader program.
    void drawAtPoint(CGPoint point);
    // Draws the picture stretched over `rect`.
    void drawInRect(CGRect rect);

    // ---- Class-wide defaults ----
    // The format of images with alpha; RGBA8888 at first.
    static void setDefaultAlphaPixelFormat(ztPixelFormat format);
    static ztPixelFormat defaultAlphaPixelFormat();
    // Whether PVR files that do not say so themselves hold premultiplied colours; NO at first.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool PVRImagesHavePremultipliedAlpha();

    // The device facts initWithCGImage goes by: those of the shared
    // ZTConfiguration, unless a test has put others in place (null restores them).
    static ZTTextureDeviceFacts deviceFacts();
    static void setDeviceFactsOverride(const ZTTextureDeviceFacts* facts);

    // Bits per pixel of a format (RGB888 counts 32); all bits set (-1) for an unknown one.
    static unsigned bitsPerPixelForFormat(ztPixelFormat format);
    // The same for this texture's format.
    unsigned bitsPerPixelForFormat() const;
    // The name of a format ("RGBA8888"), or null for an unknown one.
    static const char* stringForFormat(ztPixelFormat format);
    // The name of this texture's format, or null.
    const char* stringForFormat() const;

    // ---- Queries ----
    GLuint name() const { return name_; }
    // Picture size in pixels.
    CGSize contentSizeInPixels() const { return size_; }
    // Picture size in points (pixels / content scale factor).
    CGSize contentSize() const;
    ztPixelFormat pixelFormat() const { return format_; }
    unsigned pixelsWide() const { return width_; }
    unsigned pixelsHigh() const { return height_; }
    float maxS() const { return maxS_; }
    void setMaxS(float maxS) { maxS_ = maxS; }
    float maxT() const { return maxT_; }
    void setMaxT(float maxT) { maxT_ = maxT; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    ztResolutionType resolutionType() const { return resolutionType_; }
    void setResolutionType(ztResolutionType resolutionType) { resolutionType_ = resolutionType; }
    ZTGLProgram* shaderProgram() const { return shaderProgram_.get(); }
    void setShaderProgram(ZTGLProgram* program) { shaderProgram_ = program; }

    // "<ZTTexture2D = 0x... | Name = 3 | Dimensions = 128x64 | Pixel format = RGBA8888 | Coordinates = (0.78, 0.94)>"
    std::string description() const override;

    // ---- Older names (forward to the operations above) ----
    // The text in the box, top-aligned.
    bool initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment, const std::string& fontName,
                        float fontSize);
    bool initWithString(const char* string, CGSize dimensions, ztHAlignment hAlignment,
                        ztLineBreakMode lineBreakMode, const std::string& fontName, float fontSize);

protected:
    ~ZTTexture2D() override;

private:
    GLuint name_ = 0;
    CGSize size_ = CGSizeZero;
    unsigned width_ = 0;
    unsigned height_ = 0;
    ztPixelFormat format_ = kZTPixelFormatRGBA8888;
    float maxS_ = 0.0f;
    float maxT_ = 0.0f;
    bool hasPremultipliedAlpha_ = false;
    bool hasMipmaps_ = false;
    ztResolutionType resolutionType_ = kZTResolutionUnknown;
    Ref<ZTGLProgram> shaderProgram_;

    // Takes over the GL texture of an uploaded PVR object.
    void adoptPVR(ZTTexturePVR* pvr, ztResolutionType resolutionType);
    // initWithCGImage's work; workSpace (the image itself, or null) may be drawn into.
    bool initWithImage(const platform::Image* image, platform::Image* workSpace, ztResolutionType resolutionType);
};
