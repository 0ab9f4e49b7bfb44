/*
 * Serves PNG pictures from the caches folder and downloads those that are missing or fail their
 * checks. load() answers at once, with the path of a half-size copy or with a placeholder name; on
 * a miss it notes the waiting node in KWUC's lists and starts a download unless the path is
 * already listed as running. requestFinished checks the downloaded candidate, writes the half
 * copy, moves the full picture into place and posts DOWNLOADCOMPLETE with the relative path. On
 * failure both lists lose the path, so that a later load() can try again; on success this class
 * leaves them as they are.
 */
#include "game/foundation/download/ArtCache.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "engine/core/base/ZTNotificationCenter.h"
#include "game/foundation/crypto/Digest.h"
#include "game/foundation/download/DownloadLimits.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "platform/fs/Folders.h"
#include "platform/http/HttpText.h"
#include "platform/image/PngCodec.h"
#include "platform/log/Log.h"

using platform::log::gameLog;

namespace {

constexpr std::size_t kMaxRelativePath = 255;
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Art files are small pictures; anything past the download cap is not one of them.
    if (ec || size > DownloadLimits::shared().maxArtBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that became shorter after its size was taken is refused here instead of being passed
    // on with zero bytes at its end.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return bytes;
}

// Premultiplied average of the 2x2 block at (2x, 2y), clamped to the picture,
// so that transparent pixels lend no colour to the edges.
void halfPixel(const platform::RGBAImage& in, int x, int y, std::uint8_t* out) {
    unsigned colour[3] = {0, 0, 0};
    unsigned alpha = 0;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            // The clamp takes effect only for a picture one pixel wide or high, where the missing
            // neighbour is replaced by the same pixel. At width 5 the half has 2 columns, made
            // from 0 to 3, and column 4 is not used.
            const std::uint8_t* p = in.at(std::min(2 * x + dx, in.width - 1), std::min(2 * y + dy, in.height - 1));
            // Weighting by alpha: one opaque pixel with red 255 beside three transparent ones sums
            // to 65025 over an alpha of 255, which gives red 255 again, with an output alpha of
            // 64.
            for (int c = 0; c < 3; ++c) colour[c] += unsigned(p[c]) * p[3];
            alpha += p[3];
        }
    }
    // The division takes the weight out again, rounding to nearest. A fully transparent block has
    // alpha 0 and would divide by zero, so its colour is set to 0.
    for (int c = 0; c < 3; ++c) out[c] = alpha ? static_cast<std::uint8_t>((colour[c] + alpha / 2) / alpha) : 0;
    out[3] = static_cast<std::uint8_t>((alpha + 2) / 4);
}

}  // namespace

// ---- Paths and checks

std::optional<ArtPaths> ArtPaths::fromRelativePath(std::string_view relative) {
    // The text becomes part of a file path below the caches folder. A leading slash would make it
    // absolute, and joining an absolute path drops the folder in front of it.
    if (relative.empty() || relative.size() > kMaxRelativePath || relative.front() == '/') return std::nullopt;
    if (relative.find('\\') != std::string_view::npos || relative.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    // Every part a plain name: no "", "." or "..".
    std::size_t start = 0;
    // The comparison includes the end so that a trailing slash yields one more, empty part:
    // "icon/" gives "icon" and then "", which is refused.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        start = end + 1;
    }
    const std::size_t dot = relative.rfind('.');
    const std::size_t slash = relative.rfind('/');
    // The dot has to lie in the last part: "a.b/c" has one only in its folder and is refused,
    // while "icon/1.png" splits into the name "icon/1" and the extension "png".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::nullopt;
    ArtPaths paths;
    paths.relative = std::string(relative);
    paths.name = std::string(relative.substr(0, dot));
    paths.extension = std::string(relative.substr(dot + 1));
    // Refuses "icon/1.", which has no extension, and "icon/.png", whose name would end at the
    // slash.
    if (paths.extension.empty() || paths.name.empty() || paths.name.back() == '/') return std::nullopt;
    return paths;
}

// The name depends only on the picture, so a later request for it finds the bytes of an
// interrupted one and can resume from them.
std::filesystem::path ArtPaths::partial(const std::filesystem::path& caches) const {
    return candidate(caches).string() + "__";
}

std::filesystem::path ArtPaths::candidate(const std::filesystem::path& caches) const {
    // Named by the whole path: "icon/1.png" and "skill/1.png" never share a file.
    return caches / "temp" / (stringWithMD5(hdRelative()) + "." + extension);
}

std::string ArtPaths::url() const {
    const Settings& settings = Settings::shared();
    std::string path;
    const std::string hd = hdRelative();
    std::size_t start = 0;
    while (start <= hd.size()) {
        std::size_t end = hd.find('/', start);
        if (end == std::string::npos) end = hd.size();
        if (start) path += '/';
        // Each part is encoded alone and the slashes are put back between them, so the separators
        // do not pass through the encoder.
        path += platform::http::percentEncode(hd.substr(start, end - start));
        start = end + 1;
    }
    return fmt::format("{}://{}/{}", settings.scheme, settings.contentHost, path);
}

// Looks only at the signature in front and the closing IEND chunk, which is enough to notice a
// download that was cut off. What lies between is first decoded in writeHalfImage.
bool dataIsValidPNG(std::string_view bytes) {
    static constexpr unsigned char kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    static constexpr unsigned char kIEND[12] = {0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
    // The comparison at the end steps back 12 bytes, so shorter input has to leave before it.
    if (bytes.size() < 12) return false;
    // The cast is needed where char is signed: a byte above 0x7F would otherwise compare as a
    // negative number and not match.
    return std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin(),
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }) &&
           std::equal(std::begin(kIEND), std::end(kIEND), bytes.end() - 12,
                      [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); });
}

bool artPassesChecks(std::string_view bytes, std::string_view md5) {
    if (!dataIsValidPNG(bytes)) return false;
    // Text shorter than 32 characters cannot be a full MD5 in hex and counts as no checksum, so
    // the PNG test alone decides. Otherwise the comparison is exact, including upper and lower
    // case.
    return md5.size() < 32 || ztMD5Hex(bytes.data(), bytes.size()) == md5;
}

// ---- The cache

std::string ArtCache::getLoadingName(int type) {
    // load() compares the answer of getFileByCheckMD5 with this name to tell a miss from a hit, so
    // both have to ask with the same type.
    switch (type) {
        case 1: return "i_card_loading.png";
        case 2: return "s_card_loading.png";
        case 3: return "m_card_loading.png";
        case 4: return "f_card_loading.png";
        case 5: return "b_card_loading.png";
        default: return "empty.png";
    }
}

ArtCache* ArtCache::sharedArtCache() {
    static ArtCache* shared = ztMake<ArtCache>().detach();  // lives as long as the process
    return shared;
}

bool ArtCache::init() {
    useSharedFolder_ = true;
    return true;
}

bool ArtCache::initWithFolder(std::filesystem::path caches, platform::HttpClient* client) {
    useSharedFolder_ = false;
    caches_ = std::move(caches);
    client_ = client;
    return true;
}

ArtCache::~ArtCache() {
    // Requests still under way have this object as their delegate and would report to it after its
    // end. usedClient_ is set by the first download, so a cache that never started one has nothing
    // to cancel.
    if (usedClient_) usedClient_->cancelAllForDelegate(this);
}

std::filesystem::path ArtCache::caches() const { return useSharedFolder_ ? platform::cachesFolder() : caches_; }

platform::HttpClient& ArtCache::client() const { return client_ ? *client_ : GameHttp::sharedClient(); }

// Both files go together, so no half copy stays behind without the full picture it was made from.
// A file that is already missing is no error here.
void ArtCache::deleteFile(const std::filesystem::path& file, const std::filesystem::path& hdFile) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::remove(hdFile, ec);
}

std::string ArtCache::getFileByCheckMD5(const std::string& relative, const std::string& md5, int type) {
    const std::optional<ArtPaths> paths = ArtPaths::fromRelativePath(relative);
    if (!paths) return getLoadingName(type);
    const std::filesystem::path folder = caches();
    const std::optional<std::string> bytes = readFile(paths->full(folder));
    // The checksum belongs to the full picture, so that one is read although the half is handed
    // out. That the half exists follows from requestFinished, which writes it before the full file
    // takes its place.
    if (bytes && artPassesChecks(*bytes, md5)) return paths->half(folder).string();
    deleteFile(paths->half(folder), paths->full(folder));
    return getLoadingName(type);
}

std::string ArtCache::load(ZTObject* node, const std::string& relative, const std::string& md5, int type) {
    const std::string placeholder = getLoadingName(type);
    const std::optional<ArtPaths> paths = ArtPaths::fromRelativePath(relative);
    if (!paths) {
        gameLog.warn("art: a path of {} bytes was refused", relative.size());
        return placeholder;
    }
    const std::filesystem::path folder = caches();
    std::error_code ec;
    if (std::filesystem::exists(paths->full(folder), ec)) {
        const std::string file = getFileByCheckMD5(relative, md5, type);
        if (file != placeholder) return file;
        // The cached file failed its checks and is gone: fetch it again.
    }
    // No download will come: the node keeps its placeholder and waits for nothing.
    if (!downloadsAllowed_) return placeholder;

    KWUC* state = KWUC::sharedKWUC();
    // Comes before the running check: two nodes asking for "icon/1.png" give two waiting entries
    // but one download. A null node fetches the picture with nobody waiting for it.
    if (node) state->downloadCenterList().push_back(DownloadEntry::entry(node, relative, md5));
    std::vector<std::string>& running = state->downloadCardList();
    if (std::find(running.begin(), running.end(), relative) != running.end()) return placeholder;
    // Listed before the start, so that a failure reported at once finds the path to remove and
    // none is left behind to block later attempts.
    running.push_back(relative);
    startDownload(*paths, md5);
    return placeholder;
}

void ArtCache::startDownload(const ArtPaths& paths, const std::string& md5) {
    const std::filesystem::path folder = caches();
    auto request = platform::HttpRequest::download(paths.url(), paths.candidate(folder).string(),
                                                   paths.partial(folder).string());
    request->setAllowResume(true);
    const DownloadLimits& limits = DownloadLimits::shared();
    request->setMaxBodySize(limits.maxArtBytes);
    request->setMinimumRate(limits.minimumRate, limits.rateWindow);
    request->setDelegate(this);
    // requestFinished and requestFailed learn from this alone which picture they deal with:
    // "sourcePath" gives the paths back and "md5" the expected checksum.
    request->setUserInfo({{"urlAddress", paths.url()},
                          {"filename", std::filesystem::path(paths.hdRelative()).filename().string()},
                          {"savePath", paths.full(folder).string()},
                          {"sourcePath", paths.relative},
                          {"md5", md5},
                          {"type", "card"}});
    usedClient_ = &client();
    // Raised before the start, because either callback lowers it again.
    ++running_;
    gameLog.debug("art {}: download started", paths.hdRelative());
    usedClient_->start(request);
}

void ArtCache::requestFinished(platform::HttpRequest& request) {
    // Holds the cache until the method returns, even if an observer of the notification gives up
    // the last other reference.
    Ref<ArtCache> keep(this);
    --running_;
    const std::string relative = ztJsonString(ztJsonMember(request.userInfo(), "sourcePath"));
    const std::optional<ArtPaths> paths = ArtPaths::fromRelativePath(relative);
    if (!paths) return;
    const std::filesystem::path folder = caches();
    const std::filesystem::path candidate = paths->candidate(folder);
    gameLog.debug("art {}: status {}", paths->hdRelative(), request.responseStatusCode());

    // Stored only once it passes its checks and its half copy is written.
    std::string problem;
    // The candidate is still in the temp folder, so a bad file is never where load() looks for a
    // cached picture.
    const std::optional<std::string> bytes = readFile(candidate);
    if (!bytes || !artPassesChecks(*bytes, ztJsonString(ztJsonMember(request.userInfo(), "md5")))) {
        problem = "it is not the expected PNG file";
    } else if (std::string why; !(halfImageWriter_ ? halfImageWriter_(candidate, paths->half(folder), &why)
                                                   : writeHalfImage(candidate, paths->half(folder), &why))) {
        problem = why;
    } else {
        std::error_code ec;
        // The full file moves last, because load() takes its presence as the sign of a stored
        // picture. An interruption before the rename leaves at most a half copy, and the next
        // load() downloads again.
        std::filesystem::create_directories(paths->full(folder).parent_path(), ec);
        std::filesystem::rename(candidate, paths->full(folder), ec);
        if (ec) problem = "cannot store it: " + ec.message();
    }
    // The text alone decides between failure and success, so a halfImageWriter_ that answers false
    // must also give a reason that is not empty.
    if (!problem.empty()) {
        gameLog.warn("art {}: not stored: {}", paths->hdRelative(), problem);
        // The half copy may already be written when the rename fails, so it is removed along with
        // the candidate.
        deleteFile(candidate, paths->half(folder));
        dropWaiting(relative);
        return;
    }
    gameLog.debug("art {}: stored", paths->hdRelative());
    ZTNotificationCenter::defaultCenter().postNotificationName("DOWNLOADCOMPLETE", ZTString::stringWithString(relative));
}

void ArtCache::requestFailed(platform::HttpRequest& request) {
    Ref<ArtCache> keep(this);
    --running_;
    const std::string relative = ztJsonString(ztJsonMember(request.userInfo(), "sourcePath"));
    gameLog.warn("art: download failed ({})", request.failure() == platform::HttpRequest::Failure::Status
                                                   ? fmt::format("status {}", request.responseStatusCode())
                                                   : request.error());
    // No file is deleted here, unlike after a failed check, so bytes kept in the partial file can
    // serve the next attempt.
    dropWaiting(relative);
}

void ArtCache::dropWaiting(const std::string& relative) {
    KWUC* state = KWUC::sharedKWUC();
    std::erase(state->downloadCardList(), relative);
    // Removes the entries of all nodes waiting for this path; each of them has to call load()
    // again to be listed anew.
    std::erase_if(state->downloadCenterList(), [&](const Ref<DownloadEntry>& e) { return e->str == relative; });
}

bool ArtCache::writeHalfImage(const std::filesystem::path& full, const std::filesystem::path& half,
                              std::string* error) {
    platform::RGBAImage image;
    std::string why;
    // A file can pass the signature and checksum tests and still not decode; it is refused here,
    // before anything is written.
    if (!platform::readPNG(full, image, &why)) {
        if (error) *error = "it does not decode: " + why;
        return false;
    }
    // Integer division drops an odd last row or column, and the lower bound keeps a thin picture
    // from vanishing: 1x7 becomes 1x3.
    platform::RGBAImage small(std::max(1, image.width / 2), std::max(1, image.height / 2));
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) halfPixel(image, x, y, small.at(x, y));
    }
    std::error_code ec;
    // The error is not looked at here, since a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(half.parent_path(), ec);
    const std::filesystem::path temporary = half.string() + ".new";
    if (!platform::writePNG(temporary, small, &why)) {
        std::filesystem::remove(temporary, ec);
        if (error) *error = "cannot write the half image: " + why;
        return false;
    }
    // The picture is complete before it gets its final name, so a reader of the half path does not
    // meet one that is partly written.
    std::filesystem::rename(temporary, half, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        if (error) *error = "cannot write the half image: " + ec.message();
        return false;
    }
    return true;
}
