#pragma once
// GameCall: one server call of a screen, in a few lines, bound to the layer
// that asked for it.
//
//     GameCall::send(this, "card/upgrade", {{"id", cardId}}, [this](const nlohmann::json& reply) {
//         showUpgrade(reply);
//     });
//
// What every call does, the same way:
// 1. the parameters: the login keys "u", "t", "s", "k" of KWUC, then the
//    call's own keys (a call's key of the same name wins);
// 2. the envelope, through CryptMan, which shows the wait overlay on the layer
//    (animated unless the options say otherwise);
// 3. a form POST of the envelope (field "d") to the path on the zone's game
//    server (KWUC userServerID), tagged with the action (the path unless the
//    options name another);
// 4. on the main thread, between frames: the reply goes through CryptMan's
//    verifying reader (or the plain one, for calls read without a signature);
//    a payload reaches onReply; a reply CryptMan dealt with (an alert, an ended
//    login) reaches nobody. A transport failure closes the overlay, shows the
//    alert "网络错误，请稍后重试" on the layer (or the options' text, or none),
//    then calls onFailure.
//
// The layer is held weakly: a screen that goes away while its reply is in
// flight is never called back, and its reply is dropped unread (no alert, no
// overlay). Nothing else of the call outlives the screen but the request,
// which ends on its own.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class ZTNode;

struct GameCallOptions {
    enum class Loading { Animated, Still, None };
    // The wait overlay while the call runs.
    Loading loading = Loading::Animated;
    // The verifying reader (signed replies); false: the plain reader.
    bool verified = true;
    // The action tag of the request; the path when empty.
    std::string action;
    // The alert of a transport failure; none: the failure is silent.
    std::optional<std::string> failureAlert = std::string(kNetworkErrorText);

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

    // The parameters a call sends: the login keys, then params' own members.
    static nlohmann::json requestParams(const nlohmann::json& params);

    // Calls sent and not delivered or dropped yet.
    static std::size_t inFlightCount();
    // Forgets every call in flight without calling anyone back: for a client
    // that is being replaced (its requests never report).
    static void dropAll();
};
