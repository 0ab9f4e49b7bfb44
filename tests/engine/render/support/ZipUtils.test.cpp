/*
 * Tests the readers for whole files, zlib and gzip streams, gzip files and ztz containers. Intact
 * inputs are read back and compared byte for byte; shortened or altered copies must be refused.
 * There are two conventions for the result: inflating a buffer gives the length, or 0 on failure,
 * while the file and container readers give -1 on failure, so that an empty file can be told from
 * a bad one. A refused input is expected to leave the output empty.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/support/ZTZipUtils.h"
#include "tests/engine/render/ReaderFixtures.h"
#include "tests/support/TempFolder.h"

using fixtures::Bytes;

namespace {

// Writes `content` as a gzip file with zlib's own gzip writer.
void writeGzipFile(const std::string& path, const Bytes& content) {
    gzFile file = gzopen(path.c_str(), "wb1");
    // An ASSERT in a helper leaves the helper but not the test that called it, which goes on and
    // then fails at its own reading.
    ASSERT_NE(file, nullptr);
    // Empty content skips the write, as there is nothing to pass on; closing the file still writes
    // a header and a trailer, which makes a valid gzip file of length 0.
    if (!content.empty()) {
        ASSERT_EQ(gzwrite(file, content.data(), static_cast<unsigned>(content.size())), int(content.size()));
    }
    // Closing flushes the remaining data and writes the trailer, so a failed write may not show
    // before this point.
    ASSERT_EQ(gzclose(file), Z_OK);
}

}  // namespace

TEST(ReadWholeFile, ReadsExactlyTheFileAndRefusesWhatIsNotOne) {
    TempFolder folder;
    const Bytes content = fixtures::pattern(70000);
    fixtures::writeFile(folder.at("a.bin"), content);
    fixtures::writeFile(folder.at("empty.bin"), {});
    std::filesystem::create_directory(folder.at("dir"));

    Bytes out;
    EXPECT_EQ(readWholeFile(folder.at("a.bin"), out), 70000);
    EXPECT_EQ(out, content);
    EXPECT_EQ(readWholeFile(folder.at("empty.bin"), out), 0);
    EXPECT_TRUE(out.empty());

    // Old bytes are put in first, so that the check after the failed read shows that it clears
    // them.
    out = {1, 2, 3};
    EXPECT_EQ(readWholeFile(folder.at("missing.bin"), out), -1);
    EXPECT_TRUE(out.empty());
    // A folder opens for reading but is no file.
    EXPECT_EQ(readWholeFile(folder.at("dir"), out), -1);
    EXPECT_TRUE(out.empty());
}

// Round trips against zlib's own deflate, with either header, from an output
// hint far too small (many doublings) and from the default one.
TEST(ZipInflateBuffer, InflatesZlibAndGzipStreamsExactly) {
    for (std::size_t length : {std::size_t{1}, std::size_t{1000}, std::size_t{300000}, std::size_t{1} << 20}) {
        const Bytes content = length > 1000 ? fixtures::compressible(length) : fixtures::pattern(length);
        // 15 asks zlib for its own header and 31, which is 15 + 16, for a gzip header with the
        // same window.
        for (int windowBits : {15, 31}) {
            const Bytes stream = fixtures::deflateStream(content, windowBits);
            // Starting from one byte, it takes 20 doublings to reach the longest content of 1 <<
            // 20 bytes.
            for (std::size_t hint : {std::size_t{1}, std::size_t{7}, kZTZipDefaultInflateHint}) {
                SCOPED_TRACE(testing::Message() << "length " << length << " window " << windowBits << " hint " << hint);
                Bytes out;
                ASSERT_EQ(zipInflateBuffer(stream.data(), stream.size(), out, hint), length);
                EXPECT_EQ(out, content);
            }
            Bytes out;
            EXPECT_EQ(zipInflateBufferDefault(stream.data(), stream.size(), out), length);
            EXPECT_EQ(out, content);
        }
    }
}

TEST(ZipInflateBuffer, IgnoresBytesAfterTheStream) {
    const Bytes content = fixtures::pattern(5000);
    const Bytes stream = fixtures::append(fixtures::zlibStream(content), fixtures::pattern(100, 9));
    Bytes out;
    EXPECT_EQ(zipInflateBufferDefault(stream.data(), stream.size(), out), content.size());
    EXPECT_EQ(out, content);
}

// Input that ends before its stream must fail, never grow the output forever:
// every cut of a zlib and of a gzip stream, the trailers included, with an
// output hint small enough that the cuts meet the growth.
TEST(ZipInflateBuffer, RefusesEveryTruncationOfTheInput) {
    const Bytes content = fixtures::compressible(8000);
    for (int windowBits : {15, 31}) {
        const Bytes stream = fixtures::deflateStream(content, windowBits);
        // Cut 0 is an empty input, and the loop ends before the full length, which would be valid.
        // Growing from 1024 to hold 8000 bytes passes through 2048 and 4096 to 8192.
        for (std::size_t cut = 0; cut < stream.size(); ++cut) {
            Bytes out;
            ASSERT_EQ(zipInflateBuffer(stream.data(), cut, out, 1024), 0u) << "window " << windowBits << " cut " << cut;
            ASSERT_TRUE(out.empty());
        }
    }
}

TEST(ZipInflateBuffer, RefusesCorruptStreams) {
    const Bytes content = fixtures::pattern(5000);
    struct Case {
        const char* name;
        Bytes input;
    };
    Bytes badZlibCheck = fixtures::zlibStream(content);
    // A zlib stream ends with the checksum of its content, so the data still inflates in full and
    // the final check alone can notice the changed bit.
    badZlibCheck.back() ^= 0x01;
    Bytes badGzipLength = fixtures::gzipStream(content);
    // A gzip stream ends with the length in little-endian order. The last byte is the highest one,
    // so the changed bit makes 5000 into 5000 + 2^24.
    badGzipLength.back() ^= 0x01;
    // 0x78BB is 30907, or 31 × 997, so the header passes its check modulo 31 and the refusal has
    // to come from the dictionary flag.
    Bytes presetDictionary = {0x78, 0xBB, 0, 0, 0, 1};  // FDICT set: a dictionary the reader does not have
    const Case cases[] = {
        {"adler32 of a zlib stream", badZlibCheck},
        {"length of a gzip stream", badGzipLength},
        {"no header at all", fixtures::pattern(200, 3)},
        {"preset dictionary", presetDictionary},
    };
    for (const Case& c : cases) {
        Bytes out;
        EXPECT_EQ(zipInflateBufferDefault(c.input.data(), c.input.size(), out), 0u) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
    Bytes out;
    EXPECT_EQ(zipInflateBufferDefault(nullptr, 0, out), 0u);
}

// Output stops at the caller's limit: a stream of exactly the limit is fine,
// one byte more is refused, whatever the first output size. Without a limit of
// its own the caller gets kZTZipMaxOutputLength.
TEST(ZipInflateBuffer, CapsTheOutputLength) {
    const Bytes content = fixtures::compressible(100000);
    const Bytes stream = fixtures::zlibStream(content);
    // The hints lie below, at and above the length of the content. The last is larger than the
    // limit too, so a roomy first buffer must not let more through than the limit allows.
    for (std::size_t hint : {std::size_t{1}, std::size_t{100000}, std::size_t{1} << 20}) {
        SCOPED_TRACE(hint);
        Bytes out;
        EXPECT_EQ(zipInflateBuffer(stream.data(), stream.size(), out, hint, 100000), 100000u);
        EXPECT_EQ(out, content);
        // Output over the limit is refused as a whole, not cut off at the limit, so the buffer
        // ends up empty.
        EXPECT_EQ(zipInflateBuffer(stream.data(), stream.size(), out, hint, 99999), 0u);
        EXPECT_TRUE(out.empty());
    }

    Bytes out;
    // Zeros deflate to a very small fraction of their length, so the input stays short although
    // its output would be one byte too long.
    const Bytes overLimit = fixtures::zlibZeros(kZTZipMaxOutputLength + 1);
    EXPECT_EQ(zipInflateBufferDefault(overLimit.data(), overLimit.size(), out), 0u);
    EXPECT_TRUE(out.empty());
}

// Sizes around the reader's chunks (a file that ends exactly with a full read
// must not be taken for a longer one) and a file of several megabytes.
TEST(ZipReadGzipFile, ReadsGzipFilesOfEverySize) {
    TempFolder folder;
    // 524288 is 512 KiB, tried with one byte less, exactly and with one byte more. Length 0 must
    // give 0, which is a success here and not the -1 of a failure.
    for (std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                               std::size_t{524287}, std::size_t{524288}, std::size_t{524289},
                               std::size_t{3} * 1024 * 1024 + 5}) {
        SCOPED_TRACE(length);
        const Bytes content = fixtures::compressible(length, static_cast<unsigned>(length));
        const std::string path = folder.at("f" + std::to_string(length) + ".gz");
        writeGzipFile(path, content);
        Bytes out;
        ASSERT_EQ(zipReadGzipFile(path, out), static_cast<long>(length));
        EXPECT_EQ(out, content);
    }
}

TEST(ZipReadGzipFile, RefusesTruncatedAndCorruptFiles) {
    TempFolder folder;
    const Bytes content = fixtures::compressible(1500);
    const Bytes file = fixtures::gzipStream(content);
    const std::string path = folder.at("cut.gz");
    Bytes out;
    // From the two magic bytes on, a cut anywhere is an error: each cut inside
    // the header and the trailer, and cuts across the body.
    std::vector<std::size_t> cuts;
    // With fewer than two bytes the file cannot be recognised as gzip. Cuts below 20 cover the 10
    // bytes of a plain header and the start of the body, and cut + 9 > size picks the 8 bytes of
    // the trailer; in between, one cut in 17 is taken.
    for (std::size_t cut = 2; cut < file.size(); ++cut) {
        if (cut < 20 || cut + 9 > file.size() || cut % 17 == 0) cuts.push_back(cut);
    }
    for (std::size_t cut : cuts) {
        fixtures::writeFile(path, Bytes(file.begin(), file.begin() + static_cast<long>(cut)));
        ASSERT_EQ(zipReadGzipFile(path, out), -1) << "cut " << cut;
        ASSERT_TRUE(out.empty());
    }

    Bytes badCrc = file;
    // The last 8 bytes are the checksum and the length, 4 bytes each, so this changes the checksum
    // and leaves the length correct.
    badCrc[badCrc.size() - 8] ^= 0x40;
    fixtures::writeFile(path, badCrc);
    EXPECT_EQ(zipReadGzipFile(path, out), -1);
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(zipReadGzipFile(folder.at("missing.gz"), out), -1);
}

TEST(ZipReadGzipFile, RefusesAFileThatInflatesPastTheLimit) {
    TempFolder folder;
    const std::string path = folder.at("big.gz");
    gzFile file = gzopen(path.c_str(), "wb9");
    ASSERT_NE(file, nullptr);
    const Bytes zeros(1 << 20, 0);
    // Writes as many whole blocks of 1 MiB as fit into the limit. The single byte after the loop
    // goes past it, provided that the limit is a multiple of 1 MiB.
    for (std::size_t i = 0; i < kZTZipMaxOutputLength / zeros.size(); ++i) {
        ASSERT_EQ(gzwrite(file, zeros.data(), static_cast<unsigned>(zeros.size())), int(zeros.size()));
    }
    ASSERT_EQ(gzwrite(file, zeros.data(), 1), 1);
    ASSERT_EQ(gzclose(file), Z_OK);

    Bytes out;
    EXPECT_EQ(zipReadGzipFile(path, out), -1);
    EXPECT_TRUE(out.empty());
}

TEST(ZipReadZtz, ReadsContainersOfBothAcceptedVersions) {
    TempFolder folder;
    const Bytes content = fixtures::compressible(200000);
    // Versions 0, 1 and 2 are read alike, from memory and from a file; version 3 is among the
    // refused cases of the next test.
    for (std::uint32_t version : {0u, 1u, 2u}) {
        const Bytes container = fixtures::ztz(content, 0, version);
        Bytes out;
        EXPECT_EQ(zipReadZtzBuffer(container.data(), container.size(), out), 200000);
        EXPECT_EQ(out, content);

        const std::string path = folder.at("v" + std::to_string(version) + ".ztz");
        fixtures::writeFile(path, container);
        EXPECT_EQ(zipReadZtzFile(path, out), 200000);
        EXPECT_EQ(out, content);
    }
    Bytes out;
    const Bytes empty = fixtures::ztz({});
    // An empty container is valid and gives 0, while the missing file on the next line gives -1.
    EXPECT_EQ(zipReadZtzBuffer(empty.data(), empty.size(), out), 0);
    EXPECT_EQ(zipReadZtzFile(folder.at("missing.ztz"), out), -1);
}

TEST(ZipReadZtz, RefusesBadHeadersAndBodies) {
    const Bytes content = fixtures::compressible(5000);
    const Bytes good = fixtures::ztz(content);
    // Bytes 12 to 15 of the header hold the length of the content, highest byte first; the body
    // starts at byte 16.
    auto withLength = [&](std::uint32_t length) {
        Bytes c = good;
        fixtures::putBigEndian(c, 12, length, 4);
        return c;
    };
    // The compression type stands in bytes 4 and 5 and the version ends at byte 7, highest byte
    // first. A 1 at byte 5 thus means type 1 and a 1 at byte 4 means type 256, which a reader
    // looking at the low byte alone would miss.
    auto withByte = [&](std::size_t at, unsigned char value) {
        Bytes c = good;
        c[at] = value;
        return c;
    };
    Bytes truncated(good.begin(), good.end() - 1);
    Bytes tinyBodyHugeLength = fixtures::ztz({'x'});
    fixtures::putBigEndian(tinyBodyHugeLength, 12, 0xFFFFFFFF, 4);
    // A declared length of 0 must not let the reader skip the body, which gives one byte.
    Bytes oneByteDeclaredEmpty = fixtures::ztz({'x'});
    fixtures::putBigEndian(oneByteDeclaredEmpty, 12, 0, 4);
    // Deflate gives at most about 1032 bytes for one byte of input, so a dozen bytes can yield
    // some 12 KiB, far less than the 1 MiB declared on the next line.
    Bytes beyondAnyRatio = fixtures::ztz(Bytes(10, 'x'));  // about a dozen bytes of body
    fixtures::putBigEndian(beyondAnyRatio, 12, 1 << 20, 4);

    struct Case {
        const char* name;
        Bytes container;
    };
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", Bytes(good.begin(), good.begin() + 15)},
        {"header alone", Bytes(good.begin(), good.begin() + 16)},
        {"magic", withByte(3, '?')},
        {"compression type 1", withByte(5, 1)},
        {"compression type 256", withByte(4, 1)},
        {"version 3", withByte(7, 3)},
        {"declared one byte longer than the body gives", withLength(5001)},
        {"declared one byte shorter than the body gives", withLength(4999)},
        {"declared empty, the body gives one byte", oneByteDeclaredEmpty},
        {"body cut short", truncated},
        {"body is not zlib", fixtures::append(Bytes(good.begin(), good.begin() + 16), fixtures::pattern(800))},
        {"declared 4 GiB", tinyBodyHugeLength},
        {"declared more than deflate can ever give", beyondAnyRatio},
    };
    for (const Case& c : cases) {
        // Starts with one byte in it, so an output that a refusal leaves untouched is noticed.
        Bytes out = {1};
        EXPECT_EQ(zipReadZtzBuffer(c.container.data(), c.container.size(), out), -1) << c.name;
        EXPECT_TRUE(out.empty()) << c.name;
    }
}
