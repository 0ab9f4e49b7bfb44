/*
 * Wires the process-wide services together at launch and passes opened URLs to the channel kit.
 * launchGame installs the database store and the fault listeners first, then clears leftover
 * downloads, and only then turns to the kits it was given.
 */
#include "game/entry/AppStart.h"

#include "game/entry/AlarmManager.h"
#include "game/foundation/db/DatabaseStore.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/UserMan.h"
#include "game/foundation/download/DownloadLimits.h"
#include "game/foundation/hock/HockMan.h"
#include "game/foundation/state/KWUC.h"
#include "game/foundation/state/Settings.h"
#include "game/foundation/ui/LocalDataFault.h"
#include "platform/fs/Folders.h"
#include "platform/kit/Analytics.h"
#include "platform/kit/ChannelKit.h"
#include "platform/log/Log.h"
#include "platform/notifications/LocalNotifications.h"

void launchGame(const AppServices& services) {
    KWUC::setDefaultStore(DatabaseStore::shared());
    watchGameDatabaseDamage();
    watchFullDisk();
    // What an earlier run left half-done and no download will continue.
    sweepDownloadTemp(platform::cachesFolder() / "temp");
    HockMan::setDefaultKit(services.kit);
    // Analytics and notifications are optional: a null pointer skips that step and the launch goes
    // on.
    if (services.analytics) {
        services.analytics->start(Settings::shared().analyticsKey, 1, "qr");
        services.analytics->updateOnlineConfig();
    }
    if (services.notifications) AlarmManager::sharedAlarmManager()->fishNotif(*services.notifications);
    platform::log::gameLog.debug("launch: databases, channel kit, analytics and reminders in place");
}

void watchGameDatabaseDamage() { SqlMan::sharedSqlMan()->setDamageListener(localdata::tellFaultOnce); }

void watchFullDisk() {
    // Both databases share one handler, so a disk that fills up under both of them still brings a
    // single alert.
    SqlMan::sharedSqlMan()->database().setFullDiskHandler(localdata::tellStorageFullOnce);
    UserMan::sharedUserMan()->database().setFullDiskHandler(localdata::tellStorageFullOnce);
}

bool openGameURL(platform::ChannelKit* kit, const std::string& url) {
    if (kit) kit->handleOpenURL(url);
    // The answer is true even without a kit.
    return true;
}
