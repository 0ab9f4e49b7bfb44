// The stage background archive reader: whatever bytes the content server
// sends, reading answers the entries or none, never crashes, and what it
// answers stays inside the target folder and within the caps.
//
// The first byte chooses the input: the raw bytes as an archive, or a
// well-formed archive made of entries whose names, methods, attributes,
// declared sizes and checksums the remaining bytes choose (from a small pool
// of hostile names), then cut short or with a byte flipped, so that the
// fuzzer reaches the entries' checks from an empty corpus.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/battle/StageArchive.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/game/battle/StageZip.h"

namespace {

const StageArchiveLimits kLimits = [] {
    StageArchiveLimits limits;
    limits.maxArchiveBytes = 65536;
    limits.maxEntryBytes = 4096;
    limits.maxTotalBytes = 8192;
    limits.maxEntries = 6;
    return limits;
}();

void check(std::string_view bytes) {
    const auto entries = readStageArchive(bytes, nullptr, kLimits);
    if (!entries) return;
    if (entries->size() > kLimits.maxEntries) __builtin_trap();
    std::size_t total = 0;
    for (const StageArchiveEntry& entry : *entries) {
        if (!isSafeArchiveName(entry.name)) __builtin_trap();
        if (entry.data.size() > kLimits.maxEntryBytes) __builtin_trap();
        total += entry.data.size();
    }
    if (total > kLimits.maxTotalBytes) __builtin_trap();
}

std::string madeArchive(FuzzedDataProvider& in) {
    static const char* const kNames[] = {"n000_SceneSheet.plist", "n000_SceneSheet-hd.pvr.ztz", "../x", "/etc/x",
                                         "a/../../b", "sub/", "sub/x", "..\\x", ".", "a//b", ""};
    std::vector<stagezip::Item> items;
    const int count = in.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        std::string name = in.ConsumeBool() ? std::string(in.PickValueInArray(kNames)) : in.ConsumeRandomLengthString(40);
        stagezip::Item item(std::move(name), in.ConsumeRandomLengthString(2000),
                            in.ConsumeBool() ? std::uint16_t{8} : in.ConsumeIntegral<std::uint16_t>() % 16);
        if (in.ConsumeBool()) item.flags = in.ConsumeIntegral<std::uint16_t>();
        if (in.ConsumeBool()) item.host = in.ConsumeIntegral<std::uint8_t>();
        if (in.ConsumeBool()) item.externalAttributes = in.ConsumeIntegral<std::uint32_t>();
        if (in.ConsumeBool()) item.crc = in.ConsumeIntegral<std::uint32_t>();
        if (in.ConsumeBool()) item.uncompressedSize = in.ConsumeIntegralInRange<std::uint32_t>(0, 10000);
        items.push_back(std::move(item));
    }
    std::string archive = stagezip::makeZip(items);
    const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(0, archive.size());
    if (in.ConsumeBool()) archive.resize(cut);
    if (!archive.empty() && in.ConsumeBool()) {
        archive[in.ConsumeIntegralInRange<std::size_t>(0, archive.size() - 1)] ^= static_cast<char>(
            in.ConsumeIntegralInRange(1, 255));
    }
    return archive;
}

}  // namespace

std::vector<FuzzSeed> fuzzSeeds() {
    const stagezip::Background bg = stagezip::background("n000", 8, 4, 2, {1, 2, 3, 255}, {4, 5, 6, 255});
    const std::string archive = stagezip::stageArchive("n000", bg);
    FuzzSeed raw{0};
    raw.insert(raw.end(), archive.begin(), archive.end());
    return {raw, FuzzSeed{1, 2, 0, 0, 'a', 0, 0, 1, 0, 'b', 1}};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    if (data[0] % 2 == 0) {
        check(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
        return 0;
    }
    FuzzedDataProvider in(data + 1, size - 1);
    check(madeArchive(in));
    return 0;
}
