#pragma once
// The start-up calls of the login scene, without the drawing: before the
// player can sign in, the client version ("system/getclientversion/p/<channel
// code>"), the two database versions ("system/getdbversion"), a whole-file
// download of each database whose version differs (the user database first),
// and the zone list ("system/getserver"), each step sent only after the
// previous reply. A later entry of the run (after a logout) asks for the zone
// list at once.
//
// The calls are POSTs with an empty body on the channel host (KWUC hockName
// before the game servers' domain), read with CryptMan's plain reader. A
// transport failure, a reply that gives no payload, or a client-version reply
// without a readable version shows the alert "网络错误，请稍后重试" on the
// login layer and leaves the chain where it was; so do database versions
// that are no numbers (no file is fetched by a made-up version) and a zone
// list without a zone to log in to. Only a readable version higher than the
// client's stops the chain for good. A database download that fails
// (the transport, no progress for a while, a file past the size cap, a full
// disk, a file that fails its checks) leaves the old file in place and is
// told to the layer (startupDownloadFailed), which offers retryDownload(); a
// full disk is told as such (kStorageFullAlert), and so is a database whose
// place holds a folder (kLocalDataAlert: nothing is fetched, as nothing could
// take its place, until the player clears it). A game database that is
// damaged (SqlMan checkForDamage: marked by a query of an earlier run, or its
// pages fail their check) is fetched at the server's version as one of
// another version is.
//
// The login layer is held weakly; it receives what it shows through
// StartupCallsView when it implements it. Main thread only.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/core/base/ZTObject.h"
#include "engine/core/base/ZTWeak.h"
#include "game/foundation/download/DatabaseDownload.h"
#include "game/foundation/ui/FoundationUI.h"
#include "game/foundation/ui/LocalDataFault.h"
#include "platform/http/HttpClient.h"

class ZTNode;

// What the login scene shows of the start-up calls.
class StartupCallsView {
public:
    virtual ~StartupCallsView() = default;
    // The client is not the server's version: the red label "游戏客户端版本过低,
    // 请先更新客户端"; the chain stops for good.
    virtual void startupOldClient() = 0;
    // A download begins: the progress dialog is made (the first time) and shown.
    virtual void startupShowProgress() = 0;
    // The queue started a download: "UserData" or "GameData" on the dialog.
    virtual void startupDownloadStarted(const std::string& label) = 0;
    // The overall progress of the download, 0 to 1.
    virtual void startupProgress(double fraction) = 0;
    // Both databases match: the dialog closes, if it was shown.
    virtual void startupCloseProgress() = 0;
    // The zone list arrived (an array with a zone to log in to, isUsableZoneList).
    virtual void startupZones(const nlohmann::json& zones) = 0;
    // A database download failed; the old file stays. The scene shows the
    // failure and may call retryDownload().
    virtual void startupDownloadFailed(const std::string& label, const std::string& reason) = 0;
};

class StartupCalls : public ZTObject, public ZTAlertCommander, public platform::HttpRequestDelegate {
    ZT_CLASS(StartupCalls)

public:
    static constexpr const char* kOldClientText = "游戏客户端版本过低, 请先更新客户端";
    static constexpr const char* kNetworkAlert = "网络错误，请稍后重试";
    // A database download that the disk could not take.
    static constexpr const char* kStorageFullAlert = localdata::kStorageFullText;
    // A database whose place holds something that is no file (a folder): it
    // can neither be read nor replaced until the player clears it.
    static constexpr const char* kLocalDataAlert = localdata::kFaultText;

    enum class State {
        Idle,
        ClientVersion,   // waiting for the client version
        OldClient,       // stopped by an old client (final)
        DbVersions,      // waiting for the database versions
        UserDownload,    // downloading the user database
        GameDownload,    // downloading the game database
        ZoneList,        // waiting for the zone list
        Zones,           // the zone list arrived
    };

    // On the login layer (held weakly), with the application's version string.
    bool initWithLayer(ZTNode* layer, std::string clientVersion);
    ~StartupCalls() override;

    void loadClientVersion();
    void loadServerUserDBVersion();
    void loadServerList();
    // Starts the user-database download (the user database closed first).
    void updateUserDBFile();
    // Checks the game database for damage, compares its version and either
    // asks for the zone list or starts the game-database download (damaged or
    // of another version).
    void loadServerGameDBVersion();
    // Starts again the download that failed (continuing its partial file).
    void retryDownload();
    // Sends again the call or download that failed; nothing when none failed.
    void retry();

    State state() const { return state_; }
    // Whether the last step failed (the alert or startupDownloadFailed was shown).
    bool failed() const { return failed_; }
    int serverUserDBVersion() const { return serverUserDBVersion_; }
    int serverGameDBVersion() const { return serverGameDBVersion_; }
    const std::string& clientVersion() const { return clientVersion_; }

    // The reply's "f_version" against the client's version string. Text or a
    // number ("%@": a number in its shortest form); well-formed is one to
    // eight whole numbers of at most nine digits joined by points ("1.2.10").
    // Same: the texts are equal. Newer: both well-formed and the server's
    // greater, part by part (a missing part is 0) -- only then is the client
    // stopped. Older: both well-formed and not greater (the client is newer
    // than the server knows; it goes on). Malformed: missing, null, an object,
    // a list, or any other text -- the retry alert, as a reply without a payload.
    enum class VersionVerdict { Same, Newer, Older, Malformed };
    static VersionVerdict compareClientVersion(const nlohmann::json& fVersion, const std::string& clientVersion);
    // The alert text of the last failed download: kLocalDataAlert when the
    // database's place holds no file, kStorageFullAlert when the download
    // could not be written, else kNetworkAlert.
    const char* downloadFailureText() const;
    // A database is downloaded when the two versions differ, in either
    // direction: the server's number wins.
    static bool versionDiffers(int local, int server) { return local != server; }

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;
    // The failure alert was confirmed: retry().
    void zTAClose(ZTAlert* alert) override;

private:
    StartupCallsView* view() const;
    void send(const std::string& path, const char* action, State next);
    void fail();
    void startDownload(DatabaseKind kind);
    void downloadEnded(DatabaseKind kind, bool ok, const std::string& error);

    ZTWeak<ZTNode> layer_;
    std::string clientVersion_;
    State state_ = State::Idle;
    bool failed_ = false;
    bool progressShown_ = false;
    bool localFault_ = false;  // the last download failed on the database's place
    int serverUserDBVersion_ = 0;
    int serverGameDBVersion_ = 0;
    DatabaseKind lastDownload_ = DatabaseKind::User;
    // The last call sent, for retry().
    std::string lastPath_;
    std::string lastAction_;
    std::unique_ptr<DatabaseDownload> download_;
    // The last call, cancelled when this goes. Held as the request itself, not
    // through its client, so that this may outlive the client.
    std::shared_ptr<platform::HttpRequest> request_;
};
