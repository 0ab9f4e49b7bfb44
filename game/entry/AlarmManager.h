#pragma once
// AlarmManager: the two daily reminders of the fishing event, at 12:00
// ("noonfish") and 18:00 ("afternoonfish") in the time zone GMT+08:00. Every
// launch clears the application's badge, cancels whatever was pending and
// schedules the two again for today's times in that zone; a time already past
// today first fires at its next daily repetition. So exactly two are pending
// after any launch.

#include <cstdint>
#include <string>

#include "engine/core/base/ZTObject.h"

namespace platform {
class LocalNotifications;
}

class AlarmManager : public ZTObject {
    ZT_CLASS(AlarmManager)

public:
    // "GMT+0800": eight hours east of UTC, no daylight saving.
    static constexpr int kZoneOffsetSeconds = 8 * 3600;
    static constexpr const char* kNoonText =
        "报告大仙～收到太公望飞剑传书，钓到一条十吨重大鱼，这是要发呀！已经吩咐厨子下锅了，我们快去吧！";
    static constexpr const char* kEveningText = "大仙～大仙！太公望那小子又想独吞大鱼了，幸好我每天派人盯着，快去看看吧！";

    // The one instance, made on first use, never destroyed.
    static AlarmManager* sharedAlarmManager();
    bool init() { return true; }

    // Renews the reminders of the application as of now (the system clock).
    void fishNotif(platform::LocalNotifications& application);
    // The same as of `now` (seconds since 1970 UTC).
    void fishNotif(platform::LocalNotifications& application, std::int64_t now);
    // Schedules one reminder: daily from `fireDate`, in the device's time
    // zone, the default sound, badge 1, user information {"Key": tag}.
    void saveNotification(platform::LocalNotifications& application, std::int64_t fireDate, const std::string& text,
                          const std::string& tag);

    // The moment of hour:minute:second on the calendar day that holds `now`
    // in the zone `zoneOffsetSeconds` east of UTC.
    static std::int64_t todayAt(std::int64_t now, int hour, int minute, int second, int zoneOffsetSeconds);
};
