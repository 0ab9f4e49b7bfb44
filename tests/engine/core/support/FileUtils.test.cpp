/*
 * Checks how file names become paths on disk: renaming, device variants by suffix or by folder,
 * search paths, caching, and the separate lookup that ignores variants. Tests create files in a
 * temporary package folder, ask a ZTFileUtils bound to that package for a name and compare the
 * answer with the file it should hit. The running device is global state, a profile plus a content
 * scale, and ZTFileUtils turns it into a stored resolution order. So the device must be set before
 * the utilities are made, or the order rebuilt afterwards. Found paths are cached too, so some
 * tests purge or start with a new object.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTEngineGlobals.h"
#include "engine/core/support/ZTConfiguration.h"
#include "engine/core/support/ZTFileUtils.h"
#include "platform/bundle/Bundle.h"
#include "platform/device/DeviceProfile.h"
#include "platform/fs/FileBytes.h"
#include "platform/plist/Plist.h"

#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using Order = std::vector<std::string>;

// Each test gets its own package folder and its own file utilities on that
// package; the device profile and the content scale are put back afterwards.
class FileUtils : public ::testing::Test {
protected:
    // The profile and scale are read here, before SetUp changes them, so the destructor can
    // restore what the previous test left. other_ starts as a copy of the "ipad" profile and only
    // its idiom is replaced, which is enough for the device to be reported as kZTDeviceOther.
    FileUtils() : savedProfile_(&platform::currentDeviceProfile()), savedScale_(ztContentScaleFactor()) {
        other_ = *platform::findDeviceProfile("ipad");
        other_.idiom = static_cast<platform::DeviceIdiom>(7);  // neither phone nor tablet
    }
    ~FileUtils() override {
        platform::setCurrentDeviceProfile(*savedProfile_);
        ztSetContentScaleFactor(savedScale_);
    }

    // Tests start as a retina phone unless they choose another device, so the usual order is
    // "iphonehd", "iphone", "default": two "-hd" tries and then the plain name. The device is set
    // before the utilities are made.
    void SetUp() override {
        useDevice(kZTDevicePhoneRetina);
        utils_ = freshUtils();
    }

    Ref<ZTFileUtils> freshUtils() {
        auto utils = ztMake<ZTFileUtils>(ZT_INIT(init));
        utils->setBundle(&bundle_);
        return utils;
    }

    // Makes ZTConfiguration report the device kind.
    void useDevice(ztDevice kind) {
        // other_ stays selected when no case replaces it, which is how kZTDeviceOther is produced.
        const platform::DeviceProfile* profile = &other_;
        float scale = 1.0f;
        // The normal and retina kinds of a phone share one profile, so only the scale of 2 tells
        // them apart: "iphone4" is kZTDevicePhone at scale 1 and kZTDevicePhoneRetina at scale 2.
        // The two tablet kinds differ in profile as well as in scale.
        switch (kind) {
            case kZTDevicePhone: profile = platform::findDeviceProfile("iphone4"); break;
            case kZTDevicePhoneRetina: profile = platform::findDeviceProfile("iphone4"); scale = 2; break;
            case kZTDevicePhoneTall: profile = platform::findDeviceProfile("iphone5"); break;
            case kZTDevicePhoneTallRetina: profile = platform::findDeviceProfile("iphone5"); scale = 2; break;
            case kZTDeviceTablet: profile = platform::findDeviceProfile("ipad"); break;
            case kZTDeviceTabletRetina: profile = platform::findDeviceProfile("ipad-retina"); scale = 2; break;
            default: break;
        }
        platform::setCurrentDeviceProfile(*profile);
        ztSetContentScaleFactor(scale);
        // Proves that the profile and scale really add up to the kind asked for. A failure here
        // leaves only this helper; the calling test carries on with the wrong device.
        ASSERT_EQ(ZTConfiguration::sharedConfiguration()->runningDevice(), kind);
    }

    // The order of these three matters. bundle_ is built from the path of root_, and utils_ holds
    // a pointer to bundle_, so members being destroyed in reverse order lets the utilities go
    // first and the folder last.
    TempFolder root_;
    platform::Bundle bundle_{root_.path()};
    Ref<ZTFileUtils> utils_;

private:
    const platform::DeviceProfile* savedProfile_;
    float savedScale_;
    platform::DeviceProfile other_;
};

TEST_F(FileUtils, StartsWithTheEngineTables) {
    // The shared object works on the main bundle, not on the temporary package, so the other tests
    // use utils_ and leave the shared one alone.
    EXPECT_EQ(ZTFileUtils::sharedFileUtils(), ZTFileUtils::sharedFileUtils());
    EXPECT_EQ(ZTFileUtils::sharedFileUtils()->bundle(), &platform::Bundle::main());

    EXPECT_EQ(utils_->searchPath(), Order{""});
    EXPECT_EQ(utils_->searchMode(), 0);
    EXPECT_FALSE(utils_->isEnablediPhoneResourcesOniPad());
    EXPECT_TRUE(utils_->filenameLookup().empty());
    const ZTFileUtils::Dictionary suffixes = utils_->suffixesDict();
    ASSERT_EQ(suffixes.size(), 7u);
    // Six device keys share "-hd" and only "default" has the empty suffix. With these tables a
    // suffix alone therefore cannot tell which device a file was meant for.
    for (const auto& [key, suffix] : suffixes) EXPECT_EQ(suffix, key == "default" ? "" : "-hd") << key;
    EXPECT_EQ(utils_->directoriesDict().at("iphone5hd"), "resources-iphone5hd");
    EXPECT_EQ(utils_->directoriesDict().at("default"), "");
}

TEST_F(FileUtils, ResolutionOrderFollowsTheRunningDevice) {
    // One row is a device, the tablet setting and the exact order of keys expected from them.
    struct Case {
        ztDevice device;
        bool phoneResourcesOnTablet;
        Order order;
    };
    // The running device's own key comes first and "default" closes each list. A tall retina phone
    // steps down through "iphonehd" and "iphone5" before "iphone". With the setting on, tablets
    // get "iphone5hd" and "iphonehd" between their own keys and "default", but not the non-retina
    // phone keys.
    const Case cases[] = {
        {kZTDevicePhone, false, {"iphone", "default"}},
        {kZTDevicePhoneRetina, false, {"iphonehd", "iphone", "default"}},
        {kZTDevicePhoneTall, false, {"iphone5", "iphone", "default"}},
        {kZTDevicePhoneTallRetina, false, {"iphone5hd", "iphonehd", "iphone5", "iphone", "default"}},
        {kZTDeviceTablet, false, {"ipad", "default"}},
        {kZTDeviceTabletRetina, false, {"ipadhd", "ipad", "default"}},
        {kZTDeviceTablet, true, {"ipad", "iphone5hd", "iphonehd", "default"}},
        {kZTDeviceTabletRetina, true, {"ipadhd", "ipad", "iphone5hd", "iphonehd", "default"}},
        {kZTDevicePhoneRetina, true, {"iphonehd", "iphone", "default"}},  // phones ignore the tablet setting
        {kZTDeviceOther, false, {"default"}},
    };
    for (const Case& c : cases) {
        useDevice(c.device);
        utils_->setEnableiPhoneResourcesOniPad(c.phoneResourcesOnTablet);
        // The explicit rebuild is needed because the setter rebuilds only when its value changes.
        // Between the first two rows the setting stays false while the device changes, so without
        // this call the second row would still see the first row's order.
        utils_->buildSearchResolutionsOrder();
        EXPECT_EQ(utils_->searchResolutionsOrder(), c.order) << "device " << c.device << " " << c.phoneResourcesOnTablet;
    }
}

TEST_F(FileUtils, TabletSettingRebuildsTheOrderOnlyWhenItChanges) {
    // utils_ was made for a retina phone, so the order has to be rebuilt once for the tablet
    // before the setting is tried out.
    useDevice(kZTDeviceTablet);
    utils_->buildSearchResolutionsOrder();

    // The same value again leaves a hand-set order alone: nothing was rebuilt.
    utils_->setSearchResolutionsOrder({"marker"});
    // This setter drives the same flag as setEnableiPhoneResourcesOniPad: further down, false here
    // takes the phone keys out again. The flag is already false at this point, so "marker"
    // survives.
    utils_->setEnableFallbackSuffixes(false);
    EXPECT_EQ(utils_->searchResolutionsOrder(), Order{"marker"});

    // A real change from false to true rebuilds the order at once, which overwrites "marker"
    // without a call to buildSearchResolutionsOrder.
    utils_->setEnableiPhoneResourcesOniPad(true);
    EXPECT_TRUE(utils_->isEnablediPhoneResourcesOniPad());
    EXPECT_EQ(utils_->searchResolutionsOrder(), (Order{"ipad", "iphone5hd", "iphonehd", "default"}));
    utils_->setEnableFallbackSuffixes(false);
    EXPECT_EQ(utils_->searchResolutionsOrder(), (Order{"ipad", "default"}));
}

TEST_F(FileUtils, RetinaSwitchTakesEffectAfterTheOrderIsRebuilt) {
    root_.touch("bg-hd.png");
    root_.touch("bg.png");
    useDevice(kZTDevicePhone);
    utils_->buildSearchResolutionsOrder();
    EXPECT_EQ(utils_->searchResolutionsOrder(), (Order{"iphone", "default"}));

    useDevice(kZTDevicePhoneRetina);
    // The order is a stored list, not worked out at each lookup. Going from scale 1 to scale 2
    // leaves "iphonehd" out until the list is built again.
    EXPECT_EQ(utils_->searchResolutionsOrder(), (Order{"iphone", "default"}));
    utils_->buildSearchResolutionsOrder();
    EXPECT_EQ(utils_->searchResolutionsOrder(), (Order{"iphonehd", "iphone", "default"}));
}

TEST_F(FileUtils, HdArtServesEveryPhoneAndTabletButNoOtherDevice) {
    root_.touch("bg-hd.png");
    const ztDevice devices[] = {kZTDevicePhone,      kZTDevicePhoneRetina, kZTDevicePhoneTall,
                                kZTDevicePhoneTallRetina, kZTDeviceTablet, kZTDeviceTabletRetina};
    for (ztDevice device : devices) {
        useDevice(device);
        // A new object for each device, because neither the stored order nor an answer already
        // cached for "bg.png" would follow the device change.
        Ref<ZTFileUtils> utils = freshUtils();
        ztResolutionType type = -1;
        EXPECT_EQ(utils->fullPathForFilename("bg.png", &type), root_.at("bg-hd.png")) << "device " << device;
        // Only the range is checked. The type comes from the first key in the table whose suffix
        // is "-hd", and that key need not be the running device's own.
        EXPECT_GE(type, kZTResolutionPhone) << "device " << device;
        EXPECT_LE(type, kZTResolutionTabletRetina) << "device " << device;
    }

    // The order here is just "default", whose suffix is empty. Only "bg.png" itself is tried, and
    // since just "bg-hd.png" exists the search comes back empty.
    useDevice(kZTDeviceOther);
    Ref<ZTFileUtils> utils = freshUtils();
    ztResolutionType type = -1;
    EXPECT_EQ(utils->fullPathForFilename("bg.png", &type), "");
    EXPECT_EQ(type, kZTResolutionUnknown);  // the type of the last try, "default"
}

TEST_F(FileUtils, PlainFileIsFoundAtTheDefaultTry) {
    // No "-hd" file exists, so on the retina phone the "iphonehd" and "iphone" tries both miss and
    // the third key, "default", finds the plain name. That key stands for no device, hence
    // kZTResolutionUnknown.
    root_.touch("bg.png");
    root_.touch("ui/button.png");
    ztResolutionType type = -1;
    EXPECT_EQ(utils_->fullPathForFilename("bg.png", &type), root_.at("bg.png"));
    EXPECT_EQ(type, kZTResolutionUnknown);

    // A cached answer gives the same type back.
    type = -1;
    // type was set back to -1 first, so a cached answer that failed to fill it in would show up in
    // the next check.
    EXPECT_EQ(utils_->fullPathForFilename("bg.png", &type), root_.at("bg.png"));
    EXPECT_EQ(type, kZTResolutionUnknown);

    EXPECT_EQ(utils_->fullPathForFilename("ui/button.png"), root_.at("ui/button.png"));
}

TEST_F(FileUtils, SuffixedNameIsNotSuffixedTwice) {
    root_.touch("bg-hd.png");
    // A decoy: if the "-hd" try added its suffix to a name that already has it, this file would be
    // found instead of "bg-hd.png".
    root_.touch("bg-hd-hd.png");
    ztResolutionType type = -1;
    EXPECT_EQ(utils_->fullPathForFilename("bg-hd.png", &type), root_.at("bg-hd.png"));
    EXPECT_NE(type, kZTResolutionUnknown);  // found at the first ("-hd") try
    EXPECT_EQ(utils_->standarizePath("bg-hd.png"), "bg.png");
    EXPECT_EQ(utils_->standarizePath("bg.png"), "bg.png");
}

TEST_F(FileUtils, VariantNamesKeepCompressedExtensionsTogether) {
    struct Case {
        const char* name;
        const char* variant;  // the file the "-hd" try must find
    };
    // The suffix goes before the whole compressed extension, so "x.pvr.gz" becomes "x-hd.pvr.gz"
    // and not "x.pvr-hd.gz". A ".gz" or ".ztz" with no inner extension gives a double dot: "y.gz"
    // becomes "y-hd..gz". A file name that already holds the suffix is left alone, while a suffix
    // in a folder name does not count.
    const Case cases[] = {
        {"a/b.png", "a/b-hd.png"},
        {"x.pvr.ztz", "x-hd.pvr.ztz"},
        {"x.pvr.gz", "x-hd.pvr.gz"},
        {"y.gz", "y-hd..gz"},  // no inner extension: its dot stays
        {"z.ztz", "z-hd..ztz"},
        {"c-hd.png", "c-hd.png"},
        {"dir-hd/d.png", "dir-hd/d-hd.png"},  // only the file name is looked at
        {"noext", "noext-hd"},
    };
    // The variants are created up front because getPathForFilename returns a path only when the
    // file is there. It gives an empty string otherwise.
    for (const Case& c : cases) root_.touch(c.variant);
    for (const Case& c : cases) {
        // Relative names through the package, absolute names on the disk.
        EXPECT_EQ(utils_->getPathForFilename(c.name, "-hd"), root_.at(c.variant)) << c.name;
        EXPECT_EQ(utils_->getPathForFilename(root_.at(c.name), "-hd"), root_.at(c.variant)) << c.name;
        // The full search agrees with the direct call because the first key on a retina phone,
        // "iphonehd", also carries "-hd".
        EXPECT_EQ(utils_->fullPathForFilename(c.name), root_.at(c.variant)) << c.name;
    }
    // The empty suffix asks for the name itself.
    EXPECT_EQ(utils_->getPathForFilename("y.gz", ""), "");
    // Until now only "y-hd..gz" existed, so asking for the bare name gave nothing. The earlier
    // miss is not remembered: the next call finds the new file.
    root_.touch("y.gz");
    EXPECT_EQ(utils_->getPathForFilename("y.gz", ""), root_.at("y.gz"));
}

TEST_F(FileUtils, CompressedNameWithoutVariantFallsBackToItself) {
    // The "-hd" tries look for "x-hd..gz" and miss; the "default" try then takes the name
    // unchanged.
    root_.touch("x.gz");
    EXPECT_EQ(utils_->fullPathForFilename("x.gz"), root_.at("x.gz"));
}

TEST_F(FileUtils, SuffixRemovalLooksAtTheFileNameOnly) {
    struct Case {
        const char* suffix;
        const char* path;
        // No value means that the suffix was not in the file name. An empty suffix is a different
        // case: it succeeds and gives the path back unchanged.
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"-hd", "a-hd-hd.png", "a.png"},  // every occurrence
        {"-hd", "dir/x-hd.png", "dir/x.png"},
        {"-hd", "/abs/dir/x-hd.pvr.ztz", "/abs/dir/x.pvr.ztz"},
        {"-hd", "dir-hd/a.png", std::nullopt},
        {"-hd", "a.png", std::nullopt},
        {"", "dir-hd/a-hd.png", "dir-hd/a-hd.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(utils_->removeSuffix(c.suffix, c.path), c.expected) << c.path;

    // Uses the configured suffixes instead of one passed in, and returns the path itself when
    // there is nothing to remove, so callers get no empty optional to handle.
    EXPECT_EQ(utils_->removeSuffixFromFile("a-hd-hd.png"), "a.png");
    EXPECT_EQ(utils_->removeSuffixFromFile("dir-hd/a.png"), "dir-hd/a.png");
}

TEST_F(FileUtils, StandardisedPathsCollapseWithoutTheDisk) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Slashes and dot segments are resolved on the text alone, and the suffix is then taken off
    // the file name. "img/../ui/./bg.png" drops "img" and gives "ui/bg.png". In
    // "/a/b/../../../c-hd.png" the third ".." has nothing left to remove and stays at the root,
    // giving "/c.png". A leading ".." in a relative path is kept, because there is no known parent
    // to cancel it.
    const Case cases[] = {
        {"./img//bg-hd.png/", "img/bg.png"},
        {"img/../ui/./bg.png", "ui/bg.png"},
        {"/a/b/../../../c-hd.png", "/c.png"},
        {"../up/bg.png", "../up/bg.png"},
        {"dir-hd/bg.png", "dir-hd/bg.png"},
        {"/missing/folder/x.png", "/missing/folder/x.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(utils_->standarizePath(c.path), c.expected) << c.path;

    // The directory search keeps the suffix: it is part of the name there.
    utils_->setSearchMode(1);
    EXPECT_EQ(utils_->standarizePath("img//bg-hd.png"), "img/bg-hd.png");
}

TEST_F(FileUtils, RenamedNameIsCachedUnderTheNameAskedFor) {
    root_.touch("new-hd.png");
    utils_->setFilenameLookup({{"old.png", "new.png"}});
    // The name is mapped first and the variant chosen after that: "old.png" becomes "new.png", and
    // the "-hd" try then finds "new-hd.png".
    EXPECT_EQ(utils_->fullPathForFilename("old.png"), root_.at("new-hd.png"));

    // With the list gone and the file removed, only the asked name is still answered, from the cache.
    utils_->setFilenameLookup({});
    root_.remove("new-hd.png");
    EXPECT_EQ(utils_->fullPathForFilename("old.png"), root_.at("new-hd.png"));
    // "new.png" was searched for internally but never asked for, so it has no cache entry and goes
    // to the disk, where its file is gone.
    EXPECT_EQ(utils_->fullPathForFilename("new.png"), "");

    // After the purge "old.png" is searched afresh. The mapping and the file are both gone, so
    // nothing answers it any more.
    utils_->purgeCachedEntries();
    EXPECT_EQ(utils_->fullPathForFilename("old.png"), "");
}

TEST_F(FileUtils, MissesAreSearchedAgainAndHitsStayUntilPurged) {
    // Both lookups miss here and both must find the file once it exists, so a miss must not be
    // cached in either of them.
    EXPECT_EQ(utils_->fullPathForFilename("late.png"), "");
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions("late.png"), "");
    root_.touch("late.png");
    EXPECT_EQ(utils_->fullPathForFilename("late.png"), root_.at("late.png"));
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions("late.png"), root_.at("late.png"));

    // A better variant that appears later is seen only after a purge.
    root_.touch("late-hd.png");
    // "late-hd.png" would now win a fresh search, but the cached path of the plain file is
    // returned without looking at the disk.
    EXPECT_EQ(utils_->fullPathForFilename("late.png"), root_.at("late.png"));
    root_.remove("late.png");
    // The file has just been deleted, yet its path still comes back. A cached answer is no proof
    // that the file exists.
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions("late.png"), root_.at("late.png"));
    utils_->purgeCachedEntries();
    EXPECT_EQ(utils_->fullPathForFilename("late.png"), root_.at("late-hd.png"));
    // The variant search has just cached a path for "late.png", but this lookup does not pick it
    // up. An answer that involved a suffix must not leak into the lookup that ignores variants.
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions("late.png"), "");
}

TEST_F(FileUtils, MissingFileGivesNothingOrTheNameItself) {
    root_.touch("bg-hd.png");
    ztResolutionType type = -1;
    EXPECT_EQ(utils_->fullPathForFilename("missing.png"), "");
    // The two families differ on a miss: fullPathForFilename returns an empty string, while
    // fullPathFromRelativePath hands the name back. Its result alone therefore does not say
    // whether the file was found; the type is kZTResolutionUnknown here, but a plain hit gives
    // that as well.
    EXPECT_EQ(utils_->fullPathFromRelativePath("missing.png", &type), "missing.png");
    EXPECT_EQ(type, kZTResolutionUnknown);
    EXPECT_EQ(utils_->fullPathFromRelativePath("bg.png"), root_.at("bg-hd.png"));

    // Without variants only the name itself counts.
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions("bg.png"), "");
    EXPECT_EQ(utils_->fullPathFromRelativePathIgnoringResolutions("bg.png"), "bg.png");
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions("bg-hd.png"), root_.at("bg-hd.png"));
    // An empty name gives an empty answer, not the path of the package folder.
    EXPECT_EQ(utils_->fullPathForFilename(""), "");
}

TEST_F(FileUtils, AbsolutePathsResolveToTheirHdSiblingOnTheDisk) {
    TempFolder caches;  // outside the package, like downloaded card art
    caches.touch("card-hd.png");
    caches.touch("card.png");
    caches.touch("solo.png");
    // With variants, absolute names are checked on the disk: "card.png" goes to its "-hd" sibling
    // first, "solo.png" falls back to itself, and "none.png" gives nothing.
    EXPECT_EQ(utils_->fullPathForFilename(caches.at("card.png")), caches.at("card-hd.png"));
    EXPECT_EQ(utils_->fullPathForFilename(caches.at("solo.png")), caches.at("solo.png"));
    EXPECT_EQ(utils_->fullPathForFilename(caches.at("none.png")), "");

    // Without variants an absolute name is answered as it stands, file or not.
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions(caches.at("none.png")), caches.at("none.png"));
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions("/no/such/file.png"), "/no/such/file.png");
}

TEST_F(FileUtils, SearchPathsAreTriedInOrder) {
    root_.touch("low/bg-hd.png");
    root_.touch("high/bg.png");
    // For "high" the tries are "bg-hd.png" twice and then "bg.png", which exists, so the search
    // ends before "low" is opened. The "-hd" file in "low" loses although it is the better
    // variant.
    utils_->setSearchPath({"high", "low"});
    // Every device key of the first search path is tried before the second path.
    EXPECT_EQ(utils_->fullPathForFilename("bg.png"), root_.at("high/bg.png"));
    // The literal name is missing from "high", so this lookup goes on to the second path as well.
    EXPECT_EQ(utils_->fullPathForFilenameIgnoringResolutions("bg-hd.png"), root_.at("low/bg-hd.png"));
}

TEST_F(FileUtils, VariantExistenceTests) {
    root_.touch("bg-hd.png");
    root_.touch("ui/plain.png");
    // The name is given without its suffix: the question is whether "bg-hd.png" exists, and there
    // is no "bg.png" in the package at all.
    EXPECT_TRUE(utils_->fileExistsAtPath("bg.png", "-hd"));
    EXPECT_TRUE(utils_->iPhoneRetinaDisplayFileExistsAtPath("bg.png"));
    EXPECT_TRUE(utils_->iPadFileExistsAtPath(root_.at("bg.png")));
    // "ui/plain.png" exists but "ui/plain-hd.png" does not; these tests do not fall back to the
    // plain file.
    EXPECT_FALSE(utils_->iPadRetinaDisplayFileExistsAtPath("ui/plain.png"));
    EXPECT_TRUE(utils_->fileExistsAtPath("ui/plain.png", ""));

    // The setter changes the "ipadhd" entry of the suffix table, so the same question now looks
    // for "ui/plain-ipadhd.png".
    utils_->setiPadRetinaDisplaySuffix("-ipadhd");
    root_.touch("ui/plain-ipadhd.png");
    EXPECT_TRUE(utils_->iPadRetinaDisplayFileExistsAtPath("ui/plain.png"));
    EXPECT_EQ(utils_->suffixesDict().at("ipadhd"), "-ipadhd");
}

TEST_F(FileUtils, ResolutionTypeIsDecidedByTheFirstMatchingKey) {
    const ZTFileUtils::Dictionary table = utils_->suffixesDict();
    // The first argument is a suffix, compared with the table's values and not with its keys. The
    // empty suffix belongs to "default", which is no device, and "-nothing" belongs to no key, so
    // both give kZTResolutionUnknown.
    EXPECT_EQ(ZTFileUtils::resolutionTypeForKey("", table), kZTResolutionUnknown);
    EXPECT_EQ(ZTFileUtils::resolutionTypeForKey("-nothing", table), kZTResolutionUnknown);
    // "-hd" belongs to six keys: one fixed device type among them.
    EXPECT_GE(ZTFileUtils::resolutionTypeForKey("-hd", table), kZTResolutionPhone);
    EXPECT_LE(ZTFileUtils::resolutionTypeForKey("-hd", table), kZTResolutionTabletRetina);

    // "-x" matches each entry. "aaa-unknown" names no device and is skipped, and "iphone5" comes
    // before "iphonehd", so the result is kZTResolutionPhoneTall.
    const ZTFileUtils::Dictionary mixed = {{"aaa-unknown", "-x"}, {"iphone5", "-x"}, {"iphonehd", "-x"}};
    EXPECT_EQ(ZTFileUtils::resolutionTypeForKey("-x", mixed), kZTResolutionPhoneTall);  // unknown keys passed over
}

TEST_F(FileUtils, DirectorySearchLooksInDeviceFolders) {
    root_.touch("ui/resources-iphonehd/bg.png");
    root_.touch("ui/resources-iphone/bg.png");
    root_.touch("ui/only.png");
    // In this mode the device is chosen by folder. The folder from directoriesDict goes between
    // the name's own folder and the file name, so "ui/bg.png" is tried as
    // "ui/resources-iphonehd/bg.png", then in "resources-iphone", then as it stands, because the
    // "default" folder is empty.
    utils_->setSearchMode(1);

    ztResolutionType type = -1;
    EXPECT_EQ(utils_->fullPathForFilename("ui/bg.png", &type), root_.at("ui/resources-iphonehd/bg.png"));
    // Each device key has a folder of its own, so unlike the shared "-hd" suffix a hit here tells
    // the exact type.
    EXPECT_EQ(type, kZTResolutionPhoneRetina);
    EXPECT_EQ(utils_->fullPathForFilename("ui/only.png", &type), root_.at("ui/only.png"));
    EXPECT_EQ(type, kZTResolutionUnknown);

    // An absolute name is looked up in the device folder beside it.
    TempFolder caches;
    // Only the second folder in the order has the file: "resources-iphonehd" misses and
    // "resources-iphone" answers, which makes the type kZTResolutionPhone.
    caches.touch("resources-iphone/card.png");
    EXPECT_EQ(utils_->fullPathForFilename(caches.at("card.png"), &type), caches.at("resources-iphone/card.png"));
    EXPECT_EQ(type, kZTResolutionPhone);
}

TEST_F(FileUtils, LookupListNeedsVersionOne) {
    using nlohmann::json;
    const ZTFileUtils::Dictionary before = {{"keep.png", "kept.png"}};
    struct Case {
        json contents;
        bool taken;
    };
    // Version 1 is accepted as a number or as text. Another version, missing metadata, or a top
    // level that is not a dictionary is refused.
    const Case cases[] = {
        {json::parse(R"({"metadata": {"version": 1}, "filenames": {"a.png": "b.png"}})"), true},
        {json::parse(R"({"metadata": {"version": "1"}, "filenames": {"a.png": "b.png"}})"), true},
        {json::parse(R"({"metadata": {"version": 2}, "filenames": {"a.png": "b.png"}})"), false},
        {json::parse(R"({"filenames": {"a.png": "b.png"}})"), false},
        {json::parse("[]"), false},
    };
    for (const Case& c : cases) {
        // Put back for each case, because an accepted list replaces the old one completely.
        // "keep.png" must be gone after an accepted list and untouched after a refused one.
        utils_->setFilenameLookup(before);
        EXPECT_EQ(utils_->loadFilenameLookupDictionary(c.contents), c.taken) << c.contents.dump();
        const ZTFileUtils::Dictionary expected = c.taken ? ZTFileUtils::Dictionary{{"a.png", "b.png"}} : before;
        EXPECT_EQ(utils_->filenameLookup(), expected) << c.contents.dump();
    }

    // A list file that cannot be found changes nothing.
    utils_->setFilenameLookup(before);
    utils_->loadFilenameLookupDictionaryFromFile("missing.plist");
    EXPECT_EQ(utils_->filenameLookup(), before);
}

TEST_F(FileUtils, LookupListIsReadFromAPropertyListFile) {
    using nlohmann::json;
    // In these nested braces a list of pairs that start with a string becomes a JSON object. That
    // is why a single entry such as "version" still needs double braces.
    const json list = {{"metadata", {{"version", 1}}}, {"filenames", {{"old.png", "ui/new.png"}}}};
    const json otherVersion = {{"metadata", {{"version", 2}}}, {"filenames", {{"old.png", "ui/new.png"}}}};
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool taken;
    };
    // Both property list formats must load. The refused cases cover a wrong version, an array at
    // the top level and XML that breaks off in the middle.
    const Case cases[] = {
        {"XML", platform::writePlist(list, platform::PlistFormat::XML), true},
        {"binary", platform::writePlist(list, platform::PlistFormat::Binary), true},
        {"version 2", platform::writePlist(otherVersion, platform::PlistFormat::XML), false},
        {"not a dictionary", platform::writePlist(json::array({list}), platform::PlistFormat::XML), false},
        {"damaged", bytes("<plist version=\"1.0\"><dict><key>metadata</key>"), false},
    };
    root_.touch("ui/new.png");
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::writeFileBytes(root_.at("lookup.plist"), c.file)) << c.what;
        utils_->setFilenameLookup({{"keep.png", "kept.png"}});
        // Each case writes the same file name and asks for the same "old.png". Without the purge
        // the path cached by the binary case would still answer in the "version 2" case, where an
        // empty string is expected.
        utils_->purgeCachedEntries();
        utils_->loadFilenameLookupDictionaryFromFile("lookup.plist");
        EXPECT_EQ(utils_->filenameLookup().count("old.png"), c.taken ? 1u : 0u) << c.what;
        EXPECT_EQ(utils_->filenameLookup().count("keep.png"), c.taken ? 0u : 1u) << c.what;
        // A mapped name is searched under its new name.
        EXPECT_EQ(utils_->fullPathForFilename("old.png"), c.taken ? root_.at("ui/new.png") : "") << c.what;
    }
}

}  // namespace
