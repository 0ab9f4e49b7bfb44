/*
 * Sends a game call and delivers its outcome to the object that asked, provided that object and
 * its layer still live. Sending wraps the handlers and weak references in a request object, seals
 * the login keys with the caller's parameters, puts the object in the in-flight list and posts the
 * envelope. When the outcome arrives, the object leaves the list, locks its references and either
 * passes the reply through CryptMan to the reply handler or reports the failure.
 */
#include "game/foundation/net/GameCall.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "engine/core/nodes/ZTNode.h"
#include "game/foundation/net/CryptMan.h"
#include "game/foundation/net/GameHttp.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/ui/FoundationUI.h"
#include "platform/http/HttpClient.h"
#include "platform/log/Log.h"

namespace {

using platform::log::gameLog;

// One call in flight: the request's delegate, kept alive by the list below
// until its outcome is delivered or dropped.
class GameCallRequest : public ZTObject, public platform::HttpRequestDelegate {
    ZT_CLASS(GameCallRequest)

public:
    // `layer` is the target itself, another layer, or null (the call without a layer).
    bool initWithTarget(ZTObject* target, ZTNode* layer, std::string path, GameCallOptions options,
                        GameCall::OnReply onReply, GameCall::OnFailure onFailure) {
        target_ = target;
        layer_ = layer;
        // Remembered separately because a layer that was never given and one that has since died
        // both lock to null, and only the second silences the call.
        onLayer_ = layer != nullptr;
        path_ = std::move(path);
        options_ = std::move(options);
        onReply_ = std::move(onReply);
        onFailure_ = std::move(onFailure);
        // Without a target the object is not made, so sendTo gives up before any overlay is shown.
        return target != nullptr;
    }

    void requestFinished(platform::HttpRequest& request) override;
    void requestFailed(platform::HttpRequest& request) override;

    const std::string& path() const { return path_; }

private:
    // The target, and the layer of the overlay and the alerts, while both
    // live; false when the call ends unheard.
    bool lockBoth(Ref<ZTObject>& target, Ref<ZTNode>& layer) const {
        // The strong references keep the target and layer alive through the delivery, even if a
        // handler removes the screen from the stage.
        target = target_.lock();
        if (onLayer_) layer = layer_.lock();
        return target && (!onLayer_ || layer);
    }

    ZTWeak<ZTObject> target_;
    ZTWeak<ZTNode> layer_;
    bool onLayer_ = true;
    std::string path_;
    GameCallOptions options_;
    GameCall::OnReply onReply_;
    GameCall::OnFailure onFailure_;
};

std::vector<Ref<GameCallRequest>>& inFlight() {
    static std::vector<Ref<GameCallRequest>> calls;
    return calls;
}

// Takes the call out of the list; the answered Ref keeps it for the delivery.
Ref<GameCallRequest> takeOut(GameCallRequest* call) {
    auto& calls = inFlight();
    auto it = std::find_if(calls.begin(), calls.end(), [&](const Ref<GameCallRequest>& c) { return c == call; });
    if (it == calls.end()) return nullptr;
    // Moved out before the erase, so that erasing the entry does not release the request.
    Ref<GameCallRequest> held = std::move(*it);
    calls.erase(it);
    return held;
}

}  // namespace

void GameCallRequest::requestFinished(platform::HttpRequest& request) {
    // This has to come first and stay in scope: the list may hold the last reference, and the code
    // below still uses the members. The call also no longer counts as in flight when its handler
    // runs, so the handler may send another.
    Ref<GameCallRequest> self = takeOut(this);
    Ref<ZTObject> target;
    Ref<ZTNode> layer;
    const bool heard = lockBoth(target, layer);
    gameLog.debug("call {}: status {}{}", path_, request.responseStatusCode(), heard ? "" : ", screen gone");
    if (!heard) return;
    // An unopened call skips CryptMan altogether: the body is not read, no overlay is closed, and
    // the handler learns only that a response came.
    if (!options_.opened) {
        if (onReply_) onReply_(nullptr);
        return;
    }
    CryptMan* crypt = CryptMan::sharedCryptMan();
    // The HTTP status is only logged; the fields inside the reply decide between success and
    // alert.
    const nlohmann::json payload = options_.verified
                                       ? crypt->decryptWithDict(request.responseString(), layer.get())
                                       : crypt->decryptWithDictNotCheck(request.responseString(), layer.get());
    // A null payload normally ends the call here. With replyWhenDealtWith the handler still runs
    // and must accept null.
    if (payload.is_null() && !options_.replyWhenDealtWith) return;
    if (onReply_) onReply_(payload);
}

void GameCallRequest::requestFailed(platform::HttpRequest& request) {
    Ref<GameCallRequest> self = takeOut(this);
    Ref<ZTObject> target;
    Ref<ZTNode> layer;
    const bool heard = lockBoth(target, layer);
    gameLog.debug("call {}: failed ({}){}", path_, request.error(), heard ? "" : ", screen gone");
    if (!heard) return;
    FoundationUI& ui = FoundationUI::shared();
    // A call with a layer closes its overlay even when no failure alert is wanted. One without a
    // layer has no overlay to close and shows its alert on the running scene.
    if (onLayer_) {
        ui.closeLoading(layer.get());
        if (options_.failureAlert) ui.showAlert(*options_.failureAlert, layer.get(), nullptr);
    } else if (options_.failureAlert) {
        ui.showAlert(*options_.failureAlert, CryptMan::runningSceneFirstChild(), nullptr);
    }
    if (onFailure_) onFailure_();
}

nlohmann::json GameCall::requestParams(const nlohmann::json& params) {
    KWUC* state = KWUC::sharedKWUC();
    // A braced list whose entries are all pairs starting with a string becomes a JSON object, not
    // an array.
    nlohmann::json all = {{"u", state->userSessionID()},
                          {"t", state->loginTime()},
                          {"s", state->userServerID()},
                          {"k", state->md5Key()}};
    // The caller's keys are written last and replace login keys of the same name: params {"s": 3}
    // sends s as 3. Anything but an object, such as null, adds nothing.
    if (params.is_object()) {
        for (auto it = params.begin(); it != params.end(); ++it) all[it.key()] = it.value();
    }
    return all;
}

bool GameCall::send(ZTNode* layer, std::string_view path, const nlohmann::json& params, OnReply onReply,
                    const GameCallOptions& options, OnFailure onFailure) {
    return sendTo(layer, layer, path, params, std::move(onReply), options, std::move(onFailure));
}

bool GameCall::sendFor(ZTObject* target, ZTNode* layer, std::string_view path, const nlohmann::json& params,
                       OnReply onReply, const GameCallOptions& options, OnFailure onFailure) {
    // sendTo accepts a null layer as a call without one, so a missing layer has to be refused
    // here.
    if (!layer) return false;
    return sendTo(target, layer, path, params, std::move(onReply), options, std::move(onFailure));
}

bool GameCall::sendTo(ZTObject* target, ZTNode* layer, std::string_view path, const nlohmann::json& params,
                      OnReply onReply, const GameCallOptions& options, OnFailure onFailure) {
    Ref<GameCallRequest> call = ztMake<GameCallRequest>(ZT_INIT(initWithTarget, target, layer, std::string(path),
                                                                options, std::move(onReply), std::move(onFailure)));
    if (!call) return false;

    CryptMan* crypt = CryptMan::sharedCryptMan();
    const nlohmann::json all = requestParams(params);
    std::string envelope;
    switch (options.loading) {
        case GameCallOptions::Loading::Animated: envelope = crypt->encryptWithDict(all, layer); break;
        case GameCallOptions::Loading::Still: envelope = crypt->encryptWithDictNoAni(all, layer); break;
        case GameCallOptions::Loading::None: envelope = crypt->encryptWithDictNoLoading(all); break;
    }
    const std::string action = options.action.empty() ? std::string(path) : options.action;
    // Listed before posting, so the list already owns the delegate when it is handed to the
    // request.
    inFlight().push_back(call);
    const auto request =
        options.host.empty()
            ? GameHttp::postEnvelope(KWUC::sharedKWUC()->userServerID(), path, action, envelope, call.get())
            : GameHttp::postEnvelopeToHost(options.host, path, action, envelope, call.get());
    // Nothing went out, so no outcome will arrive: the list entry and the overlay are undone here.
    // Neither handler is called, and the false result is the caller's only notice.
    if (!request) {
        takeOut(call);
        if (options.loading != GameCallOptions::Loading::None && layer) FoundationUI::shared().closeLoading(layer);
        gameLog.warn("call {}: not sent, the server is not a host name", path);
        return false;
    }
    gameLog.debug("call {}: sent", path);
    return true;
}

std::size_t GameCall::inFlightCount() { return inFlight().size(); }

// Releases the list's references without running a handler or closing an overlay.
void GameCall::dropAll() { inFlight().clear(); }
