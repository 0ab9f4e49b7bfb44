// Property lists: every type of both forms becomes the JSON value it should,
// the writer's lists read back, and bad, deep or swollen input is refused
// without crashing.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fs/FileBytes.h"
#include "platform/plist/Plist.h"
#include "tests/platform/plist/BinaryPlistBuilder.h"
#include "tests/support/TempFolder.h"

using nlohmann::json;
using plisttest::BinaryPlistBuilder;
using plisttest::Bytes;

namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// An XML list around a body.
Bytes xmlList(const std::string& body) {
    return bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                   "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                   "<plist version=\"1.0\">\n" +
                   body + "\n</plist>\n");
}

// `depth` arrays in one another, the innermost holding one integer.
Bytes nestedXml(int depth, bool closed = true) {
    // Built with loops and not by recursion, so 300000 levels cost this helper no stack. Depth 2
    // gives two array tags, the integer, and two end tags if closed.
    std::string body;
    for (int i = 0; i < depth; ++i) body += "<array>";
    body += "<integer>1</integer>";
    if (closed) {
        for (int i = 0; i < depth; ++i) body += "</array>";
    }
    // The unclosed form also leaves out the closing plist tag, so the input ends at its deepest
    // point.
    return closed ? xmlList(body) : bytesOf("<plist version=\"1.0\">" + body);
}

// Works from the inside out, each array holding the index that the step before answered. Depth 2
// stores the integer as object 0, an array of 0 as object 1 and an array of 1 as object 2, which
// becomes the root.
Bytes nestedBinary(int depth) {
    BinaryPlistBuilder list;
    std::size_t inner = list.integer(1);
    for (int i = 0; i < depth; ++i) inner = list.array({inner});
    return list.build(inner);
}

json nestedJson(int depth) {
    json value = 1;
    // The type is spelled out because nlohmann::json may take braces around a single value as a
    // copy of that value instead of an array.
    for (int i = 0; i < depth; ++i) value = json::array({value});
    return value;
}

// A binary value on its own: the object is the list's root.
template <typename Add>
Bytes binaryOf(Add add) {
    BinaryPlistBuilder list;
    // The callback adds whatever objects it needs and answers the index of the one that is to be
    // the root; that index means something in this builder alone.
    const std::size_t top = add(list);
    return list.build(top);
}

}  // namespace

TEST(Plist, EveryTypeOfBothFormsReadsAsItsJsonValue) {
    struct Case {
        const char* what;
        std::string xmlBody;  // empty: the type has no XML form
        Bytes binary;
        json expected;
    };
    // Binary is a JSON type of its own in this library, so data must not come back as an array of
    // three numbers or as Base64 text.
    const json binaryValue = json::binary({0x00, 0x01, 0x02});
    const Case cases[] = {
        {"dict", "<dict><key>b</key><true/><key>a</key><false/></dict>",
         binaryOf([](BinaryPlistBuilder& l) {
             // The braces are evaluated from left to right before dict adds its own object: "b" is
             // object 0, true is 1, "a" is 2, false is 3 and the dict is 4. The keys are out of
             // order on purpose of the comparison, which does not depend on their order.
             return l.dict({{l.ascii("b"), l.boolean(true)}, {l.ascii("a"), l.boolean(false)}});
         }),
         json{{"a", false}, {"b", true}}},
        {"empty dict", "<dict/>", binaryOf([](BinaryPlistBuilder& l) { return l.dict({}); }), json::object()},
        {"array", "<array><integer>1</integer><string>x</string></array>",
         binaryOf([](BinaryPlistBuilder& l) { return l.array({l.integer(1), l.ascii("x")}); }), json::array({1, "x"})},
        {"string", "<string>a&amp;b&lt;\xe4\xb8\xad</string>",
         binaryOf([](BinaryPlistBuilder& l) { return l.utf16({'a', '&', 'b', '<', 0x4E2D}); }),
         "a&b<\xe4\xb8\xad"},
        {"integer", "<integer>42</integer>", binaryOf([](BinaryPlistBuilder& l) { return l.integer(42); }), 42},
        {"negative integer", "<integer>-7</integer>", binaryOf([](BinaryPlistBuilder& l) { return l.integer(-7); }),
         -7},
        {"smallest integer", "<integer>-9223372036854775808</integer>",
         binaryOf([](BinaryPlistBuilder& l) { return l.integer(INT64_MIN); }), json(std::int64_t(INT64_MIN))},
        {"unsigned above the signed range", "<integer>18446744073709551615</integer>",
         binaryOf([](BinaryPlistBuilder& l) { return l.bigUnsigned(UINT64_MAX); }), json(std::uint64_t(UINT64_MAX))},
        {"real", "<real>1.5</real>", binaryOf([](BinaryPlistBuilder& l) { return l.real(1.5); }), 1.5},
        {"true", "<true/>", binaryOf([](BinaryPlistBuilder& l) { return l.boolean(true); }), true},
        {"data", "<data>AAEC</data>", binaryOf([](BinaryPlistBuilder& l) { return l.data({0, 1, 2}); }),
         binaryValue},
        {"date", "<date>2013-05-06T07:08:09Z</date>",
         binaryOf([](BinaryPlistBuilder& l) { return l.date(389516889.0); }), "2013-05-06T07:08:09Z"},
        {"uid", "", binaryOf([](BinaryPlistBuilder& l) { return l.uid(7); }), json(std::uint64_t(7))},
    };
    for (const Case& c : cases) {
        // An empty body marks a type with no XML form, here the uid, which is tried in binary
        // alone.
        if (!c.xmlBody.empty()) {
            const json value = platform::readPlist(xmlList(c.xmlBody));
            EXPECT_EQ(value, c.expected) << "XML " << c.what;
            // Equality is not enough, because nlohmann::json compares numbers across their types:
            // a signed 7 equals an unsigned 7, and 1 equals 1.0. The type check catches a number
            // that was read with the right value but as the wrong kind.
            EXPECT_EQ(value.type(), c.expected.type()) << "XML " << c.what;
        }
        const json value = platform::readPlist(c.binary);
        EXPECT_EQ(value, c.expected) << "binary " << c.what;
        EXPECT_EQ(value.type(), c.expected.type()) << "binary " << c.what;
    }
}

TEST(Plist, WrittenListsReadBackInBothFormats) {
    // Nested braces become an object when each element is a pair that starts with a string, and an
    // array otherwise. The empty object and the empty list are spelled out because bare braces
    // would make null, which the writer refuses.
    const json value = {
        {"frames", {{"a", {{"frame", "{{0,0},{4,8}}"}, {"rotated", true}}}}},
        {"metadata", {{"format", 2}, {"size", "{64,32}"}}},
        {"numbers", {-3, 0, std::int64_t(INT64_MAX), 0.25}},
        {"bytes", json::binary({1, 2, 3})},
        {"text", "\xe4\xb8\xad <&>"},
        {"empty", json::object()},
        {"list", json::array()},
    };
    for (platform::PlistFormat format : {platform::PlistFormat::XML, platform::PlistFormat::Binary}) {
        const Bytes written = platform::writePlist(value, format);
        // An empty result is the writer's way of refusing, so the test stops here before it tries
        // to read nothing back.
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(platform::readPlist(written), value) << int(format);
    }
    const std::string xml = platform::writePlistXML(value);
    EXPECT_NE(xml.find("<key>format</key>"), std::string::npos);
    EXPECT_EQ(platform::readPlist(bytesOf(xml)), value);

    // Nesting up to the limit is written; deeper is not.
    EXPECT_EQ(platform::readPlist(platform::writePlist(nestedJson(platform::kMaxPlistDepth),
                                                       platform::PlistFormat::Binary)),
              nestedJson(platform::kMaxPlistDepth));
}

TEST(Plist, WriterRefusesValuesWithoutAForm) {
    // Refusal reaches into containers, as the null inside an array and the NUL inside a key show.
    // The reader accepts 18446744073709551615 but the writer does not, so a list that was read
    // cannot always be written again. The explicit lengths 3 and 2 keep the NUL in the strings,
    // which would otherwise end before it. The last value is one level deeper than the deepest
    // that is written.
    const json cases[] = {
        json(nullptr),
        json::array({1, nullptr}),
        json(std::uint64_t(UINT64_MAX)),
        json(std::numeric_limits<double>::quiet_NaN()),
        json(std::string("a\0b", 3)),
        json(std::string("\xff")),
        json{{std::string("k\0", 2), 1}},
        nestedJson(platform::kMaxPlistDepth + 1),
    };
    for (const json& value : cases) {
        EXPECT_TRUE(platform::writePlist(value, platform::PlistFormat::XML).empty()) << value.type_name();
        EXPECT_TRUE(platform::writePlist(value, platform::PlistFormat::Binary).empty()) << value.type_name();
        EXPECT_EQ(platform::writePlistXML(value), "");
    }
}

TEST(Plist, NestingIsLimitedInBothFormats) {
    const int limit = platform::kMaxPlistDepth;
    // The limit counts containers: this many arrays around one integer are still read, and the
    // integer does not use up a level.
    EXPECT_EQ(platform::readPlist(nestedXml(limit)), nestedJson(limit));
    EXPECT_EQ(platform::readPlist(nestedBinary(limit)), nestedJson(limit));
    // One level more, and far more: libplist would overflow the stack on a few
    // hundred thousand levels (freeing recurses, binary parsing recurses).
    for (int depth : {limit + 1, 10000, 300000}) {
        // Refused input comes back as nlohmann's discarded value, which is distinct from null and
        // from any value a list can hold.
        EXPECT_TRUE(platform::readPlist(nestedXml(depth)).is_discarded()) << depth;
        // This input has two reasons to be refused, its depth and its missing end tags. What
        // counts is that the reader gets to an answer without running out of stack.
        EXPECT_TRUE(platform::readPlist(nestedXml(depth, false)).is_discarded()) << depth << " unclosed";
        EXPECT_TRUE(platform::readPlist(nestedBinary(depth)).is_discarded()) << depth;
    }
}

TEST(Plist, SharedBinaryObjectsCountEveryUse) {
    // Each array holds the next one twice: libplist would expand 2^40 values.
    BinaryPlistBuilder swollen;
    // The list stores just 41 objects, so its size in bytes says nothing of what it expands to.
    // The number of integers doubles with each round: 2 after the first, 4 after the second, 8
    // after the third.
    std::size_t inner = swollen.integer(1);
    for (int i = 0; i < 40; ++i) inner = swollen.array({inner, inner});
    EXPECT_TRUE(platform::readPlist(swollen.build(inner)).is_discarded());

    // A few shared uses within the limits are expanded as copies.
    BinaryPlistBuilder shared;
    // Four objects are stored here, yet the result holds the string four times, since each of the
    // two uses of the pair brings its own two uses of the leaf.
    const std::size_t leaf = shared.ascii("x");
    const std::size_t pair = shared.array({leaf, leaf});
    EXPECT_EQ(platform::readPlist(shared.build(shared.array({pair, pair}))),
              json::array({json::array({"x", "x"}), json::array({"x", "x"})}));
}

TEST(Plist, BadInputIsRefused) {
    // Binary lists whose trailer or objects point outside themselves.
    const Bytes good = binaryOf([](BinaryPlistBuilder& l) { return l.array({l.integer(1), l.ascii("ab")}); });
    // If this list were not readable, the copies damaged below would be refused without showing
    // anything about the damage.
    ASSERT_FALSE(platform::readPlist(good).is_discarded());
    // Counts from the end because the trailer is the last 32 bytes. The byte 25 from the end is
    // the reference size, 9 from the end is the low byte of the root's index, and 1 from the end
    // is the low byte of the offset table's position.
    const auto patched = [&](std::size_t fromEnd, std::uint8_t byte) {
        Bytes bytes = good;
        bytes.at(good.size() - fromEnd) = byte;
        return bytes;
    };
    BinaryPlistBuilder cycle;
    // The array has to exist before its index is known, so it is added empty and then made to hold
    // itself.
    const std::size_t loop = cycle.array({});
    cycle.setReferences(loop, {loop});
    BinaryPlistBuilder numberKey;
    const std::size_t numberKeyTop = numberKey.dict({{numberKey.integer(1), numberKey.integer(2)}});
    BinaryPlistBuilder farReference;
    const std::size_t farTop = farReference.array({});
    // The list has a single object, with index 0, so a reference to 9 leads nowhere.
    farReference.setReferences(farTop, {9});
    BinaryPlistBuilder longCount;
    // Written byte by byte because the builder's own strings carry a true count. 0x5F is a string
    // whose count follows, 0x13 announces an 8-byte integer, and 0x10, 0 at its end make 4096,
    // while one character is all that follows.
    const std::size_t longTop = longCount.raw({0x5F, 0x13, 0, 0, 0, 0, 0, 0, 0x10, 0, 'a'});
    BinaryPlistBuilder badText;
    // The object is marked as one byte per character, but these bytes are neither ASCII nor valid
    // UTF-8.
    const std::size_t badTextTop = badText.ascii("\xff\xfe");
    BinaryPlistBuilder nulKey;  // libplist would abort the process on reading the key
    const std::size_t nulKeyTop = nulKey.dict({{nulKey.ascii(std::string("a\0b", 3)), nulKey.boolean(true)}});
    BinaryPlistBuilder nulUtf16;
    const std::size_t nulUtf16Top = nulUtf16.dict({{nulUtf16.utf16({'a', 0, 'b'}), nulUtf16.boolean(true)}});
    BinaryPlistBuilder nullObject;
    const std::size_t nullTop = nullObject.raw({0x00});

    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Several rows are well-formed XML and are refused all the same: the attribute on a dict, the
    // spaced empty element, the quoted tag end, the comment holding markup and the DOCTYPE with a
    // subset. A change that makes the reader more lenient will show here. In the last row 34 is
    // the length of the whole literal with its NUL, so the text is not cut off at that byte.
    const Case cases[] = {
        {"nothing", {}},
        {"not a list", bytesOf("hello")},
        {"JSON", bytesOf("{\"a\": 1}")},
        {"unclosed XML", bytesOf("<plist version=\"1.0\"><dict><key>a</key><string>b</string>")},
        {"unknown element", xmlList("<dict><key>a</key><foo>b</foo></dict>")},
        {"element inside text", xmlList("<string>a<array>b</array></string>")},
        {"mismatched end", xmlList("<array></dict>")},
        {"attributes on a dict", xmlList("<dict a=\"1\"></dict>")},
        {"spaced empty element", xmlList("<array><array /></array>")},
        {"quote across a tag end", xmlList("<array><true a='>'/></array>")},
        {"comment holding markup", xmlList("<array><!-- </array> --></array>")},
        {"DOCTYPE with a subset", bytesOf("<!DOCTYPE plist [ <!ENTITY a \"b\"> ]><plist><true/></plist>")},
        {"CDATA outside text", xmlList("<array><![CDATA[x]]></array>")},
        {"NUL character", xmlList("<string>a&#0;b</string>")},
        {"lone surrogate", xmlList("<string>&#xD800;</string>")},
        {"bytes that are not UTF-8", xmlList("<string>\xff\xfe</string>")},
        {"bad binary magic", [&] { Bytes b = good; b[7] = '1'; return b; }()},
        {"binary trailer only", Bytes(good.end() - 32, good.end())},
        {"truncated binary", Bytes(good.begin(), good.end() - 1)},
        {"zero reference size", patched(25, 0)},
        {"top object past the count", patched(9, 9)},
        {"offset table past the end", patched(1, 0xF0)},
        {"object inside itself", cycle.build(loop)},
        {"reference past the objects", farReference.build(farTop)},
        {"dict key that is a number", numberKey.build(numberKeyTop)},
        {"string longer than the list", longCount.build(longTop)},
        {"binary bytes that are not UTF-8", badText.build(badTextTop)},
        {"null object", nullObject.build(nullTop)},
        {"dict key holding a NUL", nulKey.build(nulKeyTop)},
        {"UTF-16 dict key holding a NUL", nulUtf16.build(nulUtf16Top)},
        {"XML key holding a NUL byte", xmlList(std::string("<dict><key>a\0b</key><true/></dict>", 34))},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(platform::readPlist(c.bytes).is_discarded()) << c.what;
    }

    // Input larger than the limit is refused before it is parsed.
    Bytes large = xmlList("<string></string>");
    // Position 5 is just behind "<?xml", where XML allows any amount of white space. The list
    // stays well formed, which leaves its size as the reason to refuse it.
    large.insert(large.begin() + 5, platform::kMaxPlistBytes, ' ');
    EXPECT_TRUE(platform::readPlist(large).is_discarded());
}

TEST(Plist, ReadsFiles) {
    TempFolder folder;
    const std::filesystem::path file = folder.at("list.plist");
    ASSERT_TRUE(platform::writeFileBytes(file, platform::writePlist(json{{"a", 1}}, platform::PlistFormat::Binary)));
    // The extra parentheses keep the preprocessor from splitting the braces at their comma into
    // separate macro arguments.
    EXPECT_EQ(platform::readPlistFile(file), (json{{"a", 1}}));
    EXPECT_TRUE(platform::readPlistFile(folder.at("missing.plist")).is_discarded());
    // A folder exists but has no bytes to read as a file; it must give the same answer as a
    // missing file.
    EXPECT_TRUE(platform::readPlistFile(folder.path()).is_discarded());
}
