#pragma once
// The download cache of card, treasure, formation, skill and item art: what an
// art node (FileMan, a sprite drawn elsewhere) asks before it shows anything.
//
// The game database names each image by a relative path ("card/s_12.png") and
// its MD5. The cache keeps, in the caches folder, the file as downloaded
// ("card/s_12-hd.png", the full image, which retina profiles show) and a copy
// at half width and height under the plain name ("card/s_12.png", which
// non-retina profiles show). A node asks load(): it gets the half image when
// the cached full image passes its checks (PNG signature, IEND trailer, the
// MD5 when one of 32 characters is given), else its type's placeholder while
// it waits in KWUC downloadCenterList. One download per path serves every
// node that waits for it: "DOWNLOADCOMPLETE" (object: the relative path) goes
// out once the file is in place, and KWUC relays it to the waiting nodes
// (DownloadCallBackReceiver), which ask getFileByCheckMD5 again.
//
// Safe by construction:
//  - a relative path that is empty, absolute, has a backslash, a NUL, an empty,
//    "." or ".." part, or no extension is refused before anything touches the
//    disk or the network (the node shows its placeholder);
//  - a download is stored only after its checks pass and its half copy is
//    written: it lands in the caches' temp folder, is checked, and is renamed
//    into place; a partial download is kept there (named by the whole path,
//    so two folders' files of one name never share it) and continued next time;
//  - a download is bounded (DownloadLimits): past maxArtBytes it fails and its
//    partial file goes; one that makes no progress fails and keeps its partial
//    file to continue;
//  - a download that fails (transport, status, size, time, checks) drops the
//    nodes that wait for it and frees its path, so a later node of the run
//    fetches it again.
//
// Main thread only; the HTTP client works on its own thread and delivers here.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/base/ZTObject.h"
#include "platform/http/HttpClient.h"

// The paths of one piece of art.
struct ArtPaths {
    // Nothing when the relative path is refused (see above). The name and the
    // extension are split at the last point: "a/b.c.png" is "a/b.c" and "png".
    static std::optional<ArtPaths> fromRelativePath(std::string_view relative);

    std::string relative;   // "card/s_12.png": the key of the download lists
    std::string name;       // "card/s_12"
    std::string extension;  // "png"

    // "card/s_12-hd.png": the file as downloaded, and its address's path.
    std::string hdRelative() const { return name + "-hd." + extension; }
    std::filesystem::path full(const std::filesystem::path& caches) const { return caches / hdRelative(); }
    std::filesystem::path half(const std::filesystem::path& caches) const { return caches / relative; }
    // In the caches' temp folder: the partial download, and the whole one before its checks.
    std::filesystem::path partial(const std::filesystem::path& caches) const;
    std::filesystem::path candidate(const std::filesystem::path& caches) const;
    // "<scheme>://<contentHost>/card/s_12-hd.png" of the shared Settings, each
    // byte of the path other than A-Z a-z 0-9 - . _ ~ / percent-encoded.
    std::string url() const;
};

// At least 12 bytes, the PNG signature first and the empty IEND chunk last.
bool dataIsValidPNG(std::string_view bytes);
// dataIsValidPNG, and the lowercase hex MD5 equal to `md5` when that has 32
// characters or more (a shorter one skips the comparison).
bool artPassesChecks(std::string_view bytes, std::string_view md5);

class ArtCache : public ZTObject, public platform::HttpRequestDelegate {
    ZT_CLASS(ArtCache)

public:
    // The placeholder image of an art type: 1 icon card, 2 small card, 3
    // middle card, 4 battle card, 5 big card; anything else "empty.png".
    static std::string getLoadingName(int type);

    // The one instance, on the caches folder and the game's HTTP client.
    static ArtCache* sharedArtCache();
    bool init();
    // A cache on the given folder and client (tests; the client must outlive it).
    bool initWithFolder(std::filesystem::path caches, platform::HttpClient* client);
    ~ArtCache() override;

    // What a new node of the type shows at once (see the top of this file):
    // the half image's path, or the placeholder while `node` (kept alive by
    // its entry; may be null) waits for the download.
    std::string load(ZTObject* node, const std::string& relative, const std::string& md5, int type);
    // The half image's path when the full image passes its checks; else both
    // files are deleted and the type's placeholder is answered (a refused path
    // answers the placeholder and deletes nothing).
    std::string getFileByCheckMD5(const std::string& relative, const std::string& md5, int type);
    // Removes both files, ignoring failures.
    static void deleteFile(const std::filesystem::path& file, const std::filesystem::path& hdFile);
    // Writes the picture at `full` at half its width and height (at least one
    // pixel) as a PNG at `half`, through a temporary file. False, and *error,
    // when it does not decode or cannot be written.
    static bool writeHalfImage(const std::filesystem::path& full, const std::filesystem::path& half,
                               std::string* error = nullptr);

    // The step that writes the half image once a download passed its checks:
    // writeHalfImage unless another is set (FileMan sets its drawn one).
    using HalfImageWriter =
        std::function<bool(const std::filesystem::path& full, const std::filesystem::path& half, std::string* error)>;
    void setHalfImageWriter(HalfImageWriter writer) { halfImageWriter_ = std::move(writer); }
    bool hasHalfImageWriter() const { return static_cast<bool>(halfImageWriter_); }

    // Downloads started and not ended yet.
    std::size_t downloadsRunning() const { return running_; }

    // Whether art the cache does not hold is downloaded (it is unless set
    // off). Off, load() answers the type's placeholder and starts nothing: a
    // run with no content server to ask (kwomb --fight without --server).
    void setDownloadsAllowed(bool allowed) { downloadsAllowed_ = allowed; }
    bool downloadsAllowed() const { return downloadsAllowed_; }

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

private:
    std::filesystem::path caches() const;
    platform::HttpClient& client() const;
    void startDownload(const ArtPaths& paths, const std::string& md5);
    // A failed download: its waiting nodes are dropped and its path freed.
    void dropWaiting(const std::string& relative);

    bool useSharedFolder_ = true;
    std::filesystem::path caches_;
    platform::HttpClient* client_ = nullptr;  // null: the game's client
    platform::HttpClient* usedClient_ = nullptr;
    std::size_t running_ = 0;
    bool downloadsAllowed_ = true;
    HalfImageWriter halfImageWriter_;
};
