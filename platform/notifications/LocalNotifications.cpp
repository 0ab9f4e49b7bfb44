/*
 * Keeps scheduled notifications and a badge number in one JSON file and holds none of it in memory
 * between calls. Queries run through read(), which loads the file's bytes and hands them to
 * parseNotificationState(). Changes read the current state, alter one part and pass the whole
 * state to write(), which stores the text from formatNotificationState(). The member names in that
 * text must match the ones readEntry() looks up, or the values are lost on the next read.
 */
#include "platform/notifications/LocalNotifications.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/fs/Folders.h"

namespace platform {

namespace {

constexpr std::size_t kMaxTextBytes = 4096;

// An absent member counts as success and leaves the target at its default; only a wrong type or
// more than 4096 bytes fails.
bool textMember(const nlohmann::json& object, const char* key, std::string& into) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string() || it->get_ref<const std::string&>().size() > kMaxTextBytes) return false;
    into = it->get<std::string>();
    return true;
}

// The upper limit must not be negative, because it is cast to unsigned for the comparison with
// large values. The target changes only on success.
bool intMember(const nlohmann::json& object, const char* key, std::int64_t least, std::int64_t most,
               std::int64_t& into) {
    const auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_number_integer()) return false;
    // Unsigned values past the signed range read as out of range, not as negative.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(most)) return false;
    // Without the unsigned check before this, 18446744073709551615 would turn into -1 here, which
    // lies inside the range allowed for fireDate.
    const std::int64_t value = it->get<std::int64_t>();
    if (value < least || value > most) return false;
    into = value;
    return true;
}

// One bad member drops the whole entry, while missing ones keep the defaults of the struct.
std::optional<LocalNotification> readEntry(const nlohmann::json& entry) {
    if (!entry.is_object()) return std::nullopt;
    LocalNotification n;
    std::int64_t badge = 0;
    constexpr std::int64_t kYears10000 = 253402300799;  // 9999-12-31T23:59:59Z
    if (!intMember(entry, "fireDate", -kYears10000, kYears10000, n.fireDate) ||
        !intMember(entry, "badge", 0, 1000000, badge) || !textMember(entry, "timeZone", n.timeZone) ||
        !textMember(entry, "alertBody", n.alertBody) || !textMember(entry, "soundName", n.soundName) ||
        !textMember(entry, "repeat", n.repeatInterval)) {
        return std::nullopt;
    }
    n.badgeNumber = static_cast<int>(badge);
    if (const auto info = entry.find("userInfo"); info != entry.end()) {
        if (!info->is_object() || info->size() > 16) return std::nullopt;
        for (const auto& [key, value] : info->items()) {
            if (!value.is_string() || key.size() > kMaxTextBytes ||
                value.get_ref<const std::string&>().size() > kMaxTextBytes) {
                return std::nullopt;
            }
            n.userInfo[key] = value.get<std::string>();
        }
    }
    return n;
}

}  // namespace

// Parser depth starts at 0 for the root, so the list is at 1, an entry at 2, its userInfo at 3 and
// the strings in that at 4, the deepest level kept.
NotificationState parseNotificationState(std::string_view text) {
    NotificationState state;
    if (text.size() > kMaxNotificationFileBytes) return state;
    // The file nests three levels; anything deeper is not ours.
    const nlohmann::json root = nlohmann::json::parse(
        text, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) { return depth <= 4; }, false);
    // Parsing runs with exceptions off, so a syntax error arrives here as a discarded value.
    if (root.is_discarded() || !root.is_object()) return state;
    std::int64_t badge = 0;
    // A bad badge leaves 0 and does not stop the list from being read.
    if (intMember(root, "badge", 0, 1000000, badge)) state.badgeNumber = static_cast<int>(badge);
    const auto list = root.find("scheduled");
    if (list == root.end() || !list->is_array()) return state;
    for (const nlohmann::json& entry : *list) {
        // The limit counts accepted entries, so skipped ones take no place: 70 entries with 10 bad
        // ones give 60.
        if (state.scheduled.size() == kMaxScheduledNotifications) break;
        if (auto n = readEntry(entry)) state.scheduled.push_back(std::move(*n));
    }
    return state;
}

std::string formatNotificationState(const NotificationState& state) {
    nlohmann::json list = nlohmann::json::array();
    for (const LocalNotification& n : state.scheduled) {
        // Each inner pair starts with a string, which makes nlohmann build an object here and not
        // an array.
        list.push_back({{"fireDate", n.fireDate},
                        {"timeZone", n.timeZone},
                        {"alertBody", n.alertBody},
                        {"soundName", n.soundName},
                        {"badge", n.badgeNumber},
                        {"repeat", n.repeatInterval},
                        {"userInfo", n.userInfo}});
    }
    // Text that is not UTF-8 is written with U+FFFD rather than thrown on.
    return nlohmann::json{{"badge", state.badgeNumber}, {"scheduled", list}}.dump(
               2, ' ', false, nlohmann::json::error_handler_t::replace) +
           "\n";
}

std::string defaultTimeZoneName() {
    // A leading colon is dropped, so ":Europe/Paris" gives "Europe/Paris".
    if (const char* tz = std::getenv("TZ"); tz && *tz) return std::string(*tz == ':' ? tz + 1 : tz);
    std::ifstream file("/etc/timezone");
    std::string name;
    if (file && std::getline(file, name) && !name.empty()) return name;
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink("/etc/localtime", ec).string();
    // "zoneinfo/" has nine characters, so "/usr/share/zoneinfo/Europe/Paris" gives "Europe/Paris".
    // If the path is not a symlink, ec is set and the result is "UTC".
    if (const auto at = target.find("zoneinfo/"); !ec && at != std::string::npos) return target.substr(at + 9);
    return "UTC";
}

LocalNotifications::LocalNotifications(std::filesystem::path path) : path_(std::move(path)) {}

std::filesystem::path LocalNotifications::defaultPath() { return dataRoot() / "notifications.json"; }

NotificationState LocalNotifications::read() const {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return {};
    // The extra byte lets an oversized file show itself: it fills 1048577 bytes, which the parser
    // refuses, where a cut-off text could not be told from a complete one.
    std::string text(kMaxNotificationFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return parseNotificationState(text);
}

bool LocalNotifications::write(const NotificationState& state, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    // The temporary file sits beside the target, so the rename stays within one directory.
    const std::filesystem::path temporary = path_.string() + ".new";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << formatNotificationState(state);
        // Stream errors stick, so this one test covers a failed open, a failed write and a failed
        // flush.
        if (!out.flush()) {
            if (error) *error = "cannot write " + temporary.string();
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, path_, ec);
    if (ec) {
        if (error) *error = "cannot replace " + path_.string() + ": " + ec.message();
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

int LocalNotifications::applicationIconBadgeNumber() const { return read().badgeNumber; }

bool LocalNotifications::setApplicationIconBadgeNumber(int number, std::string* error) {
    NotificationState state = read();
    // Negative numbers are stored as 0.
    state.badgeNumber = number < 0 ? 0 : number;
    return write(state, error);
}

bool LocalNotifications::cancelAllLocalNotifications(std::string* error) {
    NotificationState state = read();
    // The badge number is kept.
    state.scheduled.clear();
    return write(state, error);
}

bool LocalNotifications::scheduleLocalNotification(const LocalNotification& notification, std::string* error) {
    NotificationState state = read();
    // The refusal comes before any write, so the file stays as it was.
    if (state.scheduled.size() >= kMaxScheduledNotifications) {
        if (error) *error = "no more than " + std::to_string(kMaxScheduledNotifications) + " notifications are kept";
        return false;
    }
    state.scheduled.push_back(notification);
    return write(state, error);
}

std::vector<LocalNotification> LocalNotifications::scheduledLocalNotifications() const { return read().scheduled; }

}  // namespace platform
