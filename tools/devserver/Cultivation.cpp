#include "tools/devserver/Cultivation.h"

#include <algorithm>
#include <vector>

namespace devserver {

namespace {

// The most entries an "eat" list may name, for cards and for strengthen() alike. A longer list is
// refused whole, not cut.
constexpr std::size_t kCultivationMaxEaten = 5;

ListRefusal cultivationRefusal(const char* code, const char* message) { return ListRefusal{code, message}; }

// A whole number of a call's or fixture's value (a number or its decimal text); -1 otherwise.
long long cultivationWhole(const nlohmann::json& value) {
    // A negative integer comes back as it is, so callers test for below zero rather than for -1.
    if (value.is_number_integer()) return value.get<long long>();
    if (!value.is_string()) return -1;
    const std::string text = value.get<std::string>();
    // Twelve digits always fit a long long, so stoll below cannot overflow.
    if (text.empty() || text.size() > 12) return -1;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
    }
    return std::stoll(text);
}

// An absent parameter gives the same -1 as a malformed one, so callers need a single test.
long long cultivationParam(const nlohmann::json& params, const char* key) {
    return params.is_object() && params.contains(key) ? cultivationWhole(params[key]) : -1;
}

// Finds one record in a table of the fixture. The result refers into data, or to a shared empty
// object when anything on the way is missing, so it must not outlive data, and callers can read
// fields with their fallbacks or test empty().
const nlohmann::json& cultivationSection(const nlohmann::json& data, const char* section, const std::string& key) {
    static const nlohmann::json none = nlohmann::json::object();
    if (!data.is_object() || !data.contains(section) || !data[section].is_object()) return none;
    const nlohmann::json& table = data[section];
    return table.contains(key) && table[key].is_object() ? table[key] : none;
}

// The fallback stands in for absent, malformed and negative values alike. A fallback of -1
// therefore marks a value that was not given.
int cultivationInt(const nlohmann::json& record, const char* key, int fallback = 0) {
    if (!record.is_object() || !record.contains(key)) return fallback;
    const long long value = cultivationWhole(record[key]);
    return value < 0 ? fallback : static_cast<int>(value);
}

}  // namespace

bool Cultivation::handlesStrengthen(const std::string& path) {
    // strengthen() tells weapon and skill calls apart by name and treats any other path as a
    // zhenfa call, so a path added here needs its own case there.
    return path == "weapon/upgrade" || path == "zhenfa/upgrade" || path == "skill/upgrade";
}

bool Cultivation::handles(const std::string& path) {
    // answer() takes any path other than the first two as an evolve call, so a path added here
    // needs a branch there.
    return path == "card/upgrade" || path == "card/need" || path == "card/evolve";
}

// The experience at which a level starts. Level 1 starts at 0, level 2 at 15 + 35 = 50, level 3 at
// 60 + 70 = 130. The types scale this base: level 3 needs 156 for type 2, 195 for type 3 and 260
// for type 4. Multiplying before dividing keeps the fractions exact until the last step.
int Cultivation::expByLevel(int level, int expType) {
    if (level < 1) return 0;
    const long long l = level - 1;
    const long long base = 15 * l * l + 35 * l;
    switch (expType) {
        case 2: return static_cast<int>(base * 6 / 5);
        case 3: return static_cast<int>(base * 3 / 2);
        case 4: return static_cast<int>(base * 2);
        default: return static_cast<int>(base);
    }
}

// The highest level whose start lies strictly below exp. With type 1, 50 still gives level 1 and
// 51 gives level 2; an exp of 0 gives level 0, so the caller must keep the card's own level as a
// floor.
int Cultivation::levelByExp(int exp, int expType) {
    int level = 0;
    // The fixture's level table runs to level 120.
    for (int l = 1; l <= 120 && expByLevel(l, expType) < exp; ++l) level = l;
    return level;
}

// Returns the zone's card book, filling it on first use. The caller must hold the mutex. Fixtures
// passed on later calls are ignored, or they would undo the upgrades already made.
Cultivation::Book& Cultivation::bookOf(const std::string& zone, const nlohmann::json& staticData,
                                       const nlohmann::json& cards, const nlohmann::json& login) {
    Book& book = books_[zone];
    if (book.started) return book;
    book.started = true;
    const nlohmann::json player =
        login.is_object() && login.contains("player") ? login["player"] : nlohmann::json::object();
    // A missing camp counts as 1, and a value other than 1 as 2.
    book.camp = cultivationInt(player, "f_camp", 1) == 1 ? 1 : 2;
    if (cards.is_object() && cards.contains("cards") && cards["cards"].is_array()) {
        for (const nlohmann::json& entry : cards["cards"]) {
            if (!entry.is_object() || !entry.contains("f_player_card_id")) continue;
            // Ids are kept as text, so the number 15 and the string "15" name the same card.
            const std::string id = entry["f_player_card_id"].is_string() ? entry["f_player_card_id"].get<std::string>()
                                                                          : entry["f_player_card_id"].dump();
            // An experience of -1 means the fixture gave none; upgrade() then starts from the
            // level, and withChanges() leaves the page's own value.
            book.cards[id] = Card{cultivationInt(entry, "f_card_level", 1), cultivationInt(entry, "f_exp", -1),
                                  cultivationInt(entry, "f_system_card_id")};
        }
    }
    if (staticData.is_object() && staticData.contains("items") && staticData["items"].is_object()) {
        for (const auto& [item, count] : staticData["items"].items()) {
            // A malformed count comes back as -1 and is held as 0.
            book.items[item] = static_cast<int>(std::max<long long>(0, cultivationWhole(count)));
        }
    }
    return book;
}

std::variant<nlohmann::json, ListRefusal> Cultivation::answer(const std::string& zone, const std::string& path,
                                                              const nlohmann::json& params, nlohmann::json payload,
                                                              const nlohmann::json& staticData,
                                                              const nlohmann::json& cards,
                                                              const nlohmann::json& login, GoodsBook& goods) {
    // Held until the reply is ready: the three methods called below change the book without
    // locking, and taking this mutex again inside them would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    Book& book = bookOf(zone, staticData, cards, login);
    if (payload.is_object()) {
        // upgrade(), need() and evolve() read tables of fixture data from staticData; keys of
        // these names are dropped from the reply.
        for (const char* key : {"cards", "evolve", "items"}) payload.erase(key);
    }
    const SilverPurse silver{goods, zone, login};
    if (path == "card/upgrade") return upgrade(book, silver, params, std::move(payload), staticData);
    if (path == "card/need") return need(book, params, std::move(payload), staticData);
    return evolve(book, silver, params, std::move(payload), staticData);
}

// Feeds cards to a master card. Refusals come first, then the gain is added up, and only then are
// the card, the eaten cards and the silver changed.
std::variant<nlohmann::json, ListRefusal> Cultivation::upgrade(Book& book, const SilverPurse& silver,
                                                               const nlohmann::json& params,
                                                               nlohmann::json payload,
                                                               const nlohmann::json& staticData) {
    const ListRefusal invalid = cultivationRefusal("UPGRADE_INVALID", "参数错误");
    const long long masterId = cultivationParam(params, "master");
    // Going through the number strips leading zeros, so "007" finds the card "7".
    const std::string master = std::to_string(masterId);
    if (masterId < 0 || !book.cards.count(master) || book.gone.count(master)) return invalid;
    if (!params.contains("eat") || !params["eat"].is_string()) return invalid;
    std::vector<std::string> eaten;
    std::string digits;
    // Each id must end with a comma: "12,15," names two cards, while "12,15" leaves digits over
    // and is refused after the loop.
    for (char c : params["eat"].get<std::string>()) {
        if (c == ',') {
            if (digits.empty() || digits.size() > 12) return invalid;
            const std::string id = std::to_string(std::stoll(digits));
            // The master cannot eat itself, nor a card that is not held or was used up before. The
            // next check refuses an id named twice, which would otherwise count its gain twice.
            if (id == master || !book.cards.count(id) || book.gone.count(id)) return invalid;
            if (std::find(eaten.begin(), eaten.end(), id) != eaten.end()) return invalid;
            eaten.push_back(id);
            digits.clear();
        } else if (c >= '0' && c <= '9') {
            digits += c;
        } else {
            return invalid;
        }
    }
    if (!digits.empty() || eaten.empty() || eaten.size() > kCultivationMaxEaten) return invalid;

    Card& card = book.cards[master];
    const nlohmann::json& info = cultivationSection(staticData, "cards", std::to_string(card.systemId));
    const int expType = cultivationInt(info, "f_exp_type", 1);
    // Without a card record the limit is 1, so a card of level 1 or more is refused as full.
    const int maxLevel = cultivationInt(info, "f_max_level", 1);
    if (card.level >= maxLevel) return cultivationRefusal("UPGRADE_MAX", "将星已满级");
    // A level 10 master eating three cards pays 10 * 3 * 100 = 3000.
    const int cost = card.level * static_cast<int>(eaten.size()) * 100;
    if (silver.held() < cost) return cultivationRefusal("UPGRADE_NO_GOLD", "银两不足");

    long long gain = 0;
    for (const std::string& id : eaten) {
        const Card& food = book.cards[id];
        const nlohmann::json& foodInfo = cultivationSection(staticData, "cards", std::to_string(food.systemId));
        const float base = static_cast<float>(food.level) * static_cast<float>(cultivationInt(foodInfo, "f_exp_base"));
        const int camp = cultivationInt(foodInfo, "f_camp");
        float factor = 1.0f;
        // The first match wins: these ids count double whatever their camp, then the player's own
        // camp, then camp 3. Other cards get the plain value.
        if (food.systemId >= 992 && food.systemId <= 997) {
            factor = 2.0f;
        } else if (camp == book.camp) {
            factor = 1.5f;
        } else if (camp == 3) {
            factor = 1.2f;
        }
        // Fractions are dropped card by card, not from the sum: a level 3 card with base 25 and
        // factor 1.5 is worth 112.5 and adds 112.
        gain += static_cast<long long>(base * factor);
    }
    // A card without known experience starts from the beginning of its level. A level 3 card of
    // type 1 that gains 112 reaches 130 + 112 = 242, just past the 240 where level 4 starts.
    const int exp = (card.exp < 0 ? expByLevel(card.level, expType) : card.exp) + static_cast<int>(gain);
    card.exp = exp;
    // The inner max keeps the old level, because levelByExp() returns one less for a card standing
    // exactly at a level's start. The cap holds only the level; experience beyond it is kept.
    card.level = std::min(std::max(card.level, levelByExp(exp, expType)), maxLevel);
    // Eaten cards stay in book.cards and are only marked gone, which is how withChanges() knows to
    // drop them from a page.
    for (const std::string& id : eaten) book.gone.insert(id);
    silver.take(cost);
    // Read after the payment, so the reply shows the new balance.
    payload["f_gold"] = std::to_string(silver.held());
    return payload;
}

// Reports what an evolution asks for and how much of it is held, and takes nothing. The checks on
// the card and its record match those of evolve().
std::variant<nlohmann::json, ListRefusal> Cultivation::need(Book& book, const nlohmann::json& params,
                                                            nlohmann::json payload,
                                                            const nlohmann::json& staticData) {
    const long long cardId = cultivationParam(params, "need");
    const std::string id = std::to_string(cardId);
    if (cardId < 0 || !book.cards.count(id) || book.gone.count(id)) {
        return cultivationRefusal("UPGRADE_INVALID", "参数错误");
    }
    const Card& card = book.cards[id];
    const nlohmann::json& evolution = cultivationSection(staticData, "evolve", std::to_string(card.systemId));
    if (evolution.empty()) return cultivationRefusal("EVOLVE_NONE", "该将星无法进化");
    const int type = cultivationInt(evolution, "f_type");
    payload["f_type"] = std::to_string(type);
    if (type == 1) {
        payload["f_suit_id"] = std::to_string(cultivationInt(evolution, "f_suit_id"));
        nlohmann::json list = nlohmann::json::array();
        if (evolution.contains("items") && evolution["items"].is_array()) {
            for (const nlohmann::json& item : evolution["items"]) {
                const std::string itemId = std::to_string(cultivationWhole(item));
                // An item that is not in the book counts as 0.
                list.push_back({{"f_item_id", itemId}, {"f_count", std::to_string(book.items[itemId])}});
            }
        }
        payload["list"] = list;
    } else {
        const int wanted = cultivationInt(evolution, "f_card");
        int held = 0;
        for (const auto& [otherId, other] : book.cards) {
            // Counts other copies of the wanted card that are still there, whatever their level.
            // The card to be evolved does not count as its own material.
            if (otherId != id && !book.gone.count(otherId) && other.systemId == wanted) ++held;
        }
        // Here "list" is a single object, while the suit branch sends an array with one entry per
        // item.
        payload["list"] = {{"f_system_card_id", std::to_string(wanted)}, {"f_card_level", "1"},
                           {"f_need_count", std::to_string(cultivationInt(evolution, "f_need"))},
                           {"f_count", std::to_string(held)}};
    }
    return payload;
}

// Gathers the materials in used before touching the book, so a shortage of items, cards or silver
// leaves everything as it was.
std::variant<nlohmann::json, ListRefusal> Cultivation::evolve(Book& book, const SilverPurse& silver,
                                                              const nlohmann::json& params,
                                                              nlohmann::json payload,
                                                              const nlohmann::json& staticData) {
    const long long cardId = cultivationParam(params, "evolve");
    const std::string id = std::to_string(cardId);
    if (cardId < 0 || !book.cards.count(id) || book.gone.count(id)) {
        return cultivationRefusal("UPGRADE_INVALID", "参数错误");
    }
    Card& card = book.cards[id];
    const nlohmann::json& evolution = cultivationSection(staticData, "evolve", std::to_string(card.systemId));
    if (evolution.empty()) return cultivationRefusal("EVOLVE_NONE", "该将星无法进化");
    std::vector<std::string> used;  // items of a suit, or card ids
    if (cultivationInt(evolution, "f_type") == 1) {
        if (evolution.contains("items") && evolution["items"].is_array()) {
            for (const nlohmann::json& item : evolution["items"]) {
                const std::string itemId = std::to_string(cultivationWhole(item));
                // One of each listed item is enough; there is no count per item.
                if (book.items[itemId] < 1) return cultivationRefusal("EVOLVE_NO_ITEMS", "材料不足");
                used.push_back(itemId);
            }
        }
    } else {
        const int wanted = cultivationInt(evolution, "f_card");
        const int need = cultivationInt(evolution, "f_need");
        for (const auto& [otherId, other] : book.cards) {
            // Stops once enough copies are found, so spare ones are not used up. With no f_need
            // the need is 0 and no card is taken.
            if (static_cast<int>(used.size()) >= need) break;
            if (otherId != id && !book.gone.count(otherId) && other.systemId == wanted) used.push_back(otherId);
        }
        if (static_cast<int>(used.size()) < need) return cultivationRefusal("EVOLVE_NO_ITEMS", "材料不足");
    }
    const int cost = cultivationInt(evolution, "f_need_gold");
    if (silver.held() < cost) return cultivationRefusal("EVOLVE_NO_GOLD", "银两不足");
    if (cultivationInt(evolution, "f_type") == 1) {
        for (const std::string& item : used) --book.items[item];
    } else {
        for (const std::string& other : used) book.gone.insert(other);
    }
    // Only the system id changes. The card keeps its player card id, level and experience, so
    // later pages show it in the same row.
    card.systemId = cultivationInt(evolution, "f_get_cardid");
    silver.take(cost);
    payload["f_gold"] = std::to_string(silver.held());
    return payload;
}

// Rewrites one page of the card list with the zone's current state: used cards disappear, changed
// ones show their new values, and rows without a card id pass through as they are.
nlohmann::json Cultivation::withChanges(const std::string& zone, nlohmann::json page,
                                        const nlohmann::json& staticData) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Looks the zone up without creating it. Before the first card call there is no book, and the
    // rows can only gain an f_exp.
    auto found = books_.find(zone);
    if (!page.is_object() || !page.contains("list") || !page["list"].is_array()) return page;
    nlohmann::json kept = nlohmann::json::array();
    for (nlohmann::json entry : page["list"]) {
        if (!entry.is_object() || !entry.contains("f_player_card_id")) {
            kept.push_back(std::move(entry));
            continue;
        }
        const std::string id = entry["f_player_card_id"].is_string() ? entry["f_player_card_id"].get<std::string>()
                                                                      : entry["f_player_card_id"].dump();
        const Card* card = nullptr;
        if (found != books_.end()) {
            if (found->second.gone.count(id)) continue;
            auto it = found->second.cards.find(id);
            if (it != found->second.cards.end()) card = &it->second;
        }
        const int systemId = card ? card->systemId : cultivationInt(entry, "f_system_card_id");
        const int level = card ? card->level : cultivationInt(entry, "f_card_level", 1);
        // The type comes from the current system id, so an evolved card follows the curve of its
        // new form.
        const int expType =
            cultivationInt(cultivationSection(staticData, "cards", std::to_string(systemId)), "f_exp_type", 1);
        if (card) {
            entry["f_system_card_id"] = std::to_string(systemId);
            entry["f_card_level"] = std::to_string(level);
        }
        // The book's experience comes first, then the page's own value, then the start of the
        // card's level: a level 3 card of type 2 without either shows 156.
        if (card && card->exp >= 0) {
            entry["f_exp"] = std::to_string(card->exp);
        } else if (!entry.contains("f_exp")) {
            entry["f_exp"] = std::to_string(expByLevel(level, expType));
        }
        kept.push_back(std::move(entry));
    }
    page["list"] = std::move(kept);
    return page;
}

namespace {

// The entries of a held page, or a shared empty array when the page is missing or misshapen, so
// the filling loops simply run zero times.
const nlohmann::json& strengthenEntries(const std::map<std::string, nlohmann::json>& held, const char* path) {
    static const nlohmann::json none = nlohmann::json::array();
    auto it = held.find(path);
    if (it == held.end() || !it->second.is_object() || !it->second.contains("entries")) return none;
    return it->second["entries"].is_array() ? it->second["entries"] : none;
}

std::string strengthenText(const nlohmann::json& record, const char* key) {
    if (!record.is_object() || !record.contains(key)) return {};
    return record[key].is_string() ? record[key].get<std::string>() : record[key].dump();
}

// Reads a decimal from a number or its text. stod throws when the text does not start with a
// number or is out of range, and both then count as 0.
double strengthenReal(const nlohmann::json& record, const char* key) {
    if (!record.is_object() || !record.contains(key)) return 0;
    const nlohmann::json& value = record[key];
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return 0;
    try {
        return std::stod(value.get<std::string>());
    } catch (...) {
        return 0;
    }
}

}  // namespace

// Strengthens a weapon, zhenfa or skill by using up others of its kind, or books for a skill.
// These holdings are separate from the card books, though skills are keyed by the player card id.
// The outcome follows from the fixture's odds without chance, so the same holdings and call give
// the same result.
std::variant<nlohmann::json, ListRefusal> Cultivation::strengthen(const std::string& zone, const std::string& path,
                                                                  const nlohmann::json& params, nlohmann::json payload,
                                                                  const nlohmann::json& staticData,
                                                                  const std::map<std::string, nlohmann::json>& held,
                                                                  const nlohmann::json& login, GoodsBook& goods) {
    std::lock_guard<std::mutex> lock(mutex_);
    Items& items = items_[zone];
    if (!items.started) {
        // Set once per zone: reading the held lists again would bring back used items and undo
        // upgrades.
        items.started = true;
        for (const nlohmann::json& e : strengthenEntries(held, "weapon/list")) {
            items.weapons[strengthenText(e, "f_player_weapon_id")] = cultivationInt(e, "f_system_weapon_id");
        }
        for (const nlohmann::json& e : strengthenEntries(held, "zhenfa/list")) {
            items.zhenfas[strengthenText(e, "f_player_zhenfa_id")] = cultivationInt(e, "f_system_zhenfa_id");
        }
        for (const nlohmann::json& e : strengthenEntries(held, "skill/list")) {
            // A pair of skill id and level.
            items.skills[strengthenText(e, "f_player_card_id")] = {cultivationInt(e, "f_cti_id"),
                                                                   cultivationInt(e, "f_cti_level", 1)};
        }
        for (const nlohmann::json& e : strengthenEntries(held, "list/itemList")) {
            // Adds up, so an item listed in several rows counts in full.
            items.books[strengthenText(e, "f_item_id")] += cultivationInt(e, "f_count");
        }
    }
    if (payload.is_object()) {
        for (const char* key : {"weapons", "zhenfas", "skills", "books", "book_exp"}) payload.erase(key);
    }
    const ListRefusal invalid = cultivationRefusal("UPGRADE_INVALID", "参数错误");
    const bool skill = path == "skill/upgrade";
    // On a skill call this names the zhenfas, but each use below is on the branch for the other
    // two kinds.
    std::map<std::string, int>& owned = path == "weapon/upgrade" ? items.weapons : items.zhenfas;
    const long long masterId = cultivationParam(params, "master");
    const std::string master = std::to_string(masterId);
    if (masterId < 0 || (skill ? !items.skills.count(master) : !owned.count(master))) return invalid;
    if (!params.contains("eat") || !params["eat"].is_string()) return invalid;
    std::vector<std::string> eaten;
    std::map<std::string, int> booksUsed;
    std::string digits;
    // The same format as in upgrade(): each id closed by a comma.
    for (char c : params["eat"].get<std::string>()) {
        if (c == ',') {
            if (digits.empty() || digits.size() > 12) return invalid;
            const std::string id = std::to_string(std::stoll(digits));
            digits.clear();
            if (skill) {
                // Books are counted rather than unique, so an id may repeat as far as the stock
                // goes: with two of book 7, "7,7," passes and a third 7 is refused.
                if (++booksUsed[id] > items.books[id]) return invalid;
            } else if (id == master || !owned.count(id) || std::find(eaten.begin(), eaten.end(), id) != eaten.end()) {
                return invalid;
            }
            eaten.push_back(id);
        } else if (c >= '0' && c <= '9') {
            digits += c;
        } else {
            return invalid;
        }
    }
    if (!digits.empty() || eaten.empty() || eaten.size() > kCultivationMaxEaten) return invalid;

    const char* table = skill ? "skills" : path == "weapon/upgrade" ? "weapons" : "zhenfas";
    int level = 0;
    double divisor = 0;
    double odds = 0;
    if (skill) {
        const auto& [skillId, skillLevel] = items.skills[master];
        const nlohmann::json& info = cultivationSection(staticData, table, std::to_string(skillId));
        // A skill without a record has a limit of 0 and is refused as full.
        if (skillLevel >= cultivationInt(info, "f_max_level"))
            return cultivationRefusal("STRENGTHEN_MAX", "奥义已满级");
        level = skillLevel;
        // For a skill the divisor depends on its current level; a weapon or zhenfa carries its own
        // divisor in its record.
        divisor = strengthenReal(cultivationSection(staticData, "book_exp", std::to_string(level)), "f_exp");
        for (const std::string& id : eaten)
            odds += strengthenReal(cultivationSection(staticData, "books", id), "f_get_odds");
    } else {
        const nlohmann::json& info = cultivationSection(staticData, table, std::to_string(owned[master]));
        // An f_get_id of 0 or none means there is no next stage to become.
        if (cultivationInt(info, "f_get_id") == 0) return cultivationRefusal("STRENGTHEN_MAX", "已满级");
        level = cultivationInt(info, "f_level", 1);
        divisor = strengthenReal(info, "f_upgrade_odds");
        for (const std::string& id : eaten) {
            odds += strengthenReal(cultivationSection(staticData, table, std::to_string(owned[id])), "f_get_odds");
        }
    }
    // At level 3 with two eaten this is 3 * 2 * 10000 = 60000.
    const long long cost = static_cast<long long>(level) * static_cast<long long>(eaten.size()) * 10000;
    const SilverPurse silver{goods, zone, login};
    if (silver.held() < cost) return cultivationRefusal("STRENGTHEN_NO_GOLD", "银两不足");
    // Odds of 30 against a divisor of 50 give 60 percent and succeed; 20 give 40 and fail. A
    // missing or zero divisor gives 0 percent instead of a division by zero.
    const double percent = divisor > 0 ? std::min(100.0, odds / divisor * 100) : 0;
    const bool success = percent >= 50;
    // The silver and the materials are used up whether or not the attempt succeeds.
    silver.take(cost);
    if (skill) {
        for (const std::string& id : eaten) --items.books[id];
        if (success) ++items.skills[master].second;
    } else {
        // The master cannot be among these, as the parsing refused its id, so the entry read below
        // is still there.
        for (const std::string& id : eaten) owned.erase(id);
        if (success) {
            // The item keeps its player id and takes the system id of the next stage.
            owned[master] =
                cultivationInt(cultivationSection(staticData, table, std::to_string(owned[master])), "f_get_id");
        }
    }
    // A failed attempt is a normal reply with f_ret "0", not a refusal.
    payload["f_ret"] = success ? "1" : "0";
    payload["f_gold"] = std::to_string(silver.held());
    return payload;
}

// Forgets the holdings of all zones, so the next call in each fills them from the fixtures again.
// Silver spent is not given back here, since it lives in the GoodsBook.
void Cultivation::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
    items_.clear();
}

}  // namespace devserver
