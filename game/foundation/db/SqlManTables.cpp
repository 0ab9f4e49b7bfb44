// The level tables, sale prices, leadership totals, book experience, the
// random nick and the text tables (strategy, VIP, card introductions).

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

#include "engine/core/base/ZTFigures.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/db/SqlMan.h"
#include "game/foundation/db/SqlRecords.h"
#include "platform/random/Random.h"

using nlohmann::json;

namespace {

using sqlrecords::entryInt;
using sqlrecords::firstInt;
using sqlrecords::stepForId;

// The experience column of a card experience type; the only column names the
// level statements are made with.
const char* expColumn(int expType) {
    switch (expType) {
        case 2:
            return "f_exp_2";
        case 3:
            return "f_exp_3";
        case 4:
            return "f_exp_4";
        default:
            return "f_exp_1";
    }
}

// The sale price of one card: the base price plus a tenth of it per level,
// less 15% for a card of the player's own camp or 12% for one of camp 3. The
// six special cards 992 to 997 sell at their base price, whatever their level
// and camp.
int cardPrice(int priceBase, int cardCamp, int systemCardId, int level, int playerCamp) {
    if (systemCardId >= 992 && systemCardId <= 997) return priceBase;
    const int price = ztSaturatedInt(std::int64_t{priceBase} + std::int64_t{priceBase / 10} * level);
    const int ownCamp = playerCamp == 1 ? 1 : 2;
    double factor = 1.0;
    if (cardCamp == ownCamp) {
        factor = 0.85;
    } else if (cardCamp == 3) {
        factor = 0.88;
    }
    if (factor == 1.0) return price;
    // |price x factor| < |price|: the truncated product always fits.
    return static_cast<int>(static_cast<double>(price) * factor);
}

}  // namespace

// --- Card levels ---

int SqlMan::countLevelByExp(int exp, int expType) {
    Query query(*this);
    return firstInt(query,
                    fmt::format("SELECT f_level FROM t_card_levelup WHERE {}<? ORDER BY f_level DESC LIMIT 1",
                                expColumn(expType)),
                    {exp});
}

int SqlMan::getExpByLevel(int level, int expType) {
    Query query(*this);
    return firstInt(query, fmt::format("SELECT {} FROM t_card_levelup WHERE f_level=?", expColumn(expType)), {level});
}

// --- Prices and leadership ---

int SqlMan::countCardsPrice(const json& cards, int camp) {
    Query query(*this);
    if (!query || !cards.is_array()) return 0;
    CipherStatement st = query.prepare("SELECT f_price_base,f_camp FROM t_card WHERE f_id=?");
    std::int64_t total = 0;
    for (const json& card : cards) {
        const int systemCardId = entryInt(card, "f_system_card_id");
        stepForId(st, systemCardId);  // no such card: price 0
        total += cardPrice(st.intAt(0), st.intAt(1), systemCardId, entryInt(card, "f_card_level"), camp);
    }
    return ztSaturatedInt(total);
}

int SqlMan::countLPValue(int masterPlayerCardId, int masterSystemCardId, const json& slaveCardList) {
    Query query(*this);
    if (!query) return 0;
    CipherStatement st = query.prepare("SELECT f_need_lp FROM t_card WHERE f_id=?");
    auto needLP = [&st](int systemCardId) { return stepForId(st, systemCardId) ? st.intAt(0) : 0; };
    std::int64_t total = masterSystemCardId >= 1 ? needLP(masterSystemCardId) : 0;
    if (slaveCardList.is_array()) {
        for (const json& member : slaveCardList) {
            const int systemCardId = entryInt(member, "f_system_card_id");
            if (systemCardId < 1 || entryInt(member, "f_player_card_id") == masterPlayerCardId) continue;
            total += needLP(systemCardId);
        }
    }
    return ztSaturatedInt(total);
}

// --- Rows by id ---

json SqlMan::getCardUpgradeInfo(const json& systemCardId) {
    return rowBySQL("SELECT * FROM t_card_upgrade WHERE f_card_id=?", {ztJsonInt(systemCardId)});
}

int SqlMan::getBookExp(int bookId) {
    Query query(*this);
    return firstInt(query, "SELECT f_exp FROM t_book_exp WHERE f_id=?", {bookId});
}

json SqlMan::getFAQData(int faqId) { return rowBySQL("SELECT * FROM t_faq WHERE f_id=?", {faqId}); }

json SqlMan::getVipIntroByVip(int vip) {
    return rowsBySQL("SELECT * FROM t_vip WHERE f_vip=? ORDER BY f_order ASC", {vip});
}

json SqlMan::getCardIntro(std::string_view cardName) {
    return rowBySQL("SELECT * FROM t_card_intro WHERE f_name=? ORDER BY f_id DESC LIMIT 1", {cardName});
}

// --- Random nick ---

json SqlMan::getRandNickname() {
    return getRandNickname(platform::random32);
}

json SqlMan::getRandNickname(const std::function<std::uint32_t()>& draw) {
    // The nick tables, in the order their parts are drawn.
    static constexpr struct {
        const char* table;
        const char* key;
    } kParts[] = {
        {"t_first_nick", "f_first_nick"},
        {"t_middle_nick", "f_middle_nick"},
        {"t_last_nick", "f_last_nick"},
    };
    json nick = json::object();
    {
        Query query(*this);
        if (!query) return nick;
        for (const auto& part : kParts) {
            std::string text;
            CipherStatement count = query.prepare(fmt::format("SELECT COUNT(*) AS cnt FROM {}", part.table));
            if (!count.isReady()) {
                // A file that does not read (wrong passphrase, no such table): no nick at all.
                nick = json::object();
                break;
            }
            const std::int64_t rows = count.step() ? count.int64At(0) : 0;
            // A table without rows gives an empty part: there is no offset to draw.
            if (rows > 0) {
                const std::uint64_t offset = static_cast<std::uint64_t>(draw()) % static_cast<std::uint64_t>(rows);
                CipherStatement row = query.prepare(fmt::format("SELECT * FROM {} LIMIT 1 OFFSET ?", part.table));
                row.bindInt64(1, static_cast<std::int64_t>(offset));
                if (row.step()) text = row.textAt(0);
            }
            nick[part.key] = std::move(text);
        }
    }
    closeMyDB(true);
    return nick;
}
