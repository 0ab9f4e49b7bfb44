#pragma once
// FileMan: the node that card views and a few screens put where a piece of
// downloaded art belongs (card, treasure, formation, skill and item images).
//
// It shows one sprite, a child at (0, 0): the cached image when the cache's
// full image passes its checks, otherwise the placeholder of its type
// ("s_card_loading.png" for a small card...) while the shared ArtCache
// downloads the image once for every node that waits for it. When the
// download ends, KWUC relays "DOWNLOADCOMPLETE" to the waiting nodes
// (downloadCallBack), which check the file again and switch to it. A waiting
// node is kept alive by its entry in KWUC downloadCenterList, so a node that
// left the screen before its art arrived is still updated.
//
// The sprite is made from the half image's path; the file lookup prefers the
// "-hd" variant beside it, so a retina screen shows the full image as
// downloaded. The half-size copy is drawn through a render texture
// (scaleImage) and written as a PNG through a temporary file: the cache asks
// FileMan for it once a download has passed its checks.
//
// Main thread only (the GL context).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/nodes/ZTLayer.h"
#include "game/foundation/state/KWUC.h"

namespace platform {
class Image;
}

class ArtCache;
class ZTSprite;

class FileMan : public ZTLayer, public DownloadCallBackReceiver {
    ZT_CLASS(FileMan)

public:
    // A new node (autoreleased) for the relative path ("card/s_12.png"), its
    // MD5 (shorter than 32 characters: not compared) and its type (1 icon card,
    // 2 small card, 3 middle card, 4 battle card, 5 big card, anything else a
    // name or title image).
    static FileMan* loadWithPath(const std::string& path, const std::string& md5, int type);
    virtual bool initLoadWithPath(const std::string& path, const std::string& md5, int type);

    // The file to show for the path: the half image's path when the full image
    // passes its checks, else (both files deleted) the placeholder of this type.
    std::string getFileByCheckMD5(const std::string& path, const std::string& md5);
    // The placeholder image of this node's type.
    std::string getLoadingName() const;

    // Called by KWUC when the download of the entry's path ended: shows what
    // getFileByCheckMD5 answers now.
    void downloadCallBack(DownloadEntry* entry) override;

    // Kept and passed to the shown sprite, also to one shown later.
    void setOpacity(std::uint8_t opacity) override;
    void setColor(ztColor3B color);

    int type() const { return type_; }
    // The sprite shown now (null when its file could not be loaded).
    ZTSprite* sprite() const { return sprite_; }

    // ---- The half-size copy ----
    // The picture drawn at `factor` times its width and height (at least one
    // pixel a side) through a render texture: premultiplied RGBA, rows top-down.
    // Null when it cannot be drawn.
    static std::unique_ptr<platform::Image> scaleImage(const platform::Image& image, float factor);
    // The node drawn with its anchor point at zero into a render texture of its
    // content size. Null when it cannot be drawn.
    static std::unique_ptr<platform::Image> imageFromSprite(ZTNode* node);
    // Writes the picture as a PNG through a temporary file beside `path`, so a
    // failure leaves no partial file. False when it cannot be encoded or written.
    static bool writeImageToFile(const platform::Image& image, const std::filesystem::path& path);
    // The cache's half-image step: the picture at `full` at half its width and
    // height, written to `half`. False, and *error, when it does not decode or
    // cannot be drawn or written.
    static bool writeHalfImage(const std::filesystem::path& full, const std::filesystem::path& half,
                               std::string* error);

    // The cache the nodes use: the shared one unless a test sets another (not
    // owned; it must outlive the nodes; null goes back to the shared one).
    static void setArtCache(ArtCache* cache);
    static ArtCache& artCache();

protected:
    ~FileMan() override = default;

private:
    void show(const std::string& file);

    int type_ = 0;
    std::string md5_;
    ZTSprite* sprite_ = nullptr;  // a child of this node; removed with it
    std::uint8_t opacity_ = 255;
    ztColor3B color_{255, 255, 255};
};
