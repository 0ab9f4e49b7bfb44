#pragma once
// UDIDTools: the device identifier that the game-server login sends ("udid").
// It is made once per installation (a random UUID in its upper-case text form)
// and kept in a file of its own in the data folder, readable by the owner only
// (mode 0600), so that later runs send the same value. Main thread only.

#include <cstddef>
#include <optional>
#include <string>

class UDIDTools {
public:
    // The stored identifier when it is well formed (isWellFormed), or a new one
    // that is stored first. When the store refuses it (its place holds a
    // folder, the data folder takes no file), the new identifier still serves
    // this run and another is made at the next start; the log says so once a
    // run, with the store's path and the system's reason.
    static std::string UDID();
    // For tests: forgets that this run's log said the store refused.
    static void forgetStoreRefusalSaid();
    // A new random identifier: a version-4 UUID, "XXXXXXXX-XXXX-4XXX-YXXX-XXXXXXXXXXXX"
    // in upper-case hex.
    static std::string _UDID_iOS7();
    // Whether `udid` has the form _UDID_iOS7 gives: 36 bytes, upper-case hex
    // in groups of 8-4-4-4-12 joined by "-", version 4, variant 8 to B.
    // UDID() makes a stored identifier of any other form again (quotes, a NUL,
    // bytes that are no text, or thousands of bytes would go into the login
    // as they stand, and a long one makes every login fail).
    static bool isWellFormed(const std::string& udid);

    // The stored identifier (the file's bytes as they are), or nothing when
    // there is no stored identifier, it is empty, or the file is longer than
    // kMaxStoredBytes (no identifier is; it is not read whole).
    static std::optional<std::string> getUDIDFromKeyChain();
    static constexpr std::size_t kMaxStoredBytes = 1024;
    // Stores the identifier, replacing one stored before; false on failure,
    // with what the system refused in *why when given.
    static bool settUDIDToKeyChain(const std::string& udid, std::string* why = nullptr);
    // Replaces the stored identifier; false when there is none (or on failure).
    static bool updateUDIDInKeyChain(const std::string& udid);
    // Removes the stored identifier; true also when there was none.
    static bool removeUDIDFromKeyChain();

    // The file that keeps it: "<data root>/device-id".
    static std::string storePath();
};
