#pragma once
// File lookup: turns the names that code passes around ("Common_Sheet.plist",
// "card/f_card_0.png", a PVR file in a ZTZ container) into full paths of files
// that exist, choosing among the device variants of a resource.
//
// Variants differ by a suffix put into the file name before its extension
// (bg.png, bg-hd.png) or, in a directory mode this game never turns on, by a
// device folder. Every device key maps to "-hd" and "default" to no suffix, so
// every phone and tablet looks for the "-hd" file first and then for the plain
// name. Relative names are looked up in the application package; absolute
// names on the disk. Answers are cached per name; misses are not, and a file
// that appears after a hit is seen only after purgeCachedEntries().
//
// One shared instance. Its state is guarded by one lock, so the texture
// cache's loading thread may look names up while the main thread does.
// An empty string stands for "nothing found".

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

namespace platform {
class Bundle;
}

// Device variant a resource file was found as; recorded with the texture made from it.
using ztResolutionType = int;
inline constexpr ztResolutionType kZTResolutionUnknown = 0;  // the "default" key: no variant
inline constexpr ztResolutionType kZTResolutionPhone = 1;
inline constexpr ztResolutionType kZTResolutionPhoneRetina = 2;
inline constexpr ztResolutionType kZTResolutionPhoneTall = 3;
inline constexpr ztResolutionType kZTResolutionPhoneTallRetina = 4;
inline constexpr ztResolutionType kZTResolutionTablet = 5;
inline constexpr ztResolutionType kZTResolutionTabletRetina = 6;

// Device keys of the suffix and directory tables.
inline constexpr const char* kZTFileUtilsDefault = "default";
inline constexpr const char* kZTFileUtilsiPad = "ipad";
inline constexpr const char* kZTFileUtilsiPadHD = "ipadhd";
inline constexpr const char* kZTFileUtilsiPhone = "iphone";
inline constexpr const char* kZTFileUtilsiPhoneHD = "iphonehd";
inline constexpr const char* kZTFileUtilsiPhone5 = "iphone5";
inline constexpr const char* kZTFileUtilsiPhone5HD = "iphone5hd";

// One cached answer of the full-path search.
class ZTCacheValue : public ZTObject {
    ZT_CLASS(ZTCacheValue)

public:
    bool initWithFullPath(const std::string& fullpath, ztResolutionType resolutionType);

    const std::string& fullpath() const { return fullpath_; }
    void setFullpath(const std::string& fullpath) { fullpath_ = fullpath; }
    ztResolutionType resolutionType() const { return resolutionType_; }
    void setResolutionType(ztResolutionType type) { resolutionType_ = type; }

private:
    std::string fullpath_;
    ztResolutionType resolutionType_ = kZTResolutionUnknown;
};

class ZTFileUtils : public ZTObject {
    ZT_CLASS(ZTFileUtils)

public:
    // Device key -> suffix or folder name. Enumerated in key order, which fixes
    // the type that resolutionTypeForKey() reports for a value shared by many keys.
    using Dictionary = std::map<std::string, std::string>;

    // The one instance, made on the first call (safe against concurrent first calls).
    static ZTFileUtils* sharedFileUtils();

    // Fills the tables, an empty search path entry and the resolution order of
    // the running device.
    bool init();

    // --- Lookups ---

    // Full path of the first variant found, or empty. `resolutionType` (may be
    // null) gets the type of the variant found, or of the last one tried.
    std::string fullPathForFilename(const std::string& filename, ztResolutionType* resolutionType);
    std::string fullPathForFilename(const std::string& filename);
    // The same, answering the name itself when nothing is found.
    std::string fullPathFromRelativePath(const std::string& relPath, ztResolutionType* resolutionType);
    std::string fullPathFromRelativePath(const std::string& relPath);
    // Full path of the name itself, without device variants, or empty. An
    // absolute name is answered as it stands, without looking at the disk.
    std::string fullPathForFilenameIgnoringResolutions(const std::string& filename);
    // The same, answering the name itself when nothing is found.
    std::string fullPathFromRelativePathIgnoringResolutions(const std::string& relPath);

    // The path with the first device suffix (in resolution order) that its file
    // name holds taken out; the path itself when it holds none.
    std::string removeSuffixFromFile(const std::string& path);
    // Every occurrence of `suffix` taken out of the path's file name (folders
    // are not looked at); nothing when the file name does not hold it. An empty
    // suffix answers the path unchanged.
    std::optional<std::string> removeSuffix(const std::string& suffix, const std::string& path);
    // The standardised path (".", "..", "//" and a trailing "/" collapsed, the
    // disk not consulted) without its device suffix in suffix mode: bg.png and
    // bg-hd.png give the same key.
    std::string standarizePath(const std::string& path);

    // Whether the `suffix` variant of the path exists.
    bool fileExistsAtPath(const std::string& path, const std::string& suffix);
    bool iPhoneRetinaDisplayFileExistsAtPath(const std::string& path);
    bool iPadFileExistsAtPath(const std::string& path);
    bool iPadRetinaDisplayFileExistsAtPath(const std::string& path);

    // The package lookup: `name` (with ".type" when a type is given) in an
    // absolute folder, or in a sub-folder of the package. Full path or empty.
    std::string pathForResource(const std::string& name, const std::string& type, const std::string& directory);
    // The `suffix` variant of the path ("a/b.png" -> "a/b-hd.png", "a/b.pvr.ztz"
    // -> "a/b-hd.pvr.ztz"; a file name that already holds the suffix is kept),
    // answered when it exists, else empty.
    std::string getPathForFilename(const std::string& path, const std::string& suffix);
    // The name in the device folder `resourceDirectory` under the search path,
    // answered when it exists, else empty.
    std::string getPathForFilename(const std::string& filename, const std::string& resourceDirectory,
                                   const std::string& searchPath);
    // The type of the first key (in dictionary order) whose value is `value`;
    // 0 when none.
    static ztResolutionType resolutionTypeForKey(const std::string& value, const Dictionary& dictionary);

    // --- Settings ---

    bool isEnablediPhoneResourcesOniPad() const;
    // Tablets also try the phone-retina keys. Rebuilds the order only on a change.
    void setEnableiPhoneResourcesOniPad(bool enable);
    void setEnableFallbackSuffixes(bool enable) { setEnableiPhoneResourcesOniPad(enable); }

    // Set the suffix of "ipad", "ipadhd" and "iphonehd"; the caches are kept.
    void setiPadSuffix(const std::string& suffix);
    void setiPadRetinaDisplaySuffix(const std::string& suffix);
    void setiPhoneRetinaDisplaySuffix(const std::string& suffix);
    // Older name: the shared file utilities' setiPhoneRetinaDisplaySuffix.
    static void setRetinaDisplaySuffix(const std::string& suffix) {
        sharedFileUtils()->setiPhoneRetinaDisplaySuffix(suffix);
    }

    // Fills the resolution order for the running device; the caches are kept.
    void buildSearchResolutionsOrder();
    // Empties the three answer caches (not the name lookup list).
    void purgeCachedEntries();

    // Reads a list that renames names before they are searched. Does nothing
    // when the file is missing or unreadable.
    void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // Takes the list from a read file: its "metadata" "version" must be 1, and
    // then its "filenames" dictionary replaces the list (the caches are kept).
    // Answers whether it was taken; any other content changes nothing.
    bool loadFilenameLookupDictionary(const nlohmann::json& contents);

    // --- Properties ---

    // The package; not owned: it must outlive this object. The main package by default.
    platform::Bundle* bundle() const;
    void setBundle(platform::Bundle* bundle);
    Dictionary directoriesDict() const;
    void setDirectoriesDict(const Dictionary& dict);
    Dictionary suffixesDict() const;
    void setSuffixesDict(const Dictionary& dict);
    Dictionary filenameLookup() const;
    void setFilenameLookup(const Dictionary& dict);
    std::vector<std::string> searchResolutionsOrder() const;
    void setSearchResolutionsOrder(const std::vector<std::string>& order);
    std::vector<std::string> searchPath() const;
    void setSearchPath(const std::vector<std::string>& searchPath);
    // 0 suffix search, any other value directory search.
    std::int32_t searchMode() const;
    void setSearchMode(std::int32_t mode);

private:
    bool fileExists(const std::string& path) const;

    mutable std::recursive_mutex mutex_;
    platform::Bundle* bundle_ = nullptr;
    std::unordered_map<std::string, Ref<ZTCacheValue>> fullPathCache_;
    std::unordered_map<std::string, std::string> fullPathNoResolutionsCache_;
    std::unordered_map<std::string, std::string> removeSuffixCache_;
    Dictionary directoriesDict_;
    Dictionary suffixesDict_;
    Dictionary filenameLookup_;
    std::vector<std::string> searchResolutionsOrder_;
    std::vector<std::string> searchPath_;
    std::int32_t searchMode_ = 0;
    bool enableiPhoneResourcesOniPad_ = false;
};
