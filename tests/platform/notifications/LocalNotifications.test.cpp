// The local notifications' state file: what one launch schedules the next one
// reads; a damaged file reads as nothing scheduled.

#include "platform/notifications/LocalNotifications.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace {

// Several fields of different types are filled, with non-ASCII text among them, so that comparing
// a reloaded notification with a fresh one checks more than its date.
platform::LocalNotification reminder(std::int64_t when, const std::string& tag) {
    platform::LocalNotification n;
    n.fireDate = when;
    n.timeZone = "Asia/Shanghai";
    n.alertBody = "去钓鱼";
    n.soundName = "default";
    n.badgeNumber = 1;
    n.repeatInterval = "day";
    n.userInfo = {{"Key", tag}};
    return n;
}

}  // namespace

TEST(LocalNotifications, WhatIsScheduledSurvivesUntilCancelled) {
    TempFolder folder;
    const std::string path = folder.at("data/notifications.json");
    {
        // The block ends this object's life before another one opens the same path, so what the
        // next one knows has to come from the file.
        platform::LocalNotifications app(path);
        EXPECT_TRUE(app.scheduledLocalNotifications().empty()) << "no file yet";
        ASSERT_TRUE(app.setApplicationIconBadgeNumber(3));
        ASSERT_TRUE(app.scheduleLocalNotification(reminder(1700000000, "noonfish")));
        ASSERT_TRUE(app.scheduleLocalNotification(reminder(1700021600, "afternoonfish")));
    }
    platform::LocalNotifications next(path);  // the next launch
    EXPECT_EQ(next.applicationIconBadgeNumber(), 3);
    const auto listed = next.scheduledLocalNotifications();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0], reminder(1700000000, "noonfish"));
    EXPECT_EQ(listed[1], reminder(1700021600, "afternoonfish"));

    ASSERT_TRUE(next.cancelAllLocalNotifications());
    EXPECT_TRUE(next.scheduledLocalNotifications().empty());
    EXPECT_EQ(next.applicationIconBadgeNumber(), 3) << "cancelling leaves the badge";
    // No file with this suffix may stay beside the state file once the writes are done.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));

    // As on the phone, only so many are kept.
    for (std::size_t i = 0; i < platform::kMaxScheduledNotifications; ++i) {
        // This relies on the cancel above: with the two earlier notifications still listed, the
        // last two of these would be refused.
        ASSERT_TRUE(next.scheduleLocalNotification(reminder(1700000000 + std::int64_t(i), "x")));
    }
    std::string error;
    EXPECT_FALSE(next.scheduleLocalNotification(reminder(1, "one too many"), &error));
    EXPECT_FALSE(error.empty());
}

TEST(LocalNotifications, ADamagedFileReadsAsNothingScheduled) {
    // A sound text is read first, which shows that the zeros in the table below come from the
    // damage and not from a parser that reads nothing.
    const std::string good =
        R"({"badge": 2, "scheduled": [{"fireDate": 5, "alertBody": "ok", "userInfo": {"Key": "a"}}]})";
    EXPECT_EQ(platform::parseNotificationState(good).scheduled.size(), 1u);
    EXPECT_EQ(platform::parseNotificationState(good).badgeNumber, 2);

    // Damage costs the part it touches and not the whole state: with fireDate "soon" beside
    // fireDate 7, the first entry is dropped and the second stays, so one is kept. A badge that is
    // negative or in quotes reads as 0. Neither 1e300 nor 18446744073709551615 fits a signed
    // 64-bit time, so both of those entries go.
    const struct {
        const char* text;
        std::size_t kept;
        int badge;
    } cases[] = {
        {"", 0, 0},
        {"not json", 0, 0},
        {"[1, 2]", 0, 0},
        {R"({"badge": -4})", 0, 0},
        {R"({"badge": "2", "scheduled": {}})", 0, 0},
        {R"({"scheduled": [{"fireDate": "soon"}, {"fireDate": 7}]})", 1, 0},
        {R"({"scheduled": [{"fireDate": 1e300}, {"fireDate": 18446744073709551615}]})", 0, 0},
        {R"({"scheduled": [{"userInfo": {"Key": 1}}, {"alertBody": ["x"]}, 3]})", 0, 0},
        {R"({"scheduled": [[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]})", 0, 0},
    };
    for (const auto& c : cases) {
        const platform::NotificationState state = platform::parseNotificationState(c.text);
        EXPECT_EQ(state.scheduled.size(), c.kept) << c.text;
        EXPECT_EQ(state.badgeNumber, c.badge) << c.text;
    }

    // Text that is not UTF-8 is written without throwing, and reads back.
    TempFolder folder;
    platform::LocalNotifications app(folder.at("n.json"));
    platform::LocalNotification odd = reminder(9, "odd");
    // The byte 0xFF occurs nowhere in valid UTF-8, so it cannot be stored as it is in a JSON
    // string.
    odd.alertBody = std::string("bad \xff byte");
    ASSERT_TRUE(app.scheduleLocalNotification(odd));
    ASSERT_EQ(app.scheduledLocalNotifications().size(), 1u);
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character. It takes the place of the
    // one bad byte, while the text on both sides is kept.
    EXPECT_EQ(app.scheduledLocalNotifications()[0].alertBody, "bad \xEF\xBF\xBD byte");
}
