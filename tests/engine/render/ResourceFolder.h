/*
 * Redirects the process-wide file utilities to a temporary folder for the lifetime of one object.
 * The constructor saves the current bundle, search order and mode before replacing them, and the
 * destructor puts them back. In between, a test writes images, PVR files, property lists or raw
 * bytes by relative name and lets the engine look them up.
 */
#pragma once
// A package folder of the test's own files, put in the shared file utilities
// (suffix mode, "-hd" first, then no suffix) and taken out again afterwards.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/support/ZTFileUtils.h"
#include "platform/bundle/Bundle.h"
#include "platform/image/PngCodec.h"
#include "platform/image/RGBAImage.h"
#include "platform/plist/Plist.h"
#include "tests/engine/render/ReaderFixtures.h"
#include "tests/support/TempFolder.h"

class ResourceFolder {
public:
    ResourceFolder() : utils_(ZTFileUtils::sharedFileUtils()) {
        savedBundle_ = utils_->bundle();
        savedOrder_ = utils_->searchResolutionsOrder();
        savedMode_ = utils_->searchMode();
        utils_->setBundle(&bundle_);
        utils_->setSearchMode(0);
        utils_->setSearchResolutionsOrder({kZTFileUtilsiPhoneHD, kZTFileUtilsDefault});
        // Lookups cached under the previous bundle would otherwise still answer for names in this
        // folder.
        utils_->purgeCachedEntries();
    }
    // Runs before the members are destroyed, so the shared utilities let go of bundle_ while it
    // still exists.
    ~ResourceFolder() {
        utils_->setBundle(savedBundle_);
        utils_->setSearchResolutionsOrder(savedOrder_);
        utils_->setSearchMode(savedMode_);
        utils_->purgeCachedEntries();
    }
    // A copy would restore the saved settings a second time.
    ResourceFolder(const ResourceFolder&) = delete;
    ResourceFolder& operator=(const ResourceFolder&) = delete;

    // An opaque PNG of one colour.
    void png(const std::string& name, int width, int height) const {
        platform::RGBAImage image(width, height);
        for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
            image.pixels[i] = 200;
            image.pixels[i + 1] = 100;
            image.pixels[i + 2] = 50;
            image.pixels[i + 3] = 255;
        }
        std::filesystem::create_directories(std::filesystem::path(folder_.at(name)).parent_path());
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_TRUE(platform::writePNG(folder_.at(name), image));
    }
    // A 4 x 2 RGBA4444 PVR (version 3) file; gzip or ZTZ around it by `wrap`.
    enum class Wrap { None, Gzip, ZTZ };
    void pvr(const std::string& name, Wrap wrap) const {
        using namespace fixtures;
        // Four 4-bit channels make 2 bytes a pixel, so 4 x 2 pixels take 16 bytes after the
        // 52-byte header.
        Bytes file = append(pvrV3Header(4, 2, v3Channels("rgba", {4, 4, 4, 4}), 1, 0), pattern(4 * 2 * 2));
        if (wrap == Wrap::Gzip) file = gzipStream(file);
        if (wrap == Wrap::ZTZ) file = ztz(file);
        writeFile(folder_.at(name), file);
    }
    void bytes(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(std::filesystem::path(folder_.at(name)).parent_path());
        fixtures::writeFile(folder_.at(name), fixtures::Bytes(content.begin(), content.end()));
    }
    // A property list (XML) of the value.
    void plist(const std::string& name, const nlohmann::json& value) const {
        const std::vector<std::uint8_t> xml = platform::writePlist(value, platform::PlistFormat::XML);
        // Stops before an empty file is written.
        ASSERT_FALSE(xml.empty()) << name;
        bytes(name, std::string(xml.begin(), xml.end()));
    }
    // The cached lookups are not purged here, only on construction and destruction.
    void remove(const std::string& name) const { folder_.remove(name); }

private:
    TempFolder folder_;
    // Built from folder_.path(), so it must stay declared after folder_.
    platform::Bundle bundle_{folder_.path()};
    ZTFileUtils* utils_;
    platform::Bundle* savedBundle_ = nullptr;
    std::vector<std::string> savedOrder_;
    std::int32_t savedMode_ = 0;
};
