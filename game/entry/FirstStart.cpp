#include "game/entry/FirstStart.h"

#include <system_error>

#include "game/foundation/db/UserMan.h"
#include "platform/fs/Folders.h"

void prepareFirstStart(const UserManFiles& files, const std::filesystem::path& caches) {
    seedPackagedDatabases(files);
    for (const char* name : kCacheFolders) {
        std::error_code ec;
        const std::filesystem::path folder = caches / name;
        // Whatever is there already (a folder, or a file in its way) is left alone.
        if (!std::filesystem::exists(folder, ec)) std::filesystem::create_directories(folder, ec);
    }
}

void prepareFirstStart() { prepareFirstStart(UserMan::sharedUserMan()->files(), platform::cachesFolder()); }
