#pragma once
// StageMan: makes sure the stage background of the next battle is on the
// device before the battle scene is built, then tells its caller.
//
// A background is named by KWUC fightBG, a path under the caches folder
// without extension ("stage_bg/n000"). It is ready when its texture
// "<caches>/<name>_SceneSheet-hd.pvr.ztz" exists. Otherwise the loader fetches
// "<content host>/<name>.zip" into "<caches>/<name>.zip" (through a partial
// file in the caches' temp folder that a later attempt continues with a Range
// request), unpacks it into "<caches>/stage_bg/" (StageArchive), deletes the
// archive and checks again. It waits for its download in KWUC
// downloadCenterList like the art nodes do: "DOWNLOADCOMPLETE" with the
// archive's address as its object hands the entry back (downloadCallBack), and
// two loaders of one background share one download.
//
// Each check that finds the texture missing counts; the fourth miss ends the
// loader's work, so a broken archive costs at most three downloads. The
// loader then tells its caller that the background could not be made ready
// (stageFailed), as it does when the download fails or the name is refused,
// so the caller never waits for a call that does not come.
//
// The loader is a node that is never shown. Nobody keeps it but its waiting
// entry: it lives while it waits for a download and goes once it has called
// back. Main thread only.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTNode.h"
#include "game/foundation/state/KWUC.h"
#include "platform/http/HttpClient.h"

class StageMan;
class ZTLayer;

// What a caller of StageMan::loadStageBG implements to be called back; a
// layer that does not implement it is not called.
class StageReceiver {
public:
    virtual ~StageReceiver() = default;
    // The background is on the device: the battle scene can be built.
    virtual void enterStage(StageMan* loader) = 0;
    // It could not be made ready (refused name, failed download, archive
    // without the texture three times); a later loader may try again.
    virtual void stageFailed(StageMan* loader) = 0;
};

// The files and address of one background.
struct StagePaths {
    // Nothing when the name is not a plain relative path under "stage_bg/"
    // of safe characters (letters, digits, "_", "-"), at most 64 bytes.
    static std::optional<StagePaths> fromName(std::string_view name);

    std::string name;  // "stage_bg/n000"
    std::string leaf;  // "n000"

    // "<scheme>://<contentHost>/stage_bg/n000.zip" of the shared Settings.
    std::string url() const;
    std::filesystem::path archive(const std::filesystem::path& caches) const;  // <caches>/stage_bg/n000.zip
    std::filesystem::path partial(const std::filesystem::path& caches) const;  // <caches>/temp/n000.zip__
    std::filesystem::path texture(const std::filesystem::path& caches) const;  // ..._SceneSheet-hd.pvr.ztz
    std::filesystem::path sheet(const std::filesystem::path& caches) const;    // ..._SceneSheet.plist
    static std::filesystem::path unpackFolder(const std::filesystem::path& caches);  // <caches>/stage_bg
};

class StageMan : public ZTNode, public DownloadCallBackReceiver, public platform::HttpRequestDelegate {
    ZT_CLASS(StageMan)

public:
    // The misses after which a loader gives up.
    static constexpr int kMaxAttempts = 3;

    // Starts a loader for the background of KWUC fightBG that calls `receiver`
    // back (when it implements StageReceiver). When the background is already
    // there the call-back comes before this returns and nothing is requested.
    static void loadStageBG(ZTLayer* receiver);
    // The same for a background named here (tests, tools).
    static void loadStageBG(ZTLayer* receiver, const std::string& name);

    using ZTNode::init;
    virtual bool initLoadStageBG(ZTLayer* receiver, const std::string& name);
    ~StageMan() override;

    // One attempt: call back when the texture is there, else count the miss
    // and unpack the archive lying on the device or fetch it.
    void downloadStageFile();
    // Unpacks the archive into "stage_bg", deletes it, and checks again.
    void unZipStageFile(const std::string& archive, const std::string& downloadPath, const std::string& filePath);
    // KWUC hands the entry back once the archive's download ended.
    void downloadCallBack(DownloadEntry* entry) override;
    // Tells the receiver that the background is ready.
    void enterStage();

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    int retryCounter() const { return retryCounter_; }
    const std::string& backgroundName() const { return name_; }

private:
    std::filesystem::path caches() const;
    // Tells the receiver that the background could not be made ready.
    void fail();
    // The download of `url` ended without an archive: every loader waiting
    // for it is told, and the address is freed for a later loader.
    static void dropWaiting(const std::string& url);

    std::unique_ptr<platform::HttpQueue> queue_;
    // The layer to call back: not retained; a layer that goes first is not called.
    ZTWeak<ZTLayer> parentLayer_;
    int retryCounter_ = 0;
    std::string name_;
    std::optional<StagePaths> paths_;
    bool done_ = false;
};
