// The generated placeholder art as the game downloads it: the content host
// serves "<name>-hd.<ext>" of a database image path from the build's content
// folder, and the bytes have the MD5 that the packaged game database holds
// for that path.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/DevServer.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/assetgen/AssetgenTools.h"

using namespace assetgentest;

TEST(DevServerArt, ServesTheImageWhoseMd5TheGameDatabaseHolds) {
    DevServer server(DevServer::defaultProgram(), DevServer::defaultRoot(),
                     {std::string(ZT_RESOURCES_DIR) + "/content"});
    ASSERT_TRUE(server.isRunning());
    TempFolder tmp;
    const std::string key = settingsKey();
    const std::string host = "content.kwomb.test";

    // One image of each kind of column that names art.
    const struct {
        const char* path;
        const char* query;
    } images[] = {
        {"card/i_1.png", "SELECT f_icard_md5 FROM t_card WHERE f_icard_img = 'card/i_1.png';"},
        {"card/b_201.png", "SELECT f_bcard_md5 FROM t_card WHERE f_bcard_img = 'card/b_201.png';"},
        {"card/n_4.png", "SELECT f_name_md5 FROM t_card WHERE f_name_img = 'card/n_4.png';"},
        {"skill/c_101.png", "SELECT f_c_md5 FROM t_skill WHERE f_c_img = 'skill/c_101.png';"},
        {"weapon/s_1.png", "SELECT f_small_md5 FROM t_weapon WHERE f_small_img = 'weapon/s_1.png';"},
        {"zhenfa/a_4.png", "SELECT f_scard_md5 FROM t_zhenfa_album WHERE f_scard_img = 'zhenfa/a_4.png';"},
        {"talent/c_3.png", "SELECT f_c_md5 FROM t_talent WHERE f_c_img = 'talent/c_3.png';"},
        {"stage/h_1.png", "SELECT f_title_md5 FROM t_hard_stage WHERE f_title_img = 'stage/h_1.png';"},
    };
    for (const auto& image : images) {
        const Outcome stored = sqlcipherQuery(tmp, std::string(ZT_RESOURCES_DIR) + "/kwomb.db", key, image.query);
        ASSERT_EQ(stored.output.size(), 33u) << image.path << ": " << stored.output;
        const DevServer::Reply reply = server.request("GET", host, servedPath(image.path));
        ASSERT_EQ(reply.status, 200) << image.path << " " << reply.error;
        EXPECT_EQ(DevServer::md5Hex(reply.body) + "\n", stored.output) << image.path;
    }
    // Only the full-size name is served; the game makes the half-size copy itself.
    EXPECT_EQ(server.request("GET", host, "card/i_1.png").status, 404);
}
