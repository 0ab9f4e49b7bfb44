// The placeholder art and its checksums: the generator writes every manifest
// entry under the name the content server serves, the same bytes every time;
// the database builder stores the MD5 of exactly those files in the "<x>_md5"
// columns and refuses an image path that the manifest lacks; bad manifests
// are refused before anything is written.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/image/PngCodec.h"
#include "tests/support/DevServer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/assetgen/AssetgenTools.h"

using namespace assetgentest;

namespace {

// Two kinds with different sizes, the card taller than it is wide, so that swapped sides would
// show. The two cards share a kind and differ in path alone, and the badge lies two folders deep.
// SetUp writes this text; a test that needs a faulty manifest writes over it.
const char* const kArtManifest = R"({
  "kinds": {"card": {"width": 12, "height": 16}, "badge": {"width": 5, "height": 5}},
  "art": [
    {"path": "card/i_1.png", "kind": "card"},
    {"path": "card/i_2.png", "kind": "card"},
    {"path": "skill/deep/c_1.png", "kind": "badge"}
  ]
})";

// The file of the art folder for each manifest path, as bytes.
std::map<std::string, std::string> artFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            // Keys are paths relative to the folder, such as "card/i_1-hd.png", so that the maps
            // of two output folders can be compared directly. The iterator also yields the folders
            // themselves, which are skipped.
            files[std::filesystem::relative(entry.path(), folder).string()] = readBytes(entry.path());
        }
    }
    return files;
}

// What the game accepts as a downloaded image: the PNG signature in front and
// the empty IEND chunk at the end.
bool passesTheGamesPngCheck(const std::string& bytes) {
    static const std::string signature("\x89PNG\r\n\x1a\n", 8);
    // The length is given because the trailer starts with NUL bytes: built from a plain C string
    // it would come out empty. Its 12 bytes are a zero length (4), the chunk name (4) and the CRC
    // (4).
    static const std::string trailer("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    // The size is tested first: with 5 bytes, size() - 12 would wrap round to a huge position and
    // compare would throw.
    return bytes.size() >= 12 && bytes.compare(0, 8, signature) == 0 &&
           bytes.compare(bytes.size() - 12, 12, trailer) == 0;
}

class ArtGenerator : public ::testing::Test {
protected:
    void SetUp() override {
        writeText(manifest_, kArtManifest);
        writeText(settings_, R"({"desKey": "Fake-Key"})");
    }

    // Declared first because the paths below are initialised from it, and members are initialised
    // in the order of their declaration.
    TempFolder tmp_;
    std::string manifest_ = tmp_.at("manifest.json");
    std::string settings_ = tmp_.at("settings.json");
};

}  // namespace

TEST_F(ArtGenerator, WritesEveryEntryAsTheServedPngTheSameEveryTime) {
    const Outcome first = generateArt(manifest_, tmp_.at("a"));
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(first.output, "");
    ASSERT_EQ(generateArt(manifest_, tmp_.at("b")).status, 0);

    const std::map<std::string, std::string> a = artFiles(tmp_.at("a"));
    const std::map<std::string, std::string> b = artFiles(tmp_.at("b"));
    const std::map<std::string, std::pair<int, int>> expected = {
        {"card/i_1-hd.png", {12, 16}}, {"card/i_2-hd.png", {12, 16}}, {"skill/deep/c_1-hd.png", {5, 5}}};
    ASSERT_EQ(a.size(), expected.size());
    EXPECT_EQ(a, b) << "the same manifest gives the same bytes";
    for (const auto& [name, size] : expected) {
        // Stops here when the name is missing, since a.at below would throw.
        ASSERT_TRUE(a.count(name)) << name;
        const std::string& bytes = a.at(name);
        EXPECT_TRUE(passesTheGamesPngCheck(bytes)) << name;
        platform::RGBAImage image;
        ASSERT_TRUE(platform::decodePNG(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), image));
        EXPECT_EQ(image.width, size.first) << name;
        EXPECT_EQ(image.height, size.second) << name;
        const std::uint8_t* corner = image.at(0, 0);
        const std::uint8_t* middle = image.at(image.width / 2, image.height / 2);
        EXPECT_EQ(corner[3], 255);
        // Channels are summed to compare brightness; the bytes are promoted to int, so a sum of up
        // to 765 does not overflow.
        EXPECT_LT(corner[0] + corner[1] + corner[2], middle[0] + middle[1] + middle[2]) << name << ": a darker border";
    }
    EXPECT_NE(a.at("card/i_1-hd.png"), a.at("card/i_2-hd.png")) << "the colour follows the path";

    // Writing again over the same folder changes nothing.
    const auto before = std::filesystem::last_write_time(tmp_.at("a/card/i_1-hd.png"));
    ASSERT_EQ(generateArt(manifest_, tmp_.at("a")).status, 0);
    // A rewrite with the same bytes would still move the modification time, so equal times show
    // that the file was left alone.
    EXPECT_EQ(std::filesystem::last_write_time(tmp_.at("a/card/i_1-hd.png")), before);
    EXPECT_EQ(artFiles(tmp_.at("a")), b);
}

TEST_F(ArtGenerator, DatabaseChecksumsAreTheMd5OfTheServedFiles) {
    // The builder pairs columns by name: f_icard_img with f_icard_md5, f_c_img with f_c_md5.
    // f_job_img has no such partner, so its values 'SJob_01' and 'x' pass although the manifest
    // lacks them.
    writeText(tmp_.at("sql/00_schema.sql"),
              "CREATE TABLE t_card (f_id INTEGER, f_icard_img TEXT, f_icard_md5 TEXT DEFAULT '', f_job_img TEXT);\n"
              "CREATE TABLE t_skill (f_id INTEGER, f_c_img TEXT, f_c_md5 TEXT DEFAULT 'stale');\n");
    // Rows 1 and 3 share an image and must get the same checksum, row 1 in place of 'stale'. Row 4
    // has no image and keeps an empty checksum. The t_skill row leaves its checksum to the
    // column's default, which must be replaced too.
    writeText(tmp_.at("sql/10_rows.sql"),
              "INSERT INTO t_card (f_id, f_icard_img, f_icard_md5, f_job_img) VALUES"
              " (1, 'card/i_1.png', 'stale', 'SJob_01'), (2, 'card/i_2.png', '', 'x'), (3, 'card/i_1.png', '', ''),"
              " (4, '', '', '');\n"
              "INSERT INTO t_skill (f_id, f_c_img) VALUES (1, 'skill/deep/c_1.png');\n");
    // The database is built before any art file is written, and its command line names the
    // manifest but no art folder: the checksums have to come from the manifest's entries.
    const Outcome built = generateDatabase(settings_, tmp_.at("sql"), tmp_.at("game.db"), manifest_);
    ASSERT_EQ(built.status, 0) << built.output;
    ASSERT_EQ(generateArt(manifest_, tmp_.at("art")).status, 0);

    const auto md5Of = [&](const std::string& path) {
        return DevServer::md5Hex(readBytes(tmp_.at("art/" + servedPath(path))));
    };
    // The command line prints a row per line with "|" between the columns, in the order of CREATE
    // TABLE, so the four columns of row 4 come out as "4|||".
    const std::string expected = "1|card/i_1.png|" + md5Of("card/i_1.png") + "|SJob_01\n" + "2|card/i_2.png|" +
                                 md5Of("card/i_2.png") + "|x\n" + "3|card/i_1.png|" + md5Of("card/i_1.png") + "|\n" +
                                 "4|||\n" + "1|skill/deep/c_1.png|" + md5Of("skill/deep/c_1.png") + "\n";
    EXPECT_EQ(sqlcipherQuery(tmp_, tmp_.at("game.db"), "Fake-Key",
                             "SELECT * FROM t_card ORDER BY f_id; SELECT * FROM t_skill;")
                  .output,
              expected);
    // Shows that the hashes compared above are full ones of 32 hex digits and not empty strings on
    // both sides.
    EXPECT_EQ(md5Of("card/i_1.png").size(), 32u);
}

TEST_F(ArtGenerator, AnImagePathOutsideTheManifestFailsTheBuild) {
    writeText(tmp_.at("sql/00_all.sql"),
              "CREATE TABLE t_stage (f_id INTEGER, f_title_img TEXT, f_title_md5 TEXT);\n"
              "INSERT INTO t_stage VALUES (1, 'stage/t_9.png', '');\n");
    const Outcome failed = generateDatabase(settings_, tmp_.at("sql"), tmp_.at("game.db"), manifest_);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.output.find("t_stage.f_title_img"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("stage/t_9.png"), std::string::npos) << failed.output;
    EXPECT_FALSE(std::filesystem::exists(tmp_.at("game.db")));

    // Without the manifest the checksums are not the builder's business.
    EXPECT_EQ(generateDatabase(settings_, tmp_.at("sql"), tmp_.at("game.db")).status, 0);
}

TEST_F(ArtGenerator, RefusesBadManifestsAndCommandLines) {
    const auto manifestWith = [](const std::string& kinds, const std::string& art) {
        return R"({"kinds": )" + kinds + R"(, "art": )" + art + "}";
    };
    const std::string kinds = R"({"icon": {"width": 4, "height": 4}})";
    // Wraps a path in an art list that is otherwise good, so a refusal can come from the path
    // alone.
    const auto entry = [](const std::string& path) { return R"([{"path": ")" + path + R"(", "kind": "icon"}])"; };
    // The size cases have an empty art list: a kind is refused for its size even when no entry
    // uses it. The path cases cover folders that lead out or are not in plain form, a missing or
    // doubled extension, an empty name, capitals and blanks; the last one lists a path twice.
    const std::string bad[] = {
        "not json",
        R"({"art": []})",
        manifestWith(R"({"icon": {"width": 0, "height": 4}})", "[]"),
        manifestWith(R"({"icon": {"width": 4096, "height": 4}})", "[]"),
        manifestWith(R"({"icon": {"width": 4.5, "height": 4}})", "[]"),
        manifestWith(kinds, R"({"path": "a.png"})"),
        manifestWith(kinds, R"([{"path": "a.png", "kind": "huge"}])"),
        manifestWith(kinds, R"([{"path": "a.png"}])"),
        manifestWith(kinds, R"([{"path": 7, "kind": "icon"}])"),
        manifestWith(kinds, entry("../a.png")),
        manifestWith(kinds, entry("/tmp/a.png")),
        manifestWith(kinds, entry("card/./a.png")),
        manifestWith(kinds, entry("card//a.png")),
        manifestWith(kinds, entry("card/a")),
        manifestWith(kinds, entry("card/a.b.png")),
        manifestWith(kinds, entry("card/a.")),
        manifestWith(kinds, entry("card/.png")),
        manifestWith(kinds, entry("Card/A.png")),
        manifestWith(kinds, entry("card/a b.png")),
        manifestWith(kinds, R"([{"path": "a.png", "kind": "icon"}, {"path": "a.png", "kind": "icon"}])"),
    };
    // A table without rows names no image, so the database build in the loop can fail through the
    // manifest alone.
    writeText(tmp_.at("sql/00.sql"), "CREATE TABLE t (f_img TEXT, f_md5 TEXT);\n");
    for (const std::string& text : bad) {
        writeText(manifest_, text);
        const Outcome art = generateArt(manifest_, tmp_.at("out"));
        EXPECT_EQ(art.status, 1) << text << "\n" << art.output;
        EXPECT_NE(art.output.find("manifest.json"), std::string::npos) << art.output;
        EXPECT_FALSE(std::filesystem::exists(tmp_.at("out"))) << text;
        const Outcome db = generateDatabase(settings_, tmp_.at("sql"), tmp_.at("game.db"), manifest_);
        EXPECT_EQ(db.status, 1) << text << "\n" << db.output;
        EXPECT_FALSE(std::filesystem::exists(tmp_.at("game.db"))) << text;
    }

    // From here the manifest is good again, and what fails is the command line. Status 2 stands
    // for wrong usage, such as a missing or unknown option or "--art" without a value; status 1 is
    // for input that cannot be used, like the missing manifest at the end.
    writeText(manifest_, kArtManifest);
    const std::string tool = shellQuoted(ZT_ASSETGEN_PATH);
    for (const std::string& line : {
             tool + " art",
             tool + " art --manifest " + shellQuoted(manifest_),
             tool + " art --out " + shellQuoted(tmp_.at("out")),
             tool + " art --manifest " + shellQuoted(manifest_) + " --out " + shellQuoted(tmp_.at("out")) + " --x y",
             tool + " database --settings " + shellQuoted(settings_) + " --sql " + shellQuoted(tmp_.at("sql")) +
                 " --out " + shellQuoted(tmp_.at("game.db")) + " --art",
         }) {
        const Outcome r = runCommand(line);
        EXPECT_EQ(r.status, 2) << line << "\n" << r.output;
        EXPECT_FALSE(std::filesystem::exists(tmp_.at("out"))) << line;
        EXPECT_FALSE(std::filesystem::exists(tmp_.at("game.db"))) << line;
    }
    EXPECT_EQ(generateArt(tmp_.at("missing.json"), tmp_.at("out")).status, 1);
}

TEST(PackagedArt, TheBuildServesEveryManifestEntryAsAFreshRunWritesIt) {
    TempFolder tmp;
    std::ifstream in(ZT_ART_MANIFEST);
    // With exceptions off, a file that is missing or is not JSON gives a discarded value, which
    // the is_object check turns into a failure.
    const nlohmann::json manifest = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(manifest.is_object());
    ASSERT_EQ(generateArt(ZT_ART_MANIFEST, tmp.at("art")).status, 0);
    const std::string packaged = std::string(ZT_RESOURCES_DIR) + "/content/";
    // Goes by the manifest's entries; other files in the content folder are not looked at.
    for (const nlohmann::json& entry : manifest["art"]) {
        const std::string served = servedPath(entry["path"].get<std::string>());
        const std::string bytes = readBytes(packaged + served);
        // An empty read fails here, so the comparison below cannot pass on two empty strings.
        EXPECT_TRUE(passesTheGamesPngCheck(bytes)) << served;
        EXPECT_EQ(bytes, readBytes(tmp.at("art/" + served))) << served;
    }
}
