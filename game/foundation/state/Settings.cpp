/*
 * Turns a JSON settings text into a Settings value and holds the one the whole process reads.
 * loadFile only fetches the text and leaves checking to fromText; neither touches the shared
 * value, so the caller passes an accepted result to setShared.
 */
#include "game/foundation/state/Settings.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace {

// Built on first use, so it is ready even for code that runs during static initialization.
Settings& sharedStorage() {
    static Settings settings;
    return settings;
}

// A missing member counts as success and leaves the default in place; a member that is present but
// null is refused like any other non-string.
bool readString(const nlohmann::json& object, const char* key, std::string& into, std::string* error) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string()) {
        if (error) *error = std::string("settings member \"") + key + "\" is not a string";
        return false;
    }
    into = it->get<std::string>();
    return true;
}

}  // namespace

std::optional<Settings> Settings::fromText(const std::string& text, std::string* error) {
    // The false argument turns parse exceptions off; bad text comes back as a discarded value,
    // which the next check catches.
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (object.is_discarded() || !object.is_object()) {
        if (error) *error = "settings are not a JSON object";
        return std::nullopt;
    }
    Settings s;
    // The pointers lead into the local s, so values land there directly. A failure further down
    // returns nothing and the half-filled s is dropped.
    const std::pair<const char*, std::string*> strings[] = {
        {"desKey", &s.desKey},
        {"userKey", &s.userKey},
        {"gameDomain", &s.gameDomain},
        {"contentHost", &s.contentHost},
        {"accountHost", &s.accountHost},
        {"scheme", &s.scheme},
        {"channel", &s.channel},
        {"dbName", &s.dbName},
        {"userDbName", &s.userDbName},
        {"clientVersion", &s.clientVersion},
        {"localPassword", &s.localPassword},
        {"placeholderEmail", &s.placeholderEmail},
        {"emailDomain", &s.emailDomain},
        {"kitAppId", &s.kitAppId},
        {"kitAppKey", &s.kitAppKey},
        {"kitMerchantId", &s.kitMerchantId},
        {"kitServerId", &s.kitServerId},
        {"urlScheme", &s.urlScheme},
        {"analyticsKey", &s.analyticsKey},
    };
    for (const auto& [key, field] : strings) {
        if (!readString(object, key, *field, error)) return std::nullopt;
    }
    if (const auto it = object.find("maxReplyBytes"); it != object.end()) {
        // The parser marks whole numbers without a minus sign as unsigned: 4096 passes, while -1,
        // 4096.0, "4096" and 0 are refused.
        if (!it->is_number_unsigned() || it->get<std::uint64_t>() == 0) {
            if (error) *error = "settings member \"maxReplyBytes\" is not a whole number from 1 up";
            return std::nullopt;
        }
        s.maxReplyBytes = it->get<std::uint64_t>();
    }
    if (const auto it = object.find("hosts"); it != object.end()) {
        if (!it->is_object()) {
            if (error) *error = "settings member \"hosts\" is not an object";
            return std::nullopt;
        }
        for (const auto& [host, address] : it->items()) {
            if (!address.is_string()) {
                if (error) *error = "settings member \"hosts\" maps a name to a non-string";
                return std::nullopt;
            }
            s.hosts[host] = address.get<std::string>();
        }
    }
    return s;
}

std::optional<Settings> Settings::loadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the settings file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    // An empty file yields an empty text, which fromText then refuses as not being a JSON object.
    text << in.rdbuf();
    return fromText(text.str(), error);
}

const Settings& Settings::shared() { return sharedStorage(); }

// Assigns into the same object, so references from shared() see the new values. No lock guards
// this; call it while no other thread is reading.
void Settings::setShared(Settings settings) { sharedStorage() = std::move(settings); }
