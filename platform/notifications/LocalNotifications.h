#pragma once
// The phone's local notifications and application badge, as a small state
// file of our own: the scheduled notifications and the badge number are kept
// in one JSON file (by default <data root>/notifications.json), so that each
// launch sees what the last one left, and a person or a test can list them.
// Nothing fires: there is no system to deliver them.
//
// The file is written whole through a temporary file and a rename, so it is
// never left half written. It is read as outside data: a file that is missing,
// unreadable, too long or not the expected JSON reads as no notifications and
// badge 0, and entries with wrong members are skipped. As on the phone, at most
// kMaxScheduled notifications are kept.
//
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct LocalNotification {
    std::int64_t fireDate = 0;  // seconds since 1970-01-01 UTC
    std::string timeZone;       // the time zone the date is shown in (a name)
    std::string alertBody;
    std::string soundName;      // "default": the platform's notification sound
    int badgeNumber = 0;
    std::string repeatInterval;  // "day", or "" for once
    std::map<std::string, std::string> userInfo;

    bool operator==(const LocalNotification&) const = default;
};

struct NotificationState {
    int badgeNumber = 0;
    std::vector<LocalNotification> scheduled;
};

inline constexpr std::size_t kMaxScheduledNotifications = 64;
inline constexpr std::size_t kMaxNotificationFileBytes = 1 << 20;

// The state in the text of a state file (see above for what is refused).
NotificationState parseNotificationState(std::string_view text);
std::string formatNotificationState(const NotificationState& state);

// The name of the device's time zone: $TZ, else /etc/timezone, else the
// zone /etc/localtime points at, else "UTC".
std::string defaultTimeZoneName();

class LocalNotifications {
public:
    // On the state file at `path`.
    explicit LocalNotifications(std::filesystem::path path);
    // <data root>/notifications.json.
    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return path_; }

    int applicationIconBadgeNumber() const;
    // Each change is written at once; false (and *error) when the file cannot be written.
    bool setApplicationIconBadgeNumber(int number, std::string* error = nullptr);
    bool cancelAllLocalNotifications(std::string* error = nullptr);
    // Refused (false) when kMaxScheduledNotifications are already kept.
    bool scheduleLocalNotification(const LocalNotification& notification, std::string* error = nullptr);
    std::vector<LocalNotification> scheduledLocalNotifications() const;

private:
    NotificationState read() const;
    bool write(const NotificationState& state, std::string* error);

    std::filesystem::path path_;
};

}  // namespace platform
