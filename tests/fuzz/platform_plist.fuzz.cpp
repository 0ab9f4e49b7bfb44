// Fuzz target: the property-list reader must refuse any bad list without
// crashing, and every value it accepts must print as JSON and write back.

#include <cstddef>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/plist/Plist.h"
#include "tests/fuzz/FuzzSeeds.h"
#include "tests/platform/plist/BinaryPlistBuilder.h"

// A sprite sheet in XML and in binary, and a binary list with a shared object,
// every scalar type and a nested dict.
std::vector<FuzzSeed> fuzzSeeds() {
    const nlohmann::json sheet = {
        {"frames",
         {{"MainHorn",
           {{"frame", "{{2,2},{96,40}}"}, {"offset", "{0,0}"}, {"rotated", false}, {"sourceSize", "{96,40}"}}},
          {"XianYuan",
           {{"frame", "{{100,2},{64,64}}"}, {"offset", "{1,-2}"}, {"rotated", true}, {"sourceSize", "{70,70}"}}}}},
        {"metadata",
         {{"format", 2}, {"size", "{256,128}"}, {"textureFileName", "Common_Sheet.png"}, {"scale", 1.0}}},
    };
    plisttest::BinaryPlistBuilder list;
    const std::size_t shared = list.ascii("shared");
    const std::size_t inner =
        list.dict({{list.ascii("n"), list.integer(-5)}, {list.utf16({'k', 0x4E2D}), list.real(0.5)}});
    const std::size_t top = list.array({shared, inner, shared, list.boolean(true), list.data({1, 2, 3}),
                                        list.date(389516889.0), list.uid(3), list.bigUnsigned(UINT64_MAX)});
    return {platform::writePlist(sheet, platform::PlistFormat::XML),
            platform::writePlist(sheet, platform::PlistFormat::Binary), list.build(top)};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static volatile std::size_t sink;
    const nlohmann::json value = platform::readPlist(data, size);
    if (value.is_discarded()) return 0;
    // Throws (and so stops the fuzzer) on text that is not UTF-8.
    sink = sink + value.dump().size();
    // Every value read has a written form, except unsigned numbers above the
    // signed range and non-finite reals.
    sink = sink + platform::writePlist(value, platform::PlistFormat::Binary).size();
    return 0;
}
