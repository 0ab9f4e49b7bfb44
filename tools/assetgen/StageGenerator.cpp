/*
 * Turns the background names found in data files into zip archives, one archive per name. For a
 * name, a sheet of one or two frames is laid out and packed, its picture is wrapped as a PVR
 * texture and then compressed into a ZTZ container, and property list and texture go into the zip
 * together. The zip library writes to a file, so the archive is built in a scratch file and read
 * back into memory before the final file is written. Names come sorted and zip dates are fixed,
 * which keeps repeated runs comparable byte for byte.
 */
#include "tools/assetgen/StageGenerator.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <regex>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/plist/Plist.h"
#include "tools/assetgen/GeneratorFiles.h"
#include "tools/assetgen/SheetGenerator.h"
#include "tools/assetgen/SheetManifest.h"

namespace assetgen {

namespace {

constexpr int kWidth = 640;
constexpr int kUpperHeight = 512;
constexpr int kLowerHeight = 448;

// Least significant byte first whatever the host's byte order: 52 is written as 34 00 00 00 in
// hex.
void putLittle32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Most significant byte first, and just the low `bytes` bytes of v: the value 2 in two bytes is 00
// 02.
void putBig(std::string& out, std::uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A version-2 PVR file of the picture, RGBA8888, one level.
std::string pvrFile(const platform::RGBAImage& image) {
    // The header is thirteen 32-bit words, 13 * 4 = 52 bytes, which is the length its first word
    // states. Adding or dropping a word means changing that number too.
    std::string out;
    putLittle32(out, 52);                          // header length
    putLittle32(out, static_cast<std::uint32_t>(image.height));
    putLittle32(out, static_cast<std::uint32_t>(image.width));
    putLittle32(out, 0);                           // extra levels
    putLittle32(out, 0x12);                        // RGBA8888
    putLittle32(out, static_cast<std::uint32_t>(image.pixels.size()));
    putLittle32(out, 32);                          // bits per pixel
    // The pixels are bytes in the order red, green, blue, alpha. Read as a little-endian word, red
    // is the lowest byte, hence the mask 0x000000FF.
    putLittle32(out, 0x000000FF);                  // red, green, blue, alpha masks
    putLittle32(out, 0x0000FF00);
    putLittle32(out, 0x00FF0000);
    putLittle32(out, 0xFF000000);
    putLittle32(out, 0x21525650);                  // "PVR!"
    putLittle32(out, 1);                           // surfaces
    out.append(image.pixels.begin(), image.pixels.end());
    return out;
}

// The ZTZ container: "ZTZ!", type 0, version 2, reserved, length, zlib stream.
std::optional<std::string> ztzContainer(const std::string& content) {
    // compress2 uses `length` both ways: going in it is the room in the buffer, coming out the
    // bytes really used. The buffer therefore starts at zlib's worst case and is cut down
    // afterwards; without the cut, zero bytes would trail the stream.
    uLongf length = compressBound(content.size());
    std::string body(length, '\0');
    if (compress2(reinterpret_cast<Bytef*>(body.data()), &length, reinterpret_cast<const Bytef*>(content.data()),
                  content.size(), Z_BEST_COMPRESSION) != Z_OK) {
        return std::nullopt;
    }
    body.resize(length);
    // Sixteen header bytes (4 + 2 + 2 + 4 + 4), big-endian unlike the PVR header inside. The last
    // field is the length of the content before compression, not that of the stream.
    std::string out = "ZTZ!";
    putBig(out, 0, 2);
    putBig(out, 2, 2);
    putBig(out, 0, 4);
    putBig(out, static_cast<std::uint32_t>(content.size()), 4);
    return out + body;
}

// Closes the zip on the early returns, where the result no longer matters. The normal path
// releases the handle and closes it by hand to see the result.
struct ZipCloser {
    void operator()(void* file) const { zipClose(file, nullptr); }
};

// A zip archive of the files, deflated, with a fixed date, written through a temporary file.
std::optional<std::string> zipOf(const std::vector<std::pair<std::string, std::string>>& files,
                                 const std::filesystem::path& scratch, std::string* error) {
    std::error_code ec;
    // The result is not looked at here: if the folder is missing after this, opening the scratch
    // file fails and reports it.
    std::filesystem::create_directories(scratch.parent_path(), ec);
    {
        // The inner block ends the handle's life before the file is read back, so the bytes read
        // are those of a finished archive.
        std::unique_ptr<void, ZipCloser> zip(zipOpen64(scratch.string().c_str(), APPEND_STATUS_CREATE));
        if (!zip) {
            if (error) *error = scratch.string() + ": cannot be created";
            return std::nullopt;
        }
        for (const auto& [name, data] : files) {
            zip_fileinfo info{};
            // The month stays 0, which is January in this structure, while the day counts from 1
            // and so has to be set. A current date here would make the archive differ from run to
            // run.
            info.tmz_date.tm_year = 2013;
            info.tmz_date.tm_mday = 1;
            // The upper 16 bits of the attributes hold the Unix mode: a regular file, rw-r--r--.
            info.external_fa = 0100644u << 16;
            if (zipOpenNewFileInZip(zip.get(), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_BEST_COMPRESSION) != ZIP_OK ||
                zipWriteInFileInZip(zip.get(), data.data(), static_cast<unsigned>(data.size())) != ZIP_OK ||
                zipCloseFileInZip(zip.get()) != ZIP_OK) {
                if (error) *error = scratch.string() + ": cannot write " + name;
                return std::nullopt;
            }
        }
        // Closing writes the zip's central directory, so it can still fail after all entries went
        // well. release() keeps the deleter from closing the handle a second time.
        if (zipClose(zip.release(), nullptr) != ZIP_OK) {
            if (error) *error = scratch.string() + ": cannot be closed";
            return std::nullopt;
        }
    }
    std::optional<std::string> bytes = readTextFile(scratch);
    std::filesystem::remove(scratch, ec);
    if (!bytes && error) *error = scratch.string() + ": cannot be read back";
    return bytes;
}

// Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
std::string leafOf(const std::string& name) { return name.substr(name.rfind('/') + 1); }

// "n000" ends in 0 and has a lower part, "n013" ends in 3 and has none. An empty leaf counts as
// ending in a letter, so it has one.
bool hasLowerPart(const std::string& leaf) {
    const char last = leaf.empty() ? 'x' : leaf.back();
    return !(last >= '0' && last <= '9') || (last - '0') % 2 == 0;
}

}  // namespace

std::vector<std::string> stageBackgroundNames(const std::filesystem::path& folder) {
    static const std::regex kName("stage_bg/[A-Za-z0-9_-]+");
    std::set<std::string> names = {"stage_bg/n000"};
    std::error_code ec;
    // Errors arrive in ec instead of as exceptions, and the first one ends the walk with the names
    // gathered so far. A folder that cannot be opened leaves just the default name.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        if (!it->is_regular_file() || (path.extension() != ".sql" && path.extension() != ".json")) continue;
        const std::optional<std::string> text = readTextFile(path);
        if (!text) continue;
        // The pattern stops at the first character outside its set, so "stage_bg/n001.zip" in a
        // text yields "stage_bg/n001".
        for (auto m = std::sregex_iterator(text->begin(), text->end(), kName); m != std::sregex_iterator(); ++m) {
            names.insert(m->str());
        }
    }
    return {names.begin(), names.end()};
}

std::optional<std::string> stageArchive(const std::string& name, const std::filesystem::path& scratch,
                                        std::string* error) {
    const std::string leaf = leafOf(name);
    Sheet sheet;
    sheet.plist = leaf + "_SceneSheet.plist";
    sheet.format = 2;
    const bool lower = hasLowerPart(leaf);
    SheetFrame upperFrame;
    upperFrame.name = leaf + "_01";
    upperFrame.width = kWidth;
    // Without a lower part the one frame takes both heights, 512 + 448 = 960, so the total height
    // is the same either way.
    upperFrame.height = lower ? kUpperHeight : kUpperHeight + kLowerHeight;
    sheet.frames.push_back(upperFrame);
    if (lower) {
        SheetFrame lowerFrame;
        lowerFrame.name = leaf + "_02";
        lowerFrame.width = kWidth;
        lowerFrame.height = kLowerHeight;
        sheet.frames.push_back(lowerFrame);
    }
    const std::optional<PackedSheet> packed = packSheet(sheet, error);
    if (!packed) return std::nullopt;

    const std::string textureName = leaf + "_SceneSheet-hd.pvr.ztz";
    nlohmann::json list = sheetPlist(sheet, *packed);
    // Both keys must equal the texture's entry name in the zip below, since the sheet refers to
    // its texture by that name.
    list["metadata"]["textureFileName"] = textureName;
    list["metadata"]["realTextureFileName"] = textureName;
    const std::vector<std::uint8_t> plist = platform::writePlist(list, platform::PlistFormat::XML);
    const std::optional<std::string> texture = ztzContainer(pvrFile(sheetImage(sheet, *packed)));
    if (plist.empty() || !texture) {
        if (error) *error = name + ": the sheet cannot be written";
        return std::nullopt;
    }
    return zipOf({{sheet.plist, std::string(plist.begin(), plist.end())}, {textureName, *texture}}, scratch, error);
}

bool writeStageArchives(const std::filesystem::path& scan, const std::filesystem::path& out, std::string* error) {
    for (const std::string& name : stageBackgroundNames(scan)) {
        // The name holds a slash, so the scratch file lies in the same "stage_bg" folder as the
        // archive. Archives written before a failure stay in place.
        const std::optional<std::string> archive = stageArchive(name, out / (name + ".zip.making"), error);
        if (!archive) return false;
        if (!writeFileIfChanged(out / (name + ".zip"), std::vector<std::uint8_t>(archive->begin(), archive->end()),
                                error)) {
            return false;
        }
    }
    return true;
}

}  // namespace assetgen
