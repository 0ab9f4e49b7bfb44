// The entry's plain logic: the reminders' dates, the first-start folders and
// copies, and the zone list's preselection.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game/entry/AlarmManager.h"
#include "game/entry/FirstStart.h"
#include "game/entry/ZoneList.h"
#include "game/foundation/db/UserMan.h"
#include "platform/notifications/LocalNotifications.h"
#include "tests/support/TempFolder.h"

namespace {

// 2026-12-16 00:00:00 UTC.
constexpr std::int64_t kDec16 = 1797379200;
constexpr std::int64_t kHour = 3600;

// Each case checks todayAt at 12:00 and 18:00, so a wrong day and a wrong hour both show. Noon in
// GMT+8 is 04:00 UTC, hence kDec16 + 4 * kHour for any moment of the 16th there. That day runs
// from kDec16 - 8 * kHour up to, but not including, kDec16 + 16 * kHour, and the cases sit on both
// sides of each edge. The case before 1970 needs division that rounds down: -8 * kHour - 1 is one
// second before local day 0, so its noon is -20 * kHour, where rounding toward zero would give 4 *
// kHour.
TEST(AlarmManager, TodayIsTheCalendarDayOfGmtPlus8) {
    struct Case {
        const char* what;
        std::int64_t now;
        std::int64_t noon;  // of the day that holds `now` in GMT+8
    };
    const Case cases[] = {
        {"08:00 in GMT+8", kDec16, kDec16 + 4 * kHour},
        {"the last second of the day in GMT+8", kDec16 + 16 * kHour - 1, kDec16 + 4 * kHour},
        {"midnight in GMT+8 starts the next day", kDec16 + 16 * kHour, kDec16 + 28 * kHour},
        {"still the 16th in GMT+8 although the 15th in UTC", kDec16 - 8 * kHour, kDec16 + 4 * kHour},
        {"the 15th in GMT+8", kDec16 - 8 * kHour - 1, kDec16 - 20 * kHour},
        {"before 1970", -8 * kHour - 1, -20 * kHour},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlarmManager::todayAt(c.now, 12, 0, 0, AlarmManager::kZoneOffsetSeconds), c.noon) << c.what;
        EXPECT_EQ(AlarmManager::todayAt(c.now, 18, 0, 0, AlarmManager::kZoneOffsetSeconds), c.noon + 6 * kHour)
            << c.what;
    }
}

// The launches are 20 seconds apart, at 23:59:50 and 00:00:10 in GMT+8, so they fall on different
// days. The second call has to replace the first one's pair: adding to it would leave four
// reminders, and keeping it would leave the dates of the 16th.
TEST(AlarmManager, TwoLaunchesLeaveTwoRemindersForTheDayOfTheLastLaunch) {
    TempFolder folder;
    platform::LocalNotifications application(folder.at("notifications.json"));
    // A badge other than zero beforehand, so that the zero checked at the end proves that
    // fishNotif cleared it.
    ASSERT_TRUE(application.setApplicationIconBadgeNumber(3));
    AlarmManager* alarms = AlarmManager::sharedAlarmManager();

    // The first launch late on the 16th (GMT+8), the second just after midnight.
    alarms->fishNotif(application, kDec16 + 16 * kHour - 10);
    alarms->fishNotif(application, kDec16 + 16 * kHour + 10);

    const auto scheduled = application.scheduledLocalNotifications();
    // Stops the test on a wrong count, because the lines below index both entries.
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].fireDate, kDec16 + 28 * kHour);  // 12:00 on the 17th, GMT+8
    EXPECT_EQ(scheduled[1].fireDate, kDec16 + 34 * kHour);  // 18:00
    EXPECT_EQ(scheduled[0].userInfo.at("Key"), "noonfish");
    EXPECT_EQ(scheduled[1].userInfo.at("Key"), "afternoonfish");
    EXPECT_EQ(scheduled[0].alertBody, AlarmManager::kNoonText);
    EXPECT_EQ(scheduled[1].alertBody, AlarmManager::kEveningText);
    for (const auto& n : scheduled) {
        EXPECT_EQ(n.repeatInterval, "day");
        // The badge a reminder carries when it fires, separate from the application's current
        // badge checked after the loop.
        EXPECT_EQ(n.badgeNumber, 1);
        EXPECT_EQ(n.soundName, "default");
    }
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
}

TEST(FirstStart, CopiesBothDatabasesOnlyWhenTheUserDatabaseIsMissingAndMakesTheTwelveFolders) {
    TempFolder folder;
    const std::filesystem::path root = folder.path();
    UserManFiles files;
    files.userDb = root / "caches/user.db";
    files.gameDb = root / "caches/kwomb.db";
    files.packagedUserDb = root / "package/user.db";
    files.packagedGameDb = root / "package/kwomb.db";
    writeBytes(files.packagedUserDb, "packaged user");
    writeBytes(files.packagedGameDb, "packaged game");
    // A file where a folder belongs stays as it is.
    writeBytes(root / "caches/temp", "not a folder");

    prepareFirstStart(files, root / "caches");
    EXPECT_EQ(readBytes(files.userDb), "packaged user");
    EXPECT_EQ(readBytes(files.gameDb), "packaged game");
    // The user database must not leave a file with the .copy suffix beside it.
    EXPECT_FALSE(std::filesystem::exists(files.userDb.string() + ".copy"));
    for (const char* name : kCacheFolders) {
        // The test put a plain file under this name, so it cannot be a directory; its content is
        // checked after the loop.
        if (std::string(name) == "temp") continue;
        EXPECT_TRUE(std::filesystem::is_directory(root / "caches" / name)) << name;
    }
    EXPECT_EQ(readBytes(root / "caches/temp"), "not a folder");

    // A later start keeps the player's files, even with the game database gone
    // (the version check fetches it).
    writeBytes(files.userDb, "played user");
    // With only the game database missing, the packaged one is still there to copy, so its absence
    // afterwards shows that the user database alone decides.
    std::filesystem::remove(files.gameDb);
    prepareFirstStart(files, root / "caches");
    EXPECT_EQ(readBytes(files.userDb), "played user");
    EXPECT_FALSE(std::filesystem::exists(files.gameDb));
}

TEST(ZoneList, PreselectionAndDisplayName) {
    const nlohmann::json zones = nlohmann::json::parse(R"([
        {"f_id": "1", "f_name": "青云", "f_ip": "s1", "f_status": "2"},
        {"f_id": "2", "f_name": "昆仑", "f_ip": "s2", "f_status": "1"},
        {"f_id": "3", "f_name": "蓬莱", "f_ip": "s3", "f_status": "1"}])");
    struct Case {
        const char* what;
        std::string last;
        std::string current;
        // A zero-based position in the zone array, not an f_id; nullopt means that no zone is
        // chosen.
        std::optional<std::size_t> chosen;
    };
    // The rows follow the order of precedence. A remembered address is looked up first and, when
    // not found, ends the search: "s9" gives nothing although "s1" is listed. One too short to
    // count falls through to the current zone, and with both empty the first row whose f_status is
    // "1" wins, here index 1.
    const Case cases[] = {
        {"the remembered zone", "s3", "s1", 2},
        {"a remembered zone no longer listed chooses none", "s9", "s1", std::nullopt},
        {"a remembered id of one character is not one", "s", "s1", 0},
        {"the current zone", "", "s1", 0},
        {"the first new zone", "", "", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(preselectZone(zones, c.last, c.current), c.chosen) << c.what;
    // An answer that is not an array chooses nothing.
    EXPECT_EQ(preselectZone(nlohmann::json::object(), "", ""), std::nullopt);
    // No row has f_status "1", so there is no fallback to the first row; the missing f_ip does no
    // harm.
    EXPECT_EQ(preselectZone(nlohmann::json::parse(R"([{"f_status": "2"}])"), "", ""), std::nullopt);
    EXPECT_EQ(zoneDisplayName(zones[1]), "2区 昆仑");
    // The id may also arrive as a JSON number.
    EXPECT_EQ(zoneDisplayName(nlohmann::json::parse(R"({"f_id": 7, "f_name": "x"})")), "7区 x");
}

}  // namespace
