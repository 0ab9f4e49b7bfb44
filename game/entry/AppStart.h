#pragma once
// What the application does at launch apart from the window, the GL view and
// the director, in this order:
//  1. the process state (KWUC) reads and writes the real databases of the
//     caches folder (its store is installed before its first use), and a
//     query that finds the game database damaged tells the player once
//     (watchGameDatabaseDamage), and so does a write of either database that
//     the disk has no room for (watchFullDisk);
//  2. the channel adapter talks to the given channel kit;
//  3. the analytics kit is started with its application key, report policy 1
//     and the channel id "qr", and asked once for its online configuration;
//  4. the reminders are renewed (badge cleared, the two daily ones scheduled).
// And when the first scene comes up, the first-start preparation of the
// caches folder (FirstStart.h).
//
// The services are not owned: they must outlive the run.

#include <string>

namespace platform {
class Analytics;
class ChannelKit;
class LocalNotifications;
}  // namespace platform

struct AppServices {
    platform::ChannelKit* kit = nullptr;
    platform::Analytics* analytics = nullptr;
    platform::LocalNotifications* notifications = nullptr;
};

void launchGame(const AppServices& services);

// A query of the shared game database that finds the file damaged (which also
// marks it for the next start to fetch again, SqlMan) shows the local-fault
// alert, once a run (localdata::tellFaultOnce).
void watchGameDatabaseDamage();

// A write of the shared game or user database that the disk has no room for
// (which leaves the database as it was) shows "存储空间不足，请清理后重试", once a
// run (localdata::tellStorageFullOnce).
void watchFullDisk();

// A URL the application was opened with (the payment application returning)
// goes to the channel kit; every URL is taken.
bool openGameURL(platform::ChannelKit* kit, const std::string& url);
