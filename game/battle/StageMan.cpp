/*
 * Drives a loader through a cycle of check, unpack and download until the background's texture
 * exists or the attempts run out. Downloads are shared through two lists in KWUC: one holds the
 * waiting entries, the other the addresses being fetched, and the archive's address is the key in
 * both. A finished request is announced by notification and comes back through the entry, while a
 * failed one is cleared from both lists here. Either way the loader reports to its layer once,
 * guarded by done_.
 */
#include "game/battle/StageMan.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>
#include <vector>

#include "engine/core/base/ZTNotificationCenter.h"
#include "engine/core/nodes/ZTLayer.h"
#include "game/battle/StageArchive.h"
#include "game/foundation/download/DownloadLimits.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/Settings.h"
#include "platform/fs/Folders.h"
#include "platform/log/Log.h"

using platform::log::gameLog;

namespace {

constexpr std::string_view kFolder = "stage_bg/";
constexpr std::size_t kMaxLeafLength = 64;

// The error code form does not throw: a missing or unreadable path, or a folder, counts as no
// file.
bool fileExists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

// ---- Paths

std::optional<StagePaths> StagePaths::fromName(std::string_view name) {
    // The leaf may hold neither a slash nor a dot, so the name cannot climb out of the folder or
    // reach a deeper one: "stage_bg/n000" gives "n000", while "stage_bg/a/b" and "stage_bg/../a"
    // are refused.
    if (!name.starts_with(kFolder)) return std::nullopt;
    const std::string_view leaf = name.substr(kFolder.size());
    if (leaf.empty() || leaf.size() > kMaxLeafLength) return std::nullopt;
    const bool plain = std::all_of(leaf.begin(), leaf.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    if (!plain) return std::nullopt;
    return StagePaths{std::string(name), std::string(leaf)};
}

// The result is also the key that loaders of one background share, compared as exact text.
std::string StagePaths::url() const {
    const Settings& settings = Settings::shared();
    return fmt::format("{}://{}/{}.zip", settings.scheme, settings.contentHost, name);
}

std::filesystem::path StagePaths::archive(const std::filesystem::path& caches) const {
    return caches / (name + ".zip");
}

// Uses the leaf, not the name, so the partial file lies directly in "temp".
std::filesystem::path StagePaths::partial(const std::filesystem::path& caches) const {
    return caches / "temp" / (leaf + ".zip__");
}

std::filesystem::path StagePaths::texture(const std::filesystem::path& caches) const {
    return caches / (name + "_SceneSheet-hd.pvr.ztz");
}

std::filesystem::path StagePaths::sheet(const std::filesystem::path& caches) const {
    return caches / (name + "_SceneSheet.plist");
}

// Entry names are taken relative to this folder, so an archive must hold
// "n000_SceneSheet-hd.pvr.ztz" at its top level. One stored under "stage_bg/" would land in
// "stage_bg/stage_bg" and count as a miss.
std::filesystem::path StagePaths::unpackFolder(const std::filesystem::path& caches) { return caches / "stage_bg"; }

// ---- The loader

void StageMan::loadStageBG(ZTLayer* receiver) { loadStageBG(receiver, KWUC::sharedKWUC()->fightBG()); }

void StageMan::loadStageBG(ZTLayer* receiver, const std::string& name) {
    // Kept by its waiting entry while it waits; otherwise done when this returns.
    Ref<StageMan> loader = ztMake<StageMan>(ZT_INIT(initLoadStageBG, receiver, name));
}

bool StageMan::initLoadStageBG(ZTLayer* receiver, const std::string& name) {
    if (!ZTNode::init()) return false;
    // The receiver, name and queue are set before the first attempt, because that attempt may call
    // back or add a request before this method returns.
    parentLayer_ = receiver;
    retryCounter_ = 0;
    name_ = name;
    queue_ = std::make_unique<platform::HttpQueue>(GameHttp::sharedClient());
    queue_->go();
    paths_ = StagePaths::fromName(name);
    if (!paths_) {
        gameLog.warn("stage background: a name of {} bytes was refused", name.size());
        fail();
        // Not false: the refusal has already been reported through fail(), and the object itself
        // is valid.
        return true;
    }
    downloadStageFile();
    return true;
}

StageMan::~StageMan() = default;

std::filesystem::path StageMan::caches() const { return platform::cachesFolder(); }

void StageMan::downloadStageFile() {
    if (done_ || !paths_) return;
    const std::filesystem::path folder = caches();
    // Tested before counting, so a texture that arrives with the third attempt is still accepted.
    if (fileExists(paths_->texture(folder))) {
        enterStage();
        return;
    }
    // With nothing on the device, misses 1, 2 and 3 each lead to a download and the fourth, 4 > 3,
    // gives up. An archive already lying there uses up miss 1, which leaves two downloads. The
    // count also ends the mutual calls between this method and unZipStageFile.
    if (++retryCounter_ > kMaxAttempts) {
        gameLog.warn("stage background {}: still missing after {} attempts", paths_->leaf, kMaxAttempts);
        fail();
        return;
    }
    const std::filesystem::path archive = paths_->archive(folder);
    const std::string url = paths_->url();
    if (fileExists(archive)) {
        unZipStageFile(archive.string(), url, paths_->texture(folder).string());
        return;
    }

    KWUC* state = KWUC::sharedKWUC();
    DownloadEntry* entry = DownloadEntry::entry(this, url, "");
    entry->savePath = archive.string();
    entry->fileSavePath = paths_->texture(folder).string();
    // Joined before looking for a running download: a second loader of the same address leaves a
    // few lines below and is served by the first one's request through this entry.
    state->downloadCenterList().push_back(entry);
    std::vector<std::string>& running = state->downloadCardList();
    if (std::find(running.begin(), running.end(), url) != running.end()) return;
    running.push_back(url);

    std::error_code ec;
    std::filesystem::create_directories(archive.parent_path(), ec);
    std::filesystem::create_directories(paths_->partial(folder).parent_path(), ec);
    auto request = platform::HttpRequest::download(url, archive.string(), paths_->partial(folder).string());
    request->setAllowResume(true);
    const DownloadLimits& limits = DownloadLimits::shared();
    // The same bound as the archive reader's default, so the download and the reader agree on the
    // largest archive.
    request->setMaxBodySize(StageArchiveLimits{}.maxArchiveBytes);
    request->setMinimumRate(limits.minimumRate, limits.rateWindow);
    request->setDelegate(this);
    // requestFinished and requestFailed read "downloadPath" back from here to find the waiting
    // entries, and requestFinished passes over a request whose "type" is not "stage".
    request->setUserInfo({{"downloadPath", url},
                          {"savePath", archive.string()},
                          {"fileSavePath", paths_->texture(folder).string()},
                          {"type", "stage"}});
    gameLog.debug("stage background {}: download started", paths_->leaf);
    queue_->addRequest(request);
}

// Works from paths_ and the archive argument; the address and texture path are not used. A refusal
// is logged but does not end the loader, since the following check counts it as a miss and may
// fetch the archive again.
void StageMan::unZipStageFile(const std::string& archive, const std::string&, const std::string&) {
    if (done_ || !paths_) return;
    const std::filesystem::path folder = caches();
    std::string why;
    if (!unpackStageArchive(archive, StagePaths::unpackFolder(folder), &why)) {
        gameLog.warn("stage background {}: archive refused: {}", paths_->leaf, why);
    }
    // Gone either way: a refused archive is fetched again, not unpacked again.
    std::error_code ec;
    std::filesystem::remove(archive, ec);
    // The texture decides, as on every attempt.
    downloadStageFile();
}

// When two loaders shared a download, the first one called unpacks the archive and deletes it. The
// second then finds no file at savePath, goes through downloadStageFile and meets the texture
// there.
void StageMan::downloadCallBack(DownloadEntry* entry) {
    if (!entry || done_) return;
    // The waiting entry may have been the last holder of this loader, so it is kept alive until
    // the call returns.
    Ref<StageMan> keep(this);
    if (fileExists(entry->savePath)) {
        unZipStageFile(entry->savePath, entry->str, entry->fileSavePath);
    } else {
        downloadStageFile();
    }
}

void StageMan::enterStage() {
    if (done_) return;
    // Set before the receiver is called, so that whatever the receiver starts cannot bring a
    // second report from this loader.
    done_ = true;
    // The lock keeps the layer alive during the call. A layer that is gone gives null, the cast of
    // null stays null, and nobody is called.
    Ref<ZTLayer> layer = parentLayer_.lock();
    if (auto* receiver = dynamic_cast<StageReceiver*>(layer.get())) receiver->enterStage(this);
}

// Shares done_ with enterStage, so a loader reports success or failure, never both.
void StageMan::fail() {
    if (done_) return;
    done_ = true;
    Ref<ZTLayer> layer = parentLayer_.lock();
    if (auto* receiver = dynamic_cast<StageReceiver*>(layer.get())) receiver->stageFailed(this);
}

void StageMan::requestFinished(platform::HttpRequest& request) {
    // Observers of the notification below may drop the entry that holds this loader while this
    // method still runs.
    Ref<StageMan> keep(this);
    if (ztJsonString(ztJsonMember(request.userInfo(), "type")) != "stage") return;
    const std::string url = ztJsonString(ztJsonMember(request.userInfo(), "downloadPath"));
    gameLog.debug("stage background: download ended (status {})", request.responseStatusCode());
    // Nothing is unpacked here: loaders waiting for this address, this one included, go on from
    // downloadCallBack.
    ZTNotificationCenter::defaultCenter().postNotificationName("DOWNLOADCOMPLETE", ZTString::stringWithString(url));
}

void StageMan::requestFailed(platform::HttpRequest& request) {
    // dropWaiting takes this loader's own entry off the list, which could otherwise destroy it in
    // the middle of the call.
    Ref<StageMan> keep(this);
    const std::string url = ztJsonString(ztJsonMember(request.userInfo(), "downloadPath"));
    gameLog.warn("stage background: download failed ({})",
                 request.failure() == platform::HttpRequest::Failure::Status
                     ? fmt::format("status {}", request.responseStatusCode())
                     : request.error());
    dropWaiting(url);
}

void StageMan::dropWaiting(const std::string& url) {
    KWUC* state = KWUC::sharedKWUC();
    // The address is freed before anyone is told; a loader started from a stageFailed call would
    // otherwise find it still marked as running and wait for a download that has ended.
    std::erase(state->downloadCardList(), url);
    // Taken out first, told after: a told caller may start a new loader at once.
    std::vector<Ref<DownloadEntry>> waiting;
    // The references copied into waiting keep the entries, and the loaders they hold, alive after
    // the list lets go of them.
    std::erase_if(state->downloadCenterList(), [&](const Ref<DownloadEntry>& e) {
        if (e->str != url) return false;
        waiting.push_back(e);
        return true;
    });
    for (const Ref<DownloadEntry>& entry : waiting) {
        // The loader that made the request is told here as well, through its own entry. An entry
        // whose object is not a StageMan is passed over.
        if (auto* loader = dynamic_cast<StageMan*>(entry->obj.get())) loader->fail();
    }
}
