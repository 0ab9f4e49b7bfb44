/*
 * Answers the calls that sell, dissolve and summon cards by combining three stores: the card book
 * behind the context's cards pointer, the goods book for silver, and a purse kept here per zone
 * for essence and souls. A call enters through answer, which takes the mutex, starts the zone's
 * purse from the fixtures if it is new, and then either hands over to sale, split or unite or
 * builds one of the lists. Those three check everything first and change the stores last. The
 * purse outlives the call, so later calls read its figures and not the fixtures' until reset.
 */
#include "tools/devserver/CardSale.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace devserver {

namespace {

// When summoned cards were got: after every card of the fixtures, in the order summoned.
constexpr long long kSaleSummonTime = 1800000000;

// These four refusals are returned before any card, silver, soul or essence is touched, so a
// refused call changes none of them; at most it has started the zone's purse. Keep new checks
// ahead of the first change for the same reason.
ListRefusal saleRefusal() { return {"SALE_INVALID", "卡牌不可出售"}; }
ListRefusal splitRefusal() { return {"SPLIT_INVALID", "卡牌不可归元"}; }
ListRefusal uniteRefusal() { return {"UNITE_INVALID", "参数错误"}; }
ListRefusal uniteShort() { return {"UNITE_SHORT", "魂魄未集齐"}; }

// The experience cards: sold at their base price, never picked by the automatic selection.
bool saleIsExperienceCard(long long systemCardId) { return systemCardId >= 992 && systemCardId <= 997; }

// Reads a member without copying it. A missing key, or a value that is no object, gives a shared
// null, so lookups can be chained through absent levels. The result refers into the object passed,
// which must outlive it. The contains test has to come first, because the const operator[] of the
// library may not be used with an absent key.
const nlohmann::json& saleMember(const nlohmann::json& object, const char* key) {
    static const nlohmann::json none;
    return object.is_object() && object.contains(key) ? object[key] : none;
}

// The "f_player_card_id"s of both teams of a login payload.
std::set<std::string> saleTeamIds(const nlohmann::json& login) {
    std::set<std::string> ids;
    const nlohmann::json& player = saleMember(login, "player");
    for (const char* team : {"f_team", "f_pvp"}) {
        const nlohmann::json& places = saleMember(player, team);
        // A login without one of the teams, or with something other than an array there, adds no
        // ids for it; the other team is still read.
        if (!places.is_array()) continue;
        for (const nlohmann::json& place : places) {
            const std::string id = CardPages::cardId(saleMember(place, "f_player_card_id"));
            // A place whose id reads as none or as "0" holds no card, so it must not enter the
            // set.
            if (!id.empty() && id != "0") ids.insert(id);
        }
    }
    return ids;
}

std::string saleIdOf(const nlohmann::json& entry) { return CardPages::cardId(saleMember(entry, "f_player_card_id")); }

bool saleLocked(const nlohmann::json& entry) { return entryFigure(entry, "f_lock") != 0; }

// The player's camp as the prices count it: 1 for a player of camp 1, else 2.
int salePlayerCamp(const nlohmann::json& login) {
    return entryFigure(saleMember(login, "player"), "f_camp") == 1 ? 1 : 2;
}

// A figure of a table keyed by static card id: the row's figure under the key,
// or the row itself when no key is named.
long long saleTableFigure(const nlohmann::json& table, long long systemCardId, const char* key) {
    // The two tables differ in shape: "prices" holds an object per card, {"5": {"f_price_base":
    // ...}}, while "blocks" holds the figure directly, {"5": 30}, and is read with a null key.
    const std::string id = std::to_string(systemCardId);
    return key ? entryFigure(saleMember(table, id.c_str()), key) : entryFigure(table, id.c_str());
}

// The ids of a "sale" text: whole numbers each followed by a comma; nothing for a malformed text.
std::optional<std::vector<std::string>> saleIdsOf(const nlohmann::json& params) {
    const nlohmann::json& value = saleMember(params, "sale");
    if (!value.is_string()) return std::nullopt;
    const std::string text = value.get<std::string>();
    // The closing comma is what lets the loop below rely on find: while start is inside the text
    // there is a comma still ahead, so the position found is never npos.
    if (text.empty() || text.back() != ',') return std::nullopt;
    std::vector<std::string> ids;
    std::size_t start = 0;
    // For "5,9," the first turn takes "5" and moves start to 2, the second takes "9" and moves it
    // to 4, the text's size, which ends the loop. One piece that gives no id spoils the whole
    // text.
    while (start < text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string id = CardPages::cardId(text.substr(start, comma - start));
        if (id.empty()) return std::nullopt;
        ids.push_back(id);
        start = comma + 1;
    }
    return ids;
}

}  // namespace

// answer has no branch for an unknown path: whatever is not matched there is paged like a card
// list. A path added here therefore needs its own handling in answer.
bool CardSale::handles(const std::string& path) {
    return path == "list/salelist" || path == "card/selectsale" || path == "card/sale" || path == "blocks/SplitList" ||
           path == "blocks/split" || path == "blocks/list" || path == "blocks/unite";
}

// With a base of 105 and level 3 the price is 105 + 3 x 10 = 135, since 105 / 10 is cut to 10
// before the level multiplies it. For the player's own camp 135 x 0.85 = 114.75 becomes 114, and
// for camp 3 135 x 0.88 = 118.8 becomes 118. Changing the order of these steps changes the cuts,
// and with them the total.
long long CardSale::priceOf(const nlohmann::json& entry, const nlohmann::json& prices, int camp) {
    const long long systemCardId = entryFigure(entry, "f_system_card_id");
    const long long base = saleTableFigure(prices, systemCardId, "f_price_base");
    if (saleIsExperienceCard(systemCardId)) return base;
    const long long price = base + entryFigure(entry, "f_card_level") * (base / 10);
    const long long cardCamp = saleTableFigure(prices, systemCardId, "f_camp");
    if (cardCamp == (camp == 1 ? 1 : 2)) return static_cast<long long>(static_cast<double>(price) * 0.85);
    if (cardCamp == 3) return static_cast<long long>(static_cast<double>(price) * 0.88);
    return price;
}

void CardSale::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    purses_.clear();
}

// The caller must hold the mutex, and may use the reference while it does: map entries stay in
// place when other zones are added, but reset destroys them. Each flag is set on the first call,
// so spent souls and essence are not filled up again from the fixtures.
CardSale::Purse& CardSale::purseOf(const std::string& zone, const Context& context) {
    Purse& purse = purses_[zone];
    if (!purse.soulsStarted) {
        purse.soulsStarted = true;
        const nlohmann::json& souls = saleMember(context.souls, "souls");
        if (souls.is_array()) {
            for (const nlohmann::json& soul : souls) {
                // Entries that are no objects are dropped here, so unite can write "f_count" into
                // whichever entry it finds.
                if (soul.is_object()) purse.souls.push_back(soul);
            }
        }
    }
    if (!purse.started) {
        purse.started = true;
        const nlohmann::json& player = saleMember(context.login, "player");
        purse.essence = entryFigure(player, "f_ucard_blocks");
    }
    return purse;
}

nlohmann::json CardSale::withPurse(const std::string& zone, nlohmann::json login) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Looks the zone up with find so that a login does not create an unstarted purse; until a call
    // has started it, the login passes through unchanged.
    const auto found = purses_.find(zone);
    if (found == purses_.end() || !found->second.started || !login.is_object() || !login.contains("player") ||
        !login["player"].is_object()) {
        return login;
    }
    login["player"]["f_ucard_blocks"] = std::to_string(found->second.essence);
    return login;
}

std::variant<nlohmann::json, ListRefusal> CardSale::answer(const std::string& zone, const std::string& path,
                                                           const nlohmann::json& params, const nlohmann::json& payload,
                                                           const Context& context) {
    // Held until the reply is built, so two calls of this book cannot both sell or dissolve the
    // same card or spend the same essence. The mutex is not recursive: nothing called from here
    // may call withPurse or reset.
    std::lock_guard<std::mutex> lock(mutex_);
    Purse& purse = purseOf(zone, context);
    if (path == "card/sale") return sale(zone, params, context);
    if (path == "blocks/split") return split(zone, params, context, purse);
    if (path == "blocks/unite") return unite(zone, params, context, purse);

    if (path == "blocks/list") {
        if (textNumber(params, "page") < 1) return badPage();
        return pageOf(purse.souls, params, perPageOf(payload));
    }

    const std::set<std::string> team = saleTeamIds(context.login);
    std::vector<nlohmann::json> offered;
    // zoneCards returns a vector of its own, so the cards can be altered and moved from without
    // touching the zone's cards.
    for (nlohmann::json& card : context.cards->zoneCards(zone, context.cardFixture)) {
        if (team.count(saleIdOf(card))) continue;
        if (path == "blocks/SplitList") {
            const long long blocks =
                saleTableFigure(saleMember(context.tables, "blocks"), entryFigure(card, "f_system_card_id"), nullptr);
            if (blocks < 1) continue;
            card["f_get_blocks"] = std::to_string(blocks);
        } else if (saleLocked(card)) {
            continue;
        }
        offered.push_back(std::move(card));
    }

    if (path == "card/selectsale") {
        nlohmann::json list = nlohmann::json::array();
        for (const nlohmann::json& card : offered) {
            const long long star = entryFigure(card, "f_star");
            if (star < 1 || star > 2 || saleIsExperienceCard(entryFigure(card, "f_system_card_id"))) continue;
            // Tested before adding, so the list stops at exactly one page's worth, taken from the
            // front of the zone's order.
            if (static_cast<long long>(list.size()) >= perPageOf(payload)) break;
            list.push_back({{"f_player_card_id", saleIdOf(card)},
                            {"f_system_card_id", std::to_string(entryFigure(card, "f_system_card_id"))},
                            {"f_card_level", std::to_string(entryFigure(card, "f_card_level"))}});
        }
        return nlohmann::json{{"list", std::move(list)}};
    }

    // The dissolving list takes no "type"; 0 keeps its cards unsorted and passes the range check
    // below.
    const int type = path == "list/salelist" ? textNumber(params, "type") : 0;
    if (textNumber(params, "page") < 1 || type < 0 || type > 5) return badPage();
    return pageOf(CardPages::pickByType(std::move(offered), type), params, perPageOf(payload));
}

std::variant<nlohmann::json, ListRefusal> CardSale::sale(const std::string& zone, const nlohmann::json& params,
                                                         const Context& context) {
    const std::optional<std::vector<std::string>> ids = saleIdsOf(params);
    if (!ids) return saleRefusal();
    const std::set<std::string> team = saleTeamIds(context.login);
    std::map<std::string, nlohmann::json> offered;
    for (nlohmann::json& card : context.cards->zoneCards(zone, context.cardFixture)) {
        const std::string id = saleIdOf(card);
        if (!team.count(id) && !saleLocked(card)) offered[id] = std::move(card);
    }
    const std::set<std::string> distinct(ids->begin(), ids->end());
    // The price loop below would pay twice for a repeated id, as it does not take cards out of the
    // map. "5,5," gives two ids but one distinct, and is refused.
    if (distinct.size() != ids->size()) return saleRefusal();
    long long paid = 0;
    for (const std::string& id : *ids) {
        const auto card = offered.find(id);
        if (card == offered.end()) return saleRefusal();
        paid += priceOf(card->second, saleMember(context.tables, "prices"), salePlayerCamp(context.login));
    }
    // Reached once every id has been found and priced, so a sale goes through whole or not at all.
    context.cards->removeCards(zone, *ids);
    const long long gold = SilverPurse{*context.goods, zone, context.login}.give(paid);
    return nlohmann::json{{"f_get_gold", std::to_string(paid)}, {"f_gold", std::to_string(gold)}};
}

std::variant<nlohmann::json, ListRefusal> CardSale::split(const std::string& zone, const nlohmann::json& params,
                                                          const Context& context, Purse& purse) {
    const std::string id = CardPages::cardId(saleMember(params, "split"));
    if (id.empty() || saleTeamIds(context.login).count(id)) return splitRefusal();
    for (const nlohmann::json& card : context.cards->zoneCards(zone, context.cardFixture)) {
        if (saleIdOf(card) != id) continue;
        const long long blocks =
            saleTableFigure(saleMember(context.tables, "blocks"), entryFigure(card, "f_system_card_id"), nullptr);
        // The dissolving list shows locked cards too, so the lock has to be tested again here.
        if (blocks < 1 || saleLocked(card)) return splitRefusal();
        context.cards->removeCards(zone, {id});
        purse.essence += blocks;
        return nlohmann::json{{"f_get_ucard_blocks", std::to_string(blocks)},
                              {"f_ucard_blocks", std::to_string(purse.essence)}};
    }
    return splitRefusal();
}

std::variant<nlohmann::json, ListRefusal> CardSale::unite(const std::string& zone, const nlohmann::json& params,
                                                          const Context& context, Purse& purse) {
    const std::string systemCardId = CardPages::cardId(saleMember(params, "unite"));
    const nlohmann::json& type = saleMember(params, "type");
    // A missing "type" reads as null and is refused: souls first must be asked for with an
    // explicit empty text.
    if (systemCardId.empty() || !type.is_string() || (type != "1" && type != "")) return uniteRefusal();
    const auto soul = std::find_if(purse.souls.begin(), purse.souls.end(), [&](const nlohmann::json& entry) {
        return CardPages::cardId(saleMember(entry, "f_system_card_id")) == systemCardId;
    });
    if (soul == purse.souls.end()) return uniteRefusal();

    const long long souls = entryFigure(*soul, "f_count");
    const long long need = entryFigure(*soul, "f_need_blocks");
    // Essence that may stand in for souls is bounded twice, by the soul entry's allowance and by
    // what the zone owns.
    const long long usable = std::min(entryFigure(*soul, "f_use_jingyuan"), purse.essence);
    // This check also keeps both subtractions below from going under zero, whichever is spent
    // first. With 20 souls, a need of 30 and 15 usable essence, essence first spends 15 and 15,
    // souls first spends 10 essence and 20 souls.
    if (souls + usable < need) return uniteShort();
    // Essence first: as much of the need as it may stand for; souls first: only the gap.
    const long long essenceSpent = type == "1" ? std::min(usable, need) : std::max(0LL, need - souls);
    const long long soulsSpent = need - essenceSpent;
    (*soul)["f_count"] = std::to_string(souls - soulsSpent);
    purse.essence -= essenceSpent;

    // The entry carries no "f_player_card_id", since addCard makes it. The star is raised to at
    // least 1 so that the lists by star can pick the card, and the growing count gives later
    // summons a later time, which puts them first in the newest-first order.
    nlohmann::json card = {{"f_system_card_id", systemCardId},
                           {"f_card_level", "1"},
                           {"f_lock", "0"},
                           {"f_star", std::to_string(std::max(1LL, entryFigure(*soul, "f_star")))},
                           {"f_time", std::to_string(kSaleSummonTime + static_cast<long long>(purse.summoned++))}};
    const std::string id = context.cards->addCard(zone, std::move(card), context.cardFixture);
    return nlohmann::json{{"f_ucard_blocks", std::to_string(purse.essence)}, {"f_player_card_id", id}};
}

}  // namespace devserver
