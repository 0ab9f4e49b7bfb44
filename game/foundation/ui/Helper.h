#pragma once
// Helper: what every screen asks about the device it runs on and where to put
// things. It decides once, at creation, the device kind from the screen's
// preferred mode in pixels, whether the window is the 4-inch one, whether the
// system is version 7 or later, and half the window's width and height; it
// turns positions given relative to the screen centre into window positions,
// moving points above and below the centre 45 points further out on a
// 640 x 1136-pixel screen; it formats times; it maps a VIP level to its title
// image; and it hands out the database file names and the two key strings
// (from Settings).
//
// The facts are read once and never refreshed: the shared instance must be
// made after the director's window size is known (the first screen is its
// first user).

#include <string>

#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"
#include "engine/core/math/ZTTypes.h"

class ZTNode;
class ZTRenderTexture;
class ZTSprite;
namespace platform {
struct DeviceProfile;
}

class Helper : public ZTObject {
    ZT_CLASS(Helper)

public:
    // The one instance, made on first use from ZTDirector's window size (zero
    // without a view) and the current device profile.
    static Helper* sharedHelper();
    // Installs another shared instance (a test of another screen profile);
    // null makes the next sharedHelper read the director and device again.
    static void setSharedHelper(Helper* helper);
    // A helper for the given window size in points and device (tests, sharedHelper).
    bool initWithWinSize(CGSize winSize, const platform::DeviceProfile& device);

    bool isiPhone() const { return isiPhone_; }  // preferred mode 320 x 480
    bool isiPhoneRetina() const { return isiPhoneRetina_; }  // 640 x 960
    bool isiPhone5() const { return isiPhone5_; }  // 640 x 1136
    bool isiPad() const { return isiPad_; }  // 768 x 1024
    bool isiPadRetina() const { return isiPadRetina_; }  // 1536 x 2048
    bool is4Inch() const { return is4Inch_; }  // window 568 points high
    bool isIOS7() const { return isIOS7_; }  // system version 7.0 or later
    CGSize myWinSize() const { return myWinSize_; }
    float winSizeW() const { return winSizeW_; }  // half the window width
    float winSizeH() const { return winSizeH_; }  // half the window height
    float winSizeHFix() const { return winSizeHFix_; }  // 45 on the 4-inch window, else 1
    float winSizeWFix() const { return winSizeWFix_; }  // always 0
    // Used only while the helper is made.
    void setIsiPhone(bool v) { isiPhone_ = v; }
    void setIsiPhoneRetina(bool v) { isiPhoneRetina_ = v; }
    void setIsiPhone5(bool v) { isiPhone5_ = v; }
    void setIsiPad(bool v) { isiPad_ = v; }
    void setIsiPadRetina(bool v) { isiPadRetina_ = v; }
    void setIs4Inch(bool v) { is4Inch_ = v; }
    void setIsIOS7(bool v) { isIOS7_ = v; }
    void setMyWinSize(CGSize v) { myWinSize_ = v; }
    void setWinSizeW(float v) { winSizeW_ = v; }
    void setWinSizeH(float v) { winSizeH_ = v; }
    void setWinSizeHFix(float v) { winSizeHFix_ = v; }
    void setWinSizeWFix(float v) { winSizeWFix_ = v; }

    // The reply-signature salt and the key string (secrets: never log them).
    const std::string& userKey() const;
    const std::string& desKey() const;
    // "kwomb.db" and "user.db" unless the settings say otherwise.
    const std::string& dbName() const;
    const std::string& userBbName() const;

    // Window point of (x, y) given from the screen centre, with the 4-inch correction.
    CGPoint cp(float x, float y) const { return cp(x, y, 0, 0, true, false); }
    // The same without the correction (the third value is not used).
    CGPoint cpYF(float x, float y, float /*f*/) const { return cp(x, y, 0, 0, false, false); }
    // (x, y) as an absolute window point, with the correction (the third value is not used).
    CGPoint cpYZ(float x, float y, bool /*z*/) const { return cp(x, y, 0, 0, true, true); }
    // With the correction and, on the 4-inch screen only, the extra offsets.
    CGPoint cp(float x, float y, float ox, float oy) const { return cp(x, y, ox, oy, true, false); }
    // The general form: base (x, y) when z, else centre + (x, y); on the
    // 640 x 1136 screen with fixed, y > 0 moves up 45, y < 0 down 45, then
    // (ox, oy) is added.
    CGPoint cp(float x, float y, float ox, float oy, bool fixed, bool z) const;

    // Sets the node's content size, halved on low-resolution screens (320 x 480,
    // or the 768 x 1024 tablet below system version 7).
    void setCS(CGSize size, ZTNode* node) const;

    // The outline of a text node: twelve copies of it in the colour, moved by
    // size points round a circle, added up into a new render texture (size
    // plus twice the outline on each side) that is placed so that its centre
    // lies on the text's visual centre. The text node is left as it was. The
    // caller adds the outline, normally behind the text.
    ZTRenderTexture* createStroke(ZTSprite* label, float size, ztColor3B color) const;
    // The same drawn with the text node's own blend function.
    ZTRenderTexture* createStrokeNoAlpha(ZTSprite* label, float size, ztColor3B color) const;

    // The four looping sprite animations. The host node only carries the
    // delay; the loops run on the sprites. play false stops every action of
    // the sprite(s), also actions that did not come from here.
    // Pulse: fade to 150 with scale 0.8 over 1 s, back to 255 and 1.0 over 1 s.
    void spriteScaleAni(ZTNode* host, ZTNode* sprite, float dt, bool play) const;
    // Breathing: rise by `to` points while growing by `scale`, and back, dt each way.
    void spriteBreathing(ZTNode* host, ZTNode* sprite, float scale, float to, float dt, float pdt, bool play) const;
    // The same, with a second sprite fading in and out over the first.
    void spriteBreathingAlternate(ZTNode* host, ZTSprite* sprite, ZTSprite* other, float scale, float to, float dt,
                                  float pdt, bool play) const;
    // Heartbeat: two beats of 0.135 s steps, then a pause of 2.2 s.
    void spriteHeartbeat(ZTNode* host, ZTNode* sprite, float scale, float pdt, bool play) const;

    // Seconds since 1970-01-01 00:00 UTC.
    long long getTimestamp() const;
    // The time in the local time zone: type 1 "HH:mm:ss", any other type
    // "yyyy-MM-dd HH:mm:ss".
    std::string timestampToStr(long long seconds, int type) const;
    // Lowercase hex MD5 of the package's resource "<name>.png", "" when there is none.
    std::string getMd5HashWithFile(const std::string& name) const;
    // "VipTitle1" to "VipTitle12" for levels 1 to 12, else "VipTitle0".
    std::string getVipTitle(int level) const;

private:
    ZTRenderTexture* stroke(ZTSprite* label, float size, ztColor3B color, bool additive) const;

    bool isiPhone_ = false;
    bool isiPhoneRetina_ = false;
    bool isiPhone5_ = false;
    bool isiPad_ = false;
    bool isiPadRetina_ = false;
    bool is4Inch_ = false;
    bool isIOS7_ = true;
    CGSize myWinSize_{0, 0};
    float winSizeW_ = 0;
    float winSizeH_ = 0;
    float winSizeHFix_ = 1.0f;
    float winSizeWFix_ = 0;
};
