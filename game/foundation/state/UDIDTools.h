#pragma once
// UDIDTools: the device identifier that the game-server login sends ("udid").
// It is made once per installation (a random UUID in its upper-case text form)
// and kept in a file of its own in the data folder, readable by the owner only
// (mode 0600), so that later runs send the same value. Main thread only.

#include <optional>
#include <string>

class UDIDTools {
public:
    // The stored identifier, or a new one that is stored first. When the store
    // refuses it, the new identifier still serves this run and another is made
    // at the next start.
    static std::string UDID();
    // A new random identifier: a version-4 UUID, "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX"
    // in upper-case hex.
    static std::string _UDID_iOS7();

    // The stored identifier (the file's bytes as they are), or nothing when
    // there is no stored identifier or it is empty.
    static std::optional<std::string> getUDIDFromKeyChain();
    // Stores the identifier, replacing one stored before; false on failure.
    static bool settUDIDToKeyChain(const std::string& udid);
    // Replaces the stored identifier; false when there is none (or on failure).
    static bool updateUDIDInKeyChain(const std::string& udid);
    // Removes the stored identifier; true also when there was none.
    static bool removeUDIDFromKeyChain();

    // The file that keeps it: "<data root>/device-id".
    static std::string storePath();
};
