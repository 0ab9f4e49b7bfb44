/*
 * Renews two daily reminders through the platform's notification service. fishNotif first clears
 * the badge and all pending reminders, then has todayAt work out each moment and saveNotification
 * schedule it; failures are logged and go no further.
 */
#include "game/entry/AlarmManager.h"

#include <ctime>

#include "platform/log/Log.h"
#include "platform/notifications/LocalNotifications.h"

using platform::log::gameLog;

AlarmManager* AlarmManager::sharedAlarmManager() {
    static AlarmManager* shared = ztMake<AlarmManager>().detach();  // lives as long as the process
    return shared;
}

std::int64_t AlarmManager::todayAt(std::int64_t now, int hour, int minute, int second, int zoneOffsetSeconds) {
    constexpr std::int64_t kDay = 24 * 3600;
    const std::int64_t local = now + zoneOffsetSeconds;
    // Floor division: a moment before 1970 belongs to the day that starts before it.
    std::int64_t day = local / kDay;
    if (local % kDay < 0) --day;
    // The offset is added to find the local day and taken off again to return to UTC. With an
    // offset of 28800, 20:00 UTC on 1 January 1970 (72000) is already 2 January there, so noon
    // gives 86400 + 43200 - 28800 = 100800, or 04:00 UTC on 2 January.
    return day * kDay + hour * 3600 + minute * 60 + second - zoneOffsetSeconds;
}

void AlarmManager::fishNotif(platform::LocalNotifications& application) {
    fishNotif(application, static_cast<std::int64_t>(std::time(nullptr)));
}

void AlarmManager::fishNotif(platform::LocalNotifications& application, std::int64_t now) {
    std::string error;
    // If either step fails nothing is scheduled, since reminders still pending would then appear
    // twice.
    if (!application.setApplicationIconBadgeNumber(0, &error) || !application.cancelAllLocalNotifications(&error)) {
        gameLog.warn("reminders: {}", error);
        return;
    }
    saveNotification(application, todayAt(now, 12, 0, 0, kZoneOffsetSeconds), kNoonText, "noonfish");
    saveNotification(application, todayAt(now, 18, 0, 0, kZoneOffsetSeconds), kEveningText, "afternoonfish");
}

void AlarmManager::saveNotification(platform::LocalNotifications& application, std::int64_t fireDate,
                                    const std::string& text, const std::string& tag) {
    platform::LocalNotification notification;
    notification.fireDate = fireDate;
    notification.timeZone = platform::defaultTimeZoneName();
    notification.alertBody = text;
    notification.soundName = "default";
    notification.badgeNumber = 1;
    notification.repeatInterval = "day";
    notification.userInfo = {{"Key", tag}};
    std::string error;
    // A failure is only logged, so the evening reminder is still tried when the noon one was
    // refused.
    if (!application.scheduleLocalNotification(notification, &error)) gameLog.warn("reminders: {}", error);
}
