/*
 * Turns resource names into full paths, choosing the variant that fits the device. A lookup tries
 * its cache, applies the rename list, then walks the search paths and, inside each, the resolution
 * keys, which stand for a name suffix or a resource folder depending on searchMode_. Relative
 * candidates are asked of the bundle and absolute ones of the disk. The settings and the three
 * caches share one recursive mutex, since locked methods call others that lock again. Setters
 * leave the caches alone, so purgeCachedEntries has to follow a change that should affect names
 * already looked up.
 */
#include "engine/core/support/ZTFileUtils.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/support/ZTConfiguration.h"
#include "engine/core/support/ZTPropertyList.h"
#include "platform/bundle/Bundle.h"

namespace {

// Path operations on strings, with the phone platform's results: the extension
// of "x.pvr.ztz" is "ztz", "a/b" has none, a hidden file ".png" has none, and a
// trailing "/" is not part of the last component.

bool isAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }

// The size test keeps the root "/" from becoming an empty string.
std::string withoutTrailingSlashes(const std::string& path) {
    std::string s = path;
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string lastPathComponent(const std::string& path) {
    std::string s = withoutTrailingSlashes(path);
    // The root is its own last component. Otherwise "a/b/" gives "b", and a name without a slash
    // is returned whole.
    if (s == "/") return s;
    std::size_t slash = s.rfind('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

std::string stringByDeletingLastPathComponent(const std::string& path) {
    std::string s = withoutTrailingSlashes(path);
    std::size_t slash = s.rfind('/');
    // The results for the edge cases: "x" gives "", "/x" gives "/", and "a//b" gives "a" because
    // the cut leaves "a/", which is trimmed once more.
    if (slash == std::string::npos) return "";
    if (slash == 0) return "/";
    return withoutTrailingSlashes(s.substr(0, slash));
}

// Joins with one slash, collapses runs of slashes, drops a trailing one.
std::string stringByAppendingPathComponent(const std::string& path, const std::string& component) {
    // An empty side adds no slash. This matters for an empty search path, which must leave a
    // relative name relative and an absolute one absolute.
    std::string joined = path.empty() ? component : component.empty() ? path : path + "/" + component;
    std::string out;
    out.reserve(joined.size());
    for (char c : joined) {
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out.push_back(c);
    }
    return withoutTrailingSlashes(out);
}

// Position of the extension's dot in the last component of `s` (no trailing
// slashes), or npos.
std::size_t extensionDot(const std::string& s) {
    std::size_t slash = s.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = s.rfind('.');
    // The comparison covers two cases: in ".png" the dot is at nameStart, and in "a.b/c" the dot
    // at 1 belongs to the folder, before nameStart 4.
    if (dot == std::string::npos || dot <= nameStart) return std::string::npos;
    return dot;
}

std::string pathExtension(const std::string& path) {
    std::string s = withoutTrailingSlashes(path);
    std::size_t dot = extensionDot(s);
    return dot == std::string::npos ? "" : s.substr(dot + 1);
}

std::string stringByDeletingPathExtension(const std::string& path) {
    std::string s = withoutTrailingSlashes(path);
    // Only the last extension goes: "x.pvr.ztz" becomes "x.pvr", so a caller that wants the bare
    // name has to cut twice.
    std::size_t dot = extensionDot(s);
    return dot == std::string::npos ? s : s.substr(0, dot);
}

// An empty extension adds nothing, so a name without extension gets its suffix
// without a trailing dot.
std::string stringByAppendingPathExtension(const std::string& path, const std::string& extension) {
    if (extension.empty()) return path;
    return withoutTrailingSlashes(path) + "." + extension;
}

// Collapses "." and "//", folds ".." into the component before it (at the root
// of an absolute path it is dropped; leading ones of a relative path stay),
// drops a trailing "/". The disk is not consulted.
std::string stringByStandardizingPath(const std::string& path) {
    if (path.empty()) return path;
    const bool absolute = isAbsolutePath(path);
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes path.size(), because after a trailing slash start lies just past the end;
    // the piece found there is empty and is dropped.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::size_t end = slash == std::string::npos ? path.size() : slash;
        std::string part = path.substr(start, end - start);
        if (part == "..") {
            // A kept ".." must not be folded away by the next one: "../../x" stays as it is,
            // "a/b/../c" becomes "a/c", and "/../x" becomes "/x".
            if (!parts.empty() && parts.back() != "..") {
                parts.pop_back();
            } else if (!absolute) {
                parts.push_back(part);
            }
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += '/';
        out += parts[i];
    }
    // Only a relative path can end up empty here: "a/.." gives ".".
    return out.empty() ? "." : out;
}

std::string replaceAll(std::string text, const std::string& what, const std::string& with) {
    std::size_t pos = 0;
    // what must not be empty, since an empty string is found at every position and the loop would
    // not end; removeSuffix returns before that can happen.
    while ((pos = text.find(what, pos)) != std::string::npos) {
        text.replace(pos, what.size(), with);
        // Goes on behind the inserted text, so matches formed by the replacement stay: taking
        // "-hd" out of "-h-hdd" leaves "-hd".
        pos += with.size();
    }
    return text;
}

const ZTFileUtils::Dictionary& initialSuffixes() {
    // The six device keys start with the same suffix, so in suffix mode they lead to the same file
    // name until a setter changes one of them.
    static const ZTFileUtils::Dictionary table = {
        {kZTFileUtilsiPad, "-hd"},    {kZTFileUtilsiPadHD, "-hd"},    {kZTFileUtilsiPhone, "-hd"},
        {kZTFileUtilsiPhoneHD, "-hd"}, {kZTFileUtilsiPhone5, "-hd"}, {kZTFileUtilsiPhone5HD, "-hd"},
        {kZTFileUtilsDefault, ""},
    };
    return table;
}

const ZTFileUtils::Dictionary& initialDirectories() {
    static const ZTFileUtils::Dictionary table = {
        {kZTFileUtilsiPad, "resources-ipad"},
        {kZTFileUtilsiPadHD, "resources-ipadhd"},
        {kZTFileUtilsiPhone, "resources-iphone"},
        {kZTFileUtilsiPhoneHD, "resources-iphonehd"},
        {kZTFileUtilsiPhone5, "resources-iphone5"},
        {kZTFileUtilsiPhone5HD, "resources-iphone5hd"},
        {kZTFileUtilsDefault, ""},
    };
    return table;
}

}  // namespace

// --- ZTCacheValue ---

bool ZTCacheValue::initWithFullPath(const std::string& fullpath, ztResolutionType resolutionType) {
    fullpath_ = fullpath;
    resolutionType_ = resolutionType;
    return true;
}

// --- ZTFileUtils: creation ---

ZTFileUtils* ZTFileUtils::sharedFileUtils() {
    static ZTFileUtils* instance = ztMake<ZTFileUtils>().detach();  // lives as long as the process
    return instance;
}

bool ZTFileUtils::init() {
    // buildSearchResolutionsOrder below locks again on the same thread, which a plain mutex would
    // not allow.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    bundle_ = &platform::Bundle::main();
    fullPathCache_.reserve(30);
    fullPathNoResolutionsCache_.reserve(30);
    removeSuffixCache_.reserve(30);
    directoriesDict_ = initialDirectories();
    suffixesDict_ = initialSuffixes();
    filenameLookup_.clear();
    searchResolutionsOrder_.reserve(5);
    // One empty entry, not an empty list: the lookups loop over the search paths, so with no entry
    // they would find nothing.
    searchPath_ = {""};
    searchMode_ = 0;
    enableiPhoneResourcesOniPad_ = false;
    // Runs after enableiPhoneResourcesOniPad_ is set, because it reads that flag to build the
    // order.
    buildSearchResolutionsOrder();
    return true;
}

// --- Lookups ---

std::string ZTFileUtils::fullPathForFilename(const std::string& filename, ztResolutionType* resolutionType) {
    // An empty name is answered without writing to resolutionType.
    if (filename.empty()) return {};
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (auto hit = fullPathCache_.find(filename); hit != fullPathCache_.end()) {
        if (resolutionType) *resolutionType = hit->second->resolutionType();
        return hit->second->fullpath();
    }

    // One step only: the new name is not looked up in the list again.
    auto mapped = filenameLookup_.find(filename);
    const std::string& lookupName = mapped == filenameLookup_.end() ? filename : mapped->second;

    // The folder outranks the resolution. With paths "a" and "b" and the suffixes "-hd" and none,
    // x.png is tried as a/x-hd.png, a/x.png, b/x-hd.png and b/x.png, so a plain file in "a" wins
    // over an "-hd" one in "b".
    for (const std::string& searchPath : searchPath_) {
        for (const std::string& key : searchResolutionsOrder_) {
            std::string found;
            ztResolutionType type = kZTResolutionUnknown;
            // Mode 0 puts a suffix on the name; any other value looks in a folder per resolution.
            // A key without an entry in the dictionary counts as an empty suffix or folder.
            if (searchMode_ == 0) {
                auto entry = suffixesDict_.find(key);
                const std::string suffix = entry == suffixesDict_.end() ? std::string() : entry->second;
                // Joining a folder makes an absolute name relative to it: "data" and "/d/x.png"
                // give "data/d/x.png". Behind an empty search path the name stays absolute and is
                // checked on the disk.
                found = getPathForFilename(stringByAppendingPathComponent(searchPath, lookupName), suffix);
                type = resolutionTypeForKey(suffix, suffixesDict_);
            } else {
                auto entry = directoriesDict_.find(key);
                const std::string directory = entry == directoriesDict_.end() ? std::string() : entry->second;
                found = getPathForFilename(lookupName, directory, searchPath);
                type = resolutionTypeForKey(directory, directoriesDict_);
            }
            // Written for each attempt, found or not, so after a miss the caller is left with the
            // type of the last attempt.
            if (resolutionType) *resolutionType = type;
            if (!found.empty()) {
                // Cached under the name asked for, so a renamed name is found again without the list.
                auto value = ztMake<ZTCacheValue>(ZT_INIT(initWithFullPath, found, type));
                fullPathCache_[filename] = std::move(value);
                return found;
            }
        }
    }
    // Misses are not cached: the next call walks all the candidates again and can find a file that
    // has appeared since.
    return {};
}

std::string ZTFileUtils::fullPathForFilename(const std::string& filename) {
    return fullPathForFilename(filename, nullptr);
}

std::string ZTFileUtils::fullPathFromRelativePath(const std::string& relPath, ztResolutionType* resolutionType) {
    std::string found = fullPathForFilename(relPath, resolutionType);
    // Hands the name back on a miss, so an answer that is not empty does not prove that the file
    // exists.
    return found.empty() ? relPath : found;
}

std::string ZTFileUtils::fullPathFromRelativePath(const std::string& relPath) {
    return fullPathFromRelativePath(relPath, nullptr);
}

std::string ZTFileUtils::fullPathForFilenameIgnoringResolutions(const std::string& filename) {
    if (filename.empty()) return {};
    // An absolute name comes back as it is, without a look at the disk, the rename list or the
    // cache.
    if (isAbsolutePath(filename)) return filename;
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (auto hit = fullPathNoResolutionsCache_.find(filename); hit != fullPathNoResolutionsCache_.end())
        return hit->second;

    auto mapped = filenameLookup_.find(filename);
    const std::string& lookupName = mapped == filenameLookup_.end() ? filename : mapped->second;

    for (const std::string& searchPath : searchPath_) {
        std::string candidate = stringByAppendingPathComponent(searchPath, lookupName);
        std::string found;
        // Only an absolute candidate is a path on the disk; a relative one would
        // be taken from the process's working folder, which is not a resource folder.
        if (isAbsolutePath(candidate) && fileExists(candidate)) {
            found = candidate;
        } else {
            // The bundle takes the folder and the name separately; the type stays empty because
            // the name still carries its extension.
            found = pathForResource(lastPathComponent(candidate), "", stringByDeletingLastPathComponent(candidate));
        }
        if (!found.empty()) {
            fullPathNoResolutionsCache_[filename] = found;
            return found;
        }
    }
    return {};
}

std::string ZTFileUtils::fullPathFromRelativePathIgnoringResolutions(const std::string& relPath) {
    std::string found = fullPathForFilenameIgnoringResolutions(relPath);
    return found.empty() ? relPath : found;
}

std::optional<std::string> ZTFileUtils::removeSuffix(const std::string& suffix, const std::string& path) {
    // An empty suffix answers the path itself, not nullopt. In removeSuffixFromFile this ends the
    // search at a key without a suffix, leaving the path unchanged.
    if (suffix.empty()) return path;
    std::string name = lastPathComponent(path);
    if (name.find(suffix) == std::string::npos) return std::nullopt;
    // Only the name is changed, and each occurrence in it goes: "art-hd/x-hd.png" becomes
    // "art-hd/x.png".
    return stringByAppendingPathComponent(stringByDeletingLastPathComponent(path), replaceAll(name, suffix, ""));
}

std::string ZTFileUtils::removeSuffixFromFile(const std::string& path) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (auto hit = removeSuffixCache_.find(path); hit != removeSuffixCache_.end()) return hit->second;

    std::string answer = path;
    // The first key whose suffix occurs in the name decides, and later keys are not tried, so at
    // most one kind of suffix is removed.
    for (const std::string& key : searchResolutionsOrder_) {
        auto entry = suffixesDict_.find(key);
        const std::string suffix = entry == suffixesDict_.end() ? std::string() : entry->second;
        if (std::optional<std::string> removed = removeSuffix(suffix, path)) {
            answer = *removed;
            break;
        }
    }
    // Unchanged paths are stored too, which spares the walk over the keys next time.
    removeSuffixCache_[path] = answer;
    return answer;
}

std::string ZTFileUtils::standarizePath(const std::string& path) {
    std::string standard = stringByStandardizingPath(path);
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The suffix is removed in suffix mode only, since in the other mode the folder and not the
    // name marks the resolution. With "-hd" in use, "a/../b/x-hd.png" becomes "b/x.png" in mode 0.
    return searchMode_ == 0 ? removeSuffixFromFile(standard) : standard;
}

bool ZTFileUtils::fileExistsAtPath(const std::string& path, const std::string& suffix) {
    std::string fullpath;
    if (!isAbsolutePath(path))
        fullpath = pathForResource(lastPathComponent(path), "", stringByDeletingLastPathComponent(path));
    // The plain file may be absent while the one with the suffix exists, so the given path goes on
    // to getPathForFilename, which asks the bundle again with the suffix added.
    if (fullpath.empty()) fullpath = path;
    return !getPathForFilename(fullpath, suffix).empty();
}

bool ZTFileUtils::iPhoneRetinaDisplayFileExistsAtPath(const std::string& path) {
    // suffixesDict() returns a copy, so [] on a missing key adds an entry to the temporary only.
    // The suffix is then empty and the plain file is checked.
    return fileExistsAtPath(path, suffixesDict()[kZTFileUtilsiPhoneHD]);
}

bool ZTFileUtils::iPadFileExistsAtPath(const std::string& path) {
    return fileExistsAtPath(path, suffixesDict()[kZTFileUtilsiPad]);
}

bool ZTFileUtils::iPadRetinaDisplayFileExistsAtPath(const std::string& path) {
    return fileExistsAtPath(path, suffixesDict()[kZTFileUtilsiPadHD]);
}

std::string ZTFileUtils::pathForResource(const std::string& name, const std::string& type,
                                         const std::string& directory) {
    // The lock inside bundle() covers reading the pointer only. A null bundle answers an empty
    // path, which callers take as not found.
    platform::Bundle* package = bundle();
    return package ? package->pathForResource(name, type, directory) : std::string();
}

std::string ZTFileUtils::getPathForFilename(const std::string& path, const std::string& suffix) {
    std::string candidate = path;
    if (!suffix.empty()) {
        std::string base = stringByDeletingPathExtension(path);
        // A name that already holds the suffix is left alone, so asking for "x-hd.png" does not
        // look for "x-hd-hd.png".
        if (lastPathComponent(base).find(suffix) == std::string::npos) {
            std::string extension = pathExtension(path);
            // Compressed files carry two extensions: x.pvr.ztz becomes x-hd.pvr.ztz.
            if (extension == "ztz" || extension == "gz") {
                // Read from base before the next line cuts base. For "art/x.pvr.ztz" the extension
                // becomes "pvr.ztz" and base "art/x", which gives "art/x-hd.pvr.ztz".
                extension = pathExtension(base) + "." + extension;
                base = stringByDeletingPathExtension(base);
            }
            candidate = stringByAppendingPathExtension(base + suffix, extension);
        }
    }
    if (isAbsolutePath(path)) return fileExists(candidate) ? candidate : std::string();
    // The folder can come from path because the suffix changes the name only.
    return pathForResource(lastPathComponent(candidate), "", stringByDeletingLastPathComponent(path));
}

std::string ZTFileUtils::getPathForFilename(const std::string& filename, const std::string& resourceDirectory,
                                            const std::string& searchPath) {
    const std::string folder = stringByDeletingLastPathComponent(filename);
    const std::string name = lastPathComponent(filename);
    if (!isAbsolutePath(filename)) {
        // The resource folder lies inside the file's own folder: "art/x.png" with
        // "resources-iphonehd" under "data" is sought in data/art/resources-iphonehd. An empty
        // resource folder leaves data/art.
        std::string directory =
            stringByAppendingPathComponent(stringByAppendingPathComponent(searchPath, folder), resourceDirectory);
        return pathForResource(name, "", directory);
    }
    // An absolute name lies in its own folder, whatever the search path says.
    std::string path =
        stringByAppendingPathComponent(stringByAppendingPathComponent(folder, resourceDirectory), name);
    return fileExists(path) ? path : std::string();
}

ztResolutionType ZTFileUtils::resolutionTypeForKey(const std::string& value, const Dictionary& dictionary) {
    static const std::map<std::string, ztResolutionType> types = {
        {kZTFileUtilsiPad, kZTResolutionTablet},
        {kZTFileUtilsiPadHD, kZTResolutionTabletRetina},
        {kZTFileUtilsiPhone, kZTResolutionPhone},
        {kZTFileUtilsiPhoneHD, kZTResolutionPhoneRetina},
        {kZTFileUtilsiPhone5HD, kZTResolutionPhoneTallRetina},
        {kZTFileUtilsiPhone5, kZTResolutionPhoneTall},
        {kZTFileUtilsDefault, kZTResolutionUnknown},
    };
    // Works back from the value to a key, so keys with the same value get the same answer: the
    // type of the first one met in the dictionary's iteration order.
    for (const auto& [key, entry] : dictionary) {
        if (entry != value) continue;
        if (auto type = types.find(key); type != types.end()) return type->second;
    }
    return kZTResolutionUnknown;
}

// --- Settings ---

bool ZTFileUtils::isEnablediPhoneResourcesOniPad() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return enableiPhoneResourcesOniPad_;
}

void ZTFileUtils::setEnableiPhoneResourcesOniPad(bool enable) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // An unchanged flag skips the rebuild, which would replace an order set through
    // setSearchResolutionsOrder.
    if (enableiPhoneResourcesOniPad_ == enable) return;
    enableiPhoneResourcesOniPad_ = enable;
    buildSearchResolutionsOrder();
}

void ZTFileUtils::setiPadSuffix(const std::string& suffix) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Takes effect for names not yet in the caches; paths found with the old suffix stay until
    // purgeCachedEntries.
    suffixesDict_[kZTFileUtilsiPad] = suffix;
}

void ZTFileUtils::setiPadRetinaDisplaySuffix(const std::string& suffix) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    suffixesDict_[kZTFileUtilsiPadHD] = suffix;
}

void ZTFileUtils::setiPhoneRetinaDisplaySuffix(const std::string& suffix) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    suffixesDict_[kZTFileUtilsiPhoneHD] = suffix;
}

void ZTFileUtils::buildSearchResolutionsOrder() {
    // A snapshot: the order follows the scale factor in force now, so it has to be built again
    // after the scale changes.
    const ztDevice device = ZTConfiguration::sharedConfiguration()->runningDevice();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string>& order = searchResolutionsOrder_;
    order.clear();
    switch (device) {
        case kZTDevicePhone:
            order = {kZTFileUtilsiPhone};
            break;
        case kZTDevicePhoneRetina:
            order = {kZTFileUtilsiPhoneHD, kZTFileUtilsiPhone};
            break;
        case kZTDevicePhoneTall:
            order = {kZTFileUtilsiPhone5, kZTFileUtilsiPhone};
            break;
        case kZTDevicePhoneTallRetina:
            // From the closest match to the most general: tall retina, retina, tall, plain. The
            // first file found in this order wins.
            order = {kZTFileUtilsiPhone5HD, kZTFileUtilsiPhoneHD, kZTFileUtilsiPhone5, kZTFileUtilsiPhone};
            break;
        case kZTDeviceTablet:
        case kZTDeviceTabletRetina:
            if (device == kZTDeviceTabletRetina) order.push_back(kZTFileUtilsiPadHD);
            order.push_back(kZTFileUtilsiPad);
            // Phone keys come behind the tablet ones, so on a tablet they only fill gaps.
            if (enableiPhoneResourcesOniPad_) {
                order.push_back(kZTFileUtilsiPhone5HD);
                order.push_back(kZTFileUtilsiPhoneHD);
            }
            break;
        default:
            break;
    }
    // Added for each device and last, so the undecorated resource is the final fallback; a device
    // of another kind has this key alone.
    order.push_back(kZTFileUtilsDefault);
}

void ZTFileUtils::purgeCachedEntries() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // All three go together, as each holds answers derived from the search paths, suffixes, rename
    // list or files on the disk.
    fullPathCache_.clear();
    fullPathNoResolutionsCache_.clear();
    removeSuffixCache_.clear();
}

void ZTFileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
    // The list itself is looked up by its plain name, without a variant per resolution. If it is
    // not found, the current list stays.
    const std::string fullpath = fullPathForFilenameIgnoringResolutions(filename);
    if (fullpath.empty()) return;
    // A property list, XML or binary; one that cannot be read is not a dictionary
    // and leaves the list as it was.
    loadFilenameLookupDictionary(ztDictionaryWithContentsOfFile(fullpath));
}

bool ZTFileUtils::loadFilenameLookupDictionary(const nlohmann::json& contents) {
    if (!contents.is_object()) return false;
    // A version other than 1 is refused before anything is stored, so the current list survives.
    if (ztPlistInt(ztPlistEntry(ztPlistEntry(contents, "metadata"), "version")) != 1) return false;

    Dictionary lookup;
    // Without a "filenames" object the new list is empty, which still replaces the old one and
    // answers true. Entries whose value is not a string are skipped.
    if (auto filenames = contents.find("filenames"); filenames != contents.end() && filenames->is_object()) {
        for (const auto& [from, to] : filenames->items())
            if (to.is_string()) lookup[from] = to.get<std::string>();
    }
    setFilenameLookup(lookup);
    return true;
}

// --- Properties ---

platform::Bundle* ZTFileUtils::bundle() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return bundle_;
}

void ZTFileUtils::setBundle(platform::Bundle* bundle) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Only the pointer is stored, so the bundle has to outlive its use here.
    bundle_ = bundle;
}

ZTFileUtils::Dictionary ZTFileUtils::directoriesDict() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A copy, taken under the lock: callers can walk it without locking, and changes to it have no
    // effect until passed to setDirectoriesDict.
    return directoriesDict_;
}

void ZTFileUtils::setDirectoriesDict(const Dictionary& dict) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    directoriesDict_ = dict;
}

ZTFileUtils::Dictionary ZTFileUtils::suffixesDict() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return suffixesDict_;
}

void ZTFileUtils::setSuffixesDict(const Dictionary& dict) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    suffixesDict_ = dict;
}

ZTFileUtils::Dictionary ZTFileUtils::filenameLookup() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return filenameLookup_;
}

void ZTFileUtils::setFilenameLookup(const Dictionary& dict) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Replaces the whole list without merging. Names already cached keep their old paths until
    // purgeCachedEntries.
    filenameLookup_ = dict;
}

std::vector<std::string> ZTFileUtils::searchResolutionsOrder() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return searchResolutionsOrder_;
}

void ZTFileUtils::setSearchResolutionsOrder(const std::vector<std::string>& order) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Used as given: no default key is added, and an empty order makes fullPathForFilename find
    // nothing. It lasts until buildSearchResolutionsOrder next runs.
    searchResolutionsOrder_ = order;
}

std::vector<std::string> ZTFileUtils::searchPath() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return searchPath_;
}

void ZTFileUtils::setSearchPath(const std::vector<std::string>& searchPath) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Earlier entries win. An empty list makes fullPathForFilename miss even absolute names that
    // are not cached.
    searchPath_ = searchPath;
}

std::int32_t ZTFileUtils::searchMode() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return searchMode_;
}

void ZTFileUtils::setSearchMode(std::int32_t mode) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The mode also decides whether standarizePath removes suffixes. Paths cached under the former
    // mode are still answered.
    searchMode_ = mode;
}

bool ZTFileUtils::fileExists(const std::string& path) const {
    std::error_code ec;
    // With the error code an unreadable path answers false and does not throw. Folders count as
    // existing too.
    return std::filesystem::exists(path, ec);
}
