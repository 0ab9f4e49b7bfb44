#pragma once
// The stand-in server's tests call a zone's game server as a logged-in
// client does: the call's parameters with the login keys, the reply opened.

#include <nlohmann/json.hpp>

#include <string>

#include "tests/support/DevServer.h"

// The game host of zone "s1".
inline const std::string kZoneHost = "s1.game.kwomb.test";

// The refusal's code ("c") of the call to the zone's game host, "not json"
// for a reply that is none, or "" with the opened payload of an accepted call.
inline std::string zoneCallCode(const DevServer& server, const std::string& key, const std::string& zone,
                                const std::string& path, nlohmann::json params, nlohmann::json* payload = nullptr) {
    params.update({{"u", "abc123"}, {"t", "1700000000"}, {"s", zone}, {"k", "whatever"}});
    const DevServer::Reply reply = server.call(zone + ".game.kwomb.test", path, params);
    const nlohmann::json body = nlohmann::json::parse(reply.body, nullptr, false);
    if (!body.is_object()) return "not json";
    if (body.value("r", 0) != 1) return body.value("c", std::string("?"));
    if (payload) *payload = DevServer::open(body.value("d", std::string()), key);
    return "";
}
