/*
 * Drives the start-up chain as a state machine that moves on as replies arrive. send() records the
 * state, path and action of a call; requestFinished() picks its branch by that action and starts
 * the next step, while startDownload() hands over to DatabaseDownload and is answered in
 * downloadEnded(). A failure sets failed_ but leaves state_ alone, so that retry() knows which
 * step to repeat. Methods that call out to the view, the alert or the network hold a Ref to this
 * first, because such a call could release the last reference while the method still uses its
 * members.
 */
#include "game/entry/StartupCalls.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/nodes/ZTNode.h"
#include "game/entry/ZoneList.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/json/JsonFigure.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/ui/FoundationUI.h"
#include "platform/fs/Folders.h"
#include "platform/log/Log.h"

using nlohmann::json;
using platform::log::gameLog;

namespace {

// requestFinished() compares the "action" in a request's user info with these to tell the replies
// apart. They are labels separate from the paths: the zone list is fetched from "system/getserver"
// but carries "getserverlist".
constexpr const char* kClientVersionAction = "getclientversion";
constexpr const char* kDbVersionAction = "getuserdbversion";
constexpr const char* kServerListAction = "getserverlist";

}  // namespace

// Sends nothing by itself. The caller then enters the chain at loadClientVersion(), or at
// loadServerList() to skip the version checks.
bool StartupCalls::initWithLayer(ZTNode* layer, std::string clientVersion) {
    layer_ = layer;
    clientVersion_ = std::move(clientVersion);
    return true;
}

// The request was given this object as its delegate, so it is cancelled here; otherwise its reply
// could arrive after the object is gone.
StartupCalls::~StartupCalls() {
    download_.reset();
    if (request_) request_->cancel();
}

// Null when the layer is gone or does not implement StartupCallsView, so callers test the result
// before use.
StartupCallsView* StartupCalls::view() const { return dynamic_cast<StartupCallsView*>(layer_.get()); }

namespace {

// The parts of a well-formed version ("1.2.10"), or nothing.
std::optional<std::vector<long>> versionParts(const std::string& text) {
    // Cuts the text at each point: "1.2.10" gives 1, 2 and 10. The loop ends only at a part that
    // reaches the end of the text, so "1.2." comes round once more, finds an empty part and gives
    // nothing, as does an empty text.
    std::vector<long> parts;
    std::size_t at = 0;
    for (;;) {
        std::size_t end = text.find('.', at);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(at, end - at);
        // The limit of nine digits keeps a part at 999999999 or less, which fits a 32-bit long, so
        // std::stol below cannot throw. The size test runs before the push, so it is the ninth
        // part that is refused.
        if (part.empty() || part.size() > 9 || parts.size() == 8 ||
            part.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        parts.push_back(std::stol(part));
        if (end == text.size()) return parts;
        at = end + 1;
    }
}

}  // namespace

StartupCalls::VersionVerdict StartupCalls::compareClientVersion(const json& fVersion,
                                                                const std::string& clientVersion) {
    if (!fVersion.is_string() && !fVersion.is_number()) return VersionVerdict::Malformed;
    const std::optional<std::string> text = ztJsonText(fVersion);
    if (!text) return VersionVerdict::Malformed;
    // Equal texts match before their form is looked at, so a client version that is not made of
    // numbers still passes when the server names the same one.
    if (*text == clientVersion) return VersionVerdict::Same;
    const std::optional<std::vector<long>> server = versionParts(*text);
    if (!server) return VersionVerdict::Malformed;
    // A client version of another form cannot be ordered: any other version stops it.
    const std::optional<std::vector<long>> client = versionParts(clientVersion);
    if (!client) return VersionVerdict::Newer;
    // Compares numbers, not text: server "1.10" against client "1.9" is 1 = 1, then 10 > 9, so
    // Newer. The shorter list is padded with zeros, and the first differing part decides.
    for (std::size_t i = 0; i < std::max(server->size(), client->size()); ++i) {
        const long s = i < server->size() ? (*server)[i] : 0;
        const long c = i < client->size() ? (*client)[i] : 0;
        if (s != c) return s > c ? VersionVerdict::Newer : VersionVerdict::Older;
    }
    // Reached when the texts differ but the numbers do not, as with "1.2" and "1.2.0"; the chain
    // goes on as for an older server version.
    return VersionVerdict::Older;
}

const char* StartupCalls::downloadFailureText() const {
    // Tested first because a blocked place ends the attempt before download_ is started: it may
    // still be null, or hold the failure of an earlier attempt.
    if (localFault_) return kLocalDataAlert;
    const bool storage = download_ && download_->failure() == platform::HttpRequest::Failure::Storage;
    return storage ? kStorageFullAlert : kNetworkAlert;
}

namespace {

// The file of a database in the caches folder.
std::filesystem::path databaseFile(DatabaseKind kind) {
    const Settings& settings = Settings::shared();
    return platform::cachesFolder() / (kind == DatabaseKind::User ? settings.userDbName : settings.dbName);
}

// Whether the database's place holds something that is no file (a folder):
// the game cannot read it, and no download can take its place.
bool placeTaken(const std::filesystem::path& file) {
    // The error_code overloads report trouble without throwing. A file that does not exist yet is
    // not a taken place, so a first download can go ahead.
    std::error_code ec;
    return std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec);
}

}  // namespace

// ---- The three calls

void StartupCalls::send(const std::string& path, const char* action, State next) {
    Ref<StartupCalls> keep(this);
    state_ = next;
    // Cleared before sending, so that retry() does nothing while the new call is under way.
    failed_ = false;
    lastPath_ = path;
    lastAction_ = action;
    request_ = GameHttp::postEmpty(KWUC::sharedKWUC()->hockName(), path, action, this);
    if (!request_) {
        gameLog.warn("startup {}: not sent, the channel code is not a host name", path);
        fail();
        return;
    }
    gameLog.debug("startup {}: sent", path);
}

void StartupCalls::loadClientVersion() {
    send("system/getclientversion/p/" + Settings::shared().channel, kClientVersionAction, State::ClientVersion);
}

void StartupCalls::loadServerUserDBVersion() { send("system/getdbversion", kDbVersionAction, State::DbVersions); }

void StartupCalls::loadServerList() { send("system/getserver", kServerListAction, State::ZoneList); }

void StartupCalls::fail() {
    // Set before the alert goes up: confirming it calls zTAClose() and then retry(), which acts
    // only on a failed step.
    failed_ = true;
    FoundationUI::shared().showAlert(std::string(kNetworkAlert), layer_.get(), this);
}

void StartupCalls::retry() {
    if (!failed_) return;
    switch (state_) {
        case State::UserDownload:
        case State::GameDownload:
            retryDownload();
            break;
        case State::ClientVersion:
        case State::DbVersions:
        case State::ZoneList:
        {
            // Copied because send() takes its arguments by reference and pointer and assigns these
            // same members while using them.
            const std::string path = lastPath_;
            const std::string action = lastAction_;
            send(path, action.c_str(), state_);
        }
            break;
        case State::Idle:
        case State::OldClient:
        case State::Zones:
            break;
    }
}

void StartupCalls::zTAClose(ZTAlert* /*alert*/) {
    Ref<StartupCalls> keep(this);
    retry();
}

void StartupCalls::requestFailed(platform::HttpRequest& request) {
    Ref<StartupCalls> keep(this);
    gameLog.debug("startup {}: failed ({})", ztJsonString(ztJsonMember(request.userInfo(), "action")), request.error());
    fail();
}

void StartupCalls::requestFinished(platform::HttpRequest& request) {
    Ref<StartupCalls> keep(this);
    // Locked for the whole reply, so the layer handed to the loading display and to CryptMan
    // cannot go away in between.
    Ref<ZTNode> layer = layer_.lock();
    const std::string action = ztJsonString(ztJsonMember(request.userInfo(), "action"));
    gameLog.debug("startup {}: status {}", action, request.responseStatusCode());
    FoundationUI::shared().closeLoading(layer.get());
    // Replies without a payload ("r" not 1, nothing readable) fail like the transport.
    const json payload = CryptMan::sharedCryptMan()->decryptWithDictNotCheck(request.responseString(), layer.get());
    if (payload.is_null()) {
        fail();
        return;
    }

    if (action == kClientVersionAction) {
        switch (compareClientVersion(ztJsonMember(payload, "f_version"), clientVersion_)) {
            case VersionVerdict::Same:
                loadServerUserDBVersion();
                return;
            case VersionVerdict::Older:
                gameLog.warn("startup: the server knows an older client version; going on");
                loadServerUserDBVersion();
                return;
            case VersionVerdict::Malformed:
                // Only a version the client can read may stop it for good.
                gameLog.warn("startup: the client version reply holds no version");
                fail();
                return;
            case VersionVerdict::Newer:
                break;
        }
        gameLog.warn("startup: the client is older than the server's version");
        // failed_ stays false here, so retry() has nothing to repeat and the chain remains
        // stopped.
        state_ = State::OldClient;
        if (StartupCallsView* v = view()) v->startupOldClient();
    } else if (action == kDbVersionAction) {
        // A version that is no number names no file to fetch.
        const std::optional<int> user = ztJsonFigureOf(payload, "f_userdb_version");
        const std::optional<int> game = ztJsonFigureOf(payload, "f_db_version");
        if (!user || !game) {
            gameLog.warn("startup: the database versions reply holds no version");
            fail();
            return;
        }
        // Both numbers are stored before any download starts, since startDownload() reads them for
        // its request. A retried download therefore uses the same versions without asking the
        // server again.
        serverUserDBVersion_ = *user;
        serverGameDBVersion_ = *game;
        if (versionDiffers(UserMan::sharedUserMan()->getDBVersion(), serverUserDBVersion_)) {
            updateUserDBFile();
        } else {
            loadServerGameDBVersion();
        }
    } else if (action == kServerListAction) {
        // A list without a zone to log in to would leave the player nothing to tap.
        if (!isUsableZoneList(payload)) {
            gameLog.warn("startup: the zone list holds no zone");
            fail();
            return;
        }
        state_ = State::Zones;
        if (StartupCallsView* v = view()) v->startupZones(payload);
    }
}

// ---- The database downloads

void StartupCalls::loadServerGameDBVersion() {
    SqlMan* sql = SqlMan::sharedSqlMan();
    // A damaged file is fetched again whatever version it still reads; checked
    // before its version is read from it.
    const std::string damage = sql->checkForDamage();
    if (!damage.empty()) {
        gameLog.warn("startup: the game database is damaged ({}): fetched again", damage);
        startDownload(DatabaseKind::Game);
        return;
    }
    if (!versionDiffers(sql->getDBVersion(), serverGameDBVersion_)) {
        // A dialog opened for the user database is still up when the game database turns out to
        // match. No game download follows to close it, so it is closed here.
        if (progressShown_) {
            if (StartupCallsView* v = view()) v->startupCloseProgress();
        }
        loadServerList();
        return;
    }
    startDownload(DatabaseKind::Game);
}

void StartupCalls::updateUserDBFile() { startDownload(DatabaseKind::User); }

void StartupCalls::retryDownload() {
    // Checks the state as well as failed_, because the scene may call this directly, and a failed
    // call must not start a download.
    if (failed_ && (state_ == State::UserDownload || state_ == State::GameDownload)) startDownload(lastDownload_);
}

void StartupCalls::startDownload(DatabaseKind kind) {
    Ref<StartupCalls> keep(this);
    const bool user = kind == DatabaseKind::User;
    state_ = user ? State::UserDownload : State::GameDownload;
    failed_ = false;
    localFault_ = false;
    lastDownload_ = kind;
    if (StartupCallsView* v = view()) v->startupShowProgress();
    progressShown_ = true;

    // The game's connection goes before its file is replaced.
    auto close = [user] {
        if (user) {
            UserMan::sharedUserMan()->closeMyDB(true);
        } else {
            SqlMan::sharedSqlMan()->closeMyDB(true);
        }
    };
    close();
    // Checked after closing and before any transfer, so a folder in the way is reported at once
    // through the same path as a failed download.
    if (placeTaken(databaseFile(kind))) {
        gameLog.warn("startup: the {} database's place holds no file", user ? "user" : "game");
        downloadEnded(kind, false, "the database's place holds no file");
        return;
    }

    const Settings& settings = Settings::shared();
    DatabaseDownload::Request request;
    request.kind = kind;
    request.version = user ? serverUserDBVersion_ : serverGameDBVersion_;
    request.fileName = user ? settings.userDbName : settings.dbName;
    request.label = user ? "UserData" : "GameData";
    request.target = databaseFile(kind);
    request.closeDatabase = close;

    DatabaseDownload::Callbacks callbacks;
    // The callbacks hold this object weakly. It owns the download, so a strong reference stored
    // there could keep both alive for good; once the object is gone they do nothing.
    ZTWeak<StartupCalls> self(this);
    callbacks.started = [self](const std::string& label) {
        if (Ref<StartupCalls> s = self.lock()) {
            if (StartupCallsView* v = s->view()) v->startupDownloadStarted(label);
        }
    };
    callbacks.progress = [self](double fraction) {
        if (Ref<StartupCalls> s = self.lock()) {
            if (StartupCallsView* v = s->view()) v->startupProgress(fraction);
        }
    };
    callbacks.finished = [self, kind](bool ok, const std::string& error) {
        if (Ref<StartupCalls> s = self.lock()) s->downloadEnded(kind, ok, error);
    };

    // One DatabaseDownload serves both databases. When the user file is done, downloadEnded() can
    // lead straight back here, so start() for the game file may run inside the finished callback
    // of the previous download.
    if (!download_) download_ = std::make_unique<DatabaseDownload>(GameHttp::sharedClient());
    if (!download_->start(std::move(request), std::move(callbacks))) {
        downloadEnded(kind, false, "the download could not start");
    }
}

void StartupCalls::downloadEnded(DatabaseKind kind, bool ok, const std::string& error) {
    Ref<StartupCalls> keep(this);
    if (!ok) {
        failed_ = true;
        // Also a folder put in the file's place while it came.
        localFault_ = placeTaken(databaseFile(kind));
        const std::string label = kind == DatabaseKind::User ? "UserData" : "GameData";
        // With a view, the scene shows the failure and decides when to call retryDownload().
        // Without one, the alert takes its place, and confirming it retries through zTAClose().
        if (StartupCallsView* v = view()) {
            v->startupDownloadFailed(label, error);
        } else {
            FoundationUI::shared().showAlert(std::string(downloadFailureText()), layer_.get(), this);
        }
        return;
    }
    // The user database comes first, so its success leads to the game database check; only the end
    // of the game download closes the dialog and asks for the zones.
    if (kind == DatabaseKind::User) {
        loadServerGameDBVersion();
        return;
    }
    // The checked file has taken the damaged one's place.
    SqlMan::sharedSqlMan()->clearDamageMark();
    if (StartupCallsView* v = view()) v->startupCloseProgress();
    loadServerList();
}
