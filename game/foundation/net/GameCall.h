#pragma once
// GameCall: one server call of a screen, in one line, bound to the layer
// that asked for it. A screen names the member that takes the reply:
//
//     GameCall::call(this, "card/upgrade", {{"id", cardId}}, &UpgradeLayer::upgradeFinished);
//     GameCall::call(this, "player/camp", {}, &RegSelCampLayer::requestFinished, {.action = "getcamp"});
//
// Parts of the shell that are no screen of their own (the top bar's news
// poll, the status pop-up) call without a layer: no overlay, and an alert of
// the reply (an error text, an ended login) goes on the running scene's first
// child, above every screen, rather than on the caller:
//
//     GameCall::callWithoutLayer(this, "system/Radio", {}, &TopBar::requestFinished, {.verified = false});
//
// The block form (send) is for the rare call whose reply goes anywhere but
// one member of the layer.
//
// What every call does, the same way:
// 1. the parameters: the login keys "u", "t", "s", "k" of KWUC, then the
//    call's own keys (a call's key of the same name wins);
// 2. the envelope, through CryptMan, which shows the wait overlay on the layer
//    (animated unless the options say otherwise);
// 3. a form POST of the envelope (field "d") to the path on the zone's game
//    server (KWUC userServerID) or the options' host, tagged with the action (the path unless the
//    options name another);
// 4. on the main thread, between frames: the reply goes through CryptMan's
//    verifying reader (or the plain one, for calls read without a signature);
//    a payload reaches onReply; a reply CryptMan dealt with (an alert, an ended
//    login) reaches nobody, or onReply as null where the options ask (a call
//    whose reply is not opened gets null, unread, whatever came). A
//    transport failure closes the overlay, shows the alert "网络错误，请稍后重试"
//    on the layer (or the options' text, or none), then calls onFailure.
//
// The layer (the target of a call without a layer) is held weakly: a screen
// that goes away while its reply is in flight is never called back, and its
// reply is dropped unread (no alert, no overlay). Nothing else of the call
// outlives the screen but the request, which ends on its own. The member forms
// capture nothing, so there is no self to keep or lock.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

class ZTNode;
class ZTObject;

struct GameCallOptions {
    enum class Loading { Animated, Still, None };
    // The wait overlay while the call runs.
    Loading loading = Loading::Animated;
    // The verifying reader (signed replies); false: the plain reader.
    bool verified = true;
    // The action tag of the request; the path when empty.
    std::string action = {};
    // The alert of a transport failure; none: the failure is silent.
    std::optional<std::string> failureAlert = std::string(kNetworkErrorText);
    // A reply CryptMan dealt with (its alert is up, or the login ended) reaches
    // onReply as null too, for a screen that must leave when no payload came
    // (CryptMan::isLostLogin tells an ended login apart).
    bool replyWhenDealtWith = false;
    // false: the reply is not opened (a call whose answer changes nothing):
    // whatever came reaches onReply as null, with no alert, and the wait
    // overlay stays up for the caller's next step to take down.
    bool opened = true;
    // The server: empty, the zone's game server (KWUC userServerID); else this
    // host (the account server of the Settings), with the same envelope.
    std::string host = {};

    static constexpr const char* kNetworkErrorText = "网络错误，请稍后重试";
};

class GameCall {
public:
    using OnReply = std::function<void(const nlohmann::json& payload)>;
    using OnFailure = std::function<void()>;

    // Sends the call (see the top of this file). Answers false, with the overlay
    // closed again and no call-back ever, when nothing could be sent: no layer,
    // or a zone that is not a host name.
    static bool send(ZTNode* layer, std::string_view path, const nlohmann::json& params, OnReply onReply,
                     const GameCallOptions& options = {}, OnFailure onFailure = {});

    // The call of a part of a screen (its paged list) that owns no layer of
    // its own: the overlay and the alerts on `layer` (the root layer, which
    // outlives the screen), the call-backs only while `target` lives. The
    // target is whatever the caller releases when the call must end unheard
    // (a screen that left): its reply is then dropped unread, no alert and no
    // overlay, as is the reply of a layer that went. Otherwise as send.
    static bool sendFor(ZTObject* target, ZTNode* layer, std::string_view path, const nlohmann::json& params,
                        OnReply onReply, const GameCallOptions& options = {}, OnFailure onFailure = {});

    // The member form: the reply goes to (layer->*onReply)(payload), a
    // transport failure (after its alert) to (layer->*onFailure)(), each only
    // while the layer lives. Otherwise as send.
    template <class Layer, class C>
    static bool call(Layer* layer, std::string_view path, const nlohmann::json& params,
                     void (C::*onReply)(const nlohmann::json&), const GameCallOptions& options = {}) {
        static_assert(std::is_base_of_v<C, Layer>, "the reply member must belong to the layer's class");
        return sendTo(layer, layer, path, params, replyTo(layer, onReply), options, {});
    }
    template <class Layer, class C, class F>
    static bool call(Layer* layer, std::string_view path, const nlohmann::json& params,
                     void (C::*onReply)(const nlohmann::json&), void (F::*onFailure)(),
                     const GameCallOptions& options = {}) {
        static_assert(std::is_base_of_v<C, Layer> && std::is_base_of_v<F, Layer>,
                      "the reply and failure members must belong to the layer's class");
        return sendTo(layer, layer, path, params, replyTo(layer, onReply), options, failureTo(layer, onFailure));
    }

    // The call without a layer: no wait overlay whatever the options say; the
    // reply is read without a layer, so its alert (and the failure alert of
    // the options, if any) goes on the running scene's first child. The
    // target, any object, is held weakly and gets the reply as in call.
    template <class Target, class C>
    static bool callWithoutLayer(Target* target, std::string_view path, const nlohmann::json& params,
                                 void (C::*onReply)(const nlohmann::json&), const GameCallOptions& options = {}) {
        static_assert(std::is_base_of_v<C, Target>, "the reply member must belong to the target's class");
        GameCallOptions quiet = options;
        quiet.loading = GameCallOptions::Loading::None;
        return sendTo(target, nullptr, path, params, replyTo(target, onReply), quiet, {});
    }

    // The parameters a call sends: the login keys, then params' own members.
    static nlohmann::json requestParams(const nlohmann::json& params);

    // Calls sent and not delivered or dropped yet.
    static std::size_t inFlightCount();
    // Forgets every call in flight without calling anyone back: for a client
    // that is being replaced (its requests never report).
    static void dropAll();

private:
    // The call of every form: `target` is held weakly and must live for the
    // call-backs to run; `layer` (the target itself, another layer, also held
    // weakly, or none) gets the overlay and the alerts.
    static bool sendTo(ZTObject* target, ZTNode* layer, std::string_view path, const nlohmann::json& params,
                       OnReply onReply, const GameCallOptions& options, OnFailure onFailure);
    // The call-backs hold the target as a plain pointer: they only run while
    // the call's weak hold on it still reads the target.
    template <class T, class C>
    static OnReply replyTo(T* target, void (C::*onReply)(const nlohmann::json&)) {
        return [target, onReply](const nlohmann::json& payload) { (target->*onReply)(payload); };
    }
    template <class T, class F>
    static OnFailure failureTo(T* target, void (F::*onFailure)()) {
        return [target, onFailure] { (target->*onFailure)(); };
    }
};
