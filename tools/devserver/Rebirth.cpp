/*
 * Keeps one rebirth book per zone and answers the four rebirth calls from it. answer() in the
 * header takes the lock, bookOf() builds the book from the fixtures at a zone's first call, and
 * answerLocked() does the work. Looking at the info or previewing cards leaves the book as it is;
 * "card/toReborn" pays for a round and advances it, and "card/reborn" returns a full book to round
 * 0. restart() and reset() drop books, and the next call builds them anew.
 */
#include "tools/devserver/Rebirth.h"

#include <algorithm>
#include <array>
#include <set>

#include <fmt/format.h>

namespace devserver {

namespace {

constexpr std::array<const char*, 4> kRebirthPaths = {"card/rebornInfo", "card/getReborn", "card/toReborn",
                                                      "card/reborn"};
// Five cards at 20 percent each are just what fills the green bar.
constexpr std::size_t kRebirthMaxCards = 5;

// A figure of a fixture or request: a number or decimal text; -1 when it is neither.
int rebirthFigure(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int>();
    if (!value.is_string()) return -1;
    const std::string& text = value.get_ref<const std::string&>();
    // Nine digits at most, so the largest text, 999999999, still fits an int and std::stoi cannot
    // throw. A sign or a space makes the text no figure.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        return -1;
    }
    return std::stoi(text);
}

// Gives a reference into the object or to one shared null, so callers can read on without checking
// for a missing fixture; rebirthFigure() turns that null into -1.
const nlohmann::json& rebirthMember(const std::optional<nlohmann::json>& object, const char* key) {
    static const nlohmann::json none;
    return object && object->is_object() && object->contains(key) ? (*object)[key] : none;
}

// One decimal place, capped at 100: 19.5 becomes "19.5", 120 becomes "100.0".
std::string rebirthPercent(double figure) { return fmt::format("{:.1f}", std::min(100.0, figure)); }

RebirthRefusal rebirthBadCards() { return {"PARAM_INVALID", "请选择要献祭的将星"}; }

}  // namespace

bool RebirthBook::handles(const std::string& path) {
    return std::find(kRebirthPaths.begin(), kRebirthPaths.end(), path) != kRebirthPaths.end();
}

RebirthBook::Book& RebirthBook::bookOf(const std::string& zone, const std::optional<nlohmann::json>& info,
                                       const std::optional<nlohmann::json>& login,
                                       const std::optional<nlohmann::json>& cards) {
    // A book that exists is returned before the fixtures are looked at, so later changes to them
    // take effect after restart() or reset().
    auto found = books_.find(zone);
    if (found != books_.end()) return found->second;
    Book& book = books_[zone];
    // A missing or unreadable step is -1 and clamps to 0. kRounds itself is allowed and means that
    // all rounds are paid.
    book.step = std::clamp(rebirthFigure(rebirthMember(info, "step")), 0, kRounds);
    const nlohmann::json& needs = rebirthMember(info, "needs");
    for (const nlohmann::json& need : needs.is_array() ? needs : nlohmann::json::array()) {
        book.needs.push_back(std::max(0, rebirthFigure(need)));
    }
    // Brings the prices to exactly kRounds entries, adding free rounds or cutting extra ones, so
    // needOf() can index by any step below kRounds.
    book.needs.resize(kRounds, 0);
    const nlohmann::json& player = rebirthMember(login, "player");
    book.score = player.is_object() ? std::max(0, rebirthFigure(player.value("f_pve_score", nlohmann::json()))) : 0;
    const nlohmann::json& list = rebirthMember(cards, "cards");
    for (const nlohmann::json& card : list.is_array() ? list : nlohmann::json::array()) {
        // Cards are keyed by text ids, as "card_ids" names them; an entry with another kind of id
        // cannot be offered.
        if (!card.is_object() || !card.contains("f_player_card_id") || !card["f_player_card_id"].is_string()) continue;
        book.cards[card["f_player_card_id"].get<std::string>()] = {
            std::max(0, rebirthFigure(card.value("f_card_level", nlohmann::json()))),
            std::max(0, rebirthFigure(card.value("f_star", nlohmann::json())))};
    }
    return book;
}

// After the last round there is no next price, and the 0 given instead also keeps the index in
// range.
int RebirthBook::needOf(const Book& book) {
    return book.step < kRounds ? book.needs[static_cast<std::size_t>(book.step)] : 0;
}

std::variant<std::vector<RebirthBook::Card>, RebirthRefusal> RebirthBook::offered(const Book& book,
                                                                                 const nlohmann::json& params) {
    if (!params.is_object() || !params.contains("card_ids") || !params["card_ids"].is_string()) {
        return rebirthBadCards();
    }
    const std::string ids = params["card_ids"].get<std::string>();
    // Each id ends with a comma, the last one too.
    if (ids.empty() || ids.back() != ',') return rebirthBadCards();
    std::vector<Card> cards;
    std::set<std::string> seen;
    std::size_t from = 0;
    while (from < ids.size()) {
        // The text ends with a comma, so one is found in every round. "12,7," gives "12" and then
        // "7"; a doubled comma gives an empty id, which is refused unless the book holds one.
        const std::size_t comma = ids.find(',', from);
        const std::string id = ids.substr(from, comma - from);
        from = comma + 1;
        const auto card = book.cards.find(id);
        // The insertion fails for an id already seen, so one card cannot be counted twice.
        if (card == book.cards.end() || !seen.insert(id).second) return rebirthBadCards();
        cards.push_back(card->second);
    }
    if (cards.empty() || cards.size() > kRebirthMaxCards) return RebirthRefusal{"PARAM_INVALID", "最多选择五位将星"};
    return cards;
}

// The caller holds mutex_; the book is changed in place.
std::variant<nlohmann::json, RebirthRefusal> RebirthBook::answerLocked(Book& book, const std::string& path,
                                                                      const nlohmann::json& params,
                                                                      nlohmann::json fixture) {
    if (!fixture.is_object()) fixture = nlohmann::json::object();
    if (path == "card/rebornInfo") {
        // The client gets the price of the current round alone, not the whole table.
        fixture.erase("needs");
        fixture["step"] = std::to_string(book.step);
        fixture["f_pve_score"] = std::to_string(book.score);
        fixture["need_pve_score"] = std::to_string(needOf(book));
        fixture["list"] = {{"green_bar", "0"}, {"blue_bar", "0"}, {"purple_bar", "0"}};
        return fixture;
    }
    if (path == "card/reborn") {
        // The fixture's cards are handed out once the five rounds are paid, and the step goes back
        // to 0; the points left are kept.
        if (book.step < kRounds) return RebirthRefusal{"REBORN_NOT_READY", "转生进度未满，无法转生"};
        book.step = 0;
        if (!fixture.contains("list") || !fixture["list"].is_array()) fixture["list"] = nlohmann::json::array();
        return fixture;
    }
    // Both remaining calls need valid cards, so an invalid choice is refused before a round is
    // checked or paid.
    auto cards = offered(book, params);
    if (const RebirthRefusal* refusal = std::get_if<RebirthRefusal>(&cards)) return *refusal;
    const std::vector<Card>& chosen = std::get<std::vector<Card>>(cards);
    if (path == "card/getReborn") {
        // Three cards with 12 levels and 5 stars in all give "60.0", "48.0" and "32.5". This is a
        // preview: nothing in the book changes.
        int levels = 0;
        int stars = 0;
        for (const Card& card : chosen) {
            levels += card.level;
            stars += card.star;
        }
        fixture["list"] = {{"green_bar", rebirthPercent(20.0 * static_cast<double>(chosen.size()))},
                           {"blue_bar", rebirthPercent(4.0 * levels)},
                           {"purple_bar", rebirthPercent(6.5 * stars)}};
        return fixture;
    }
    // "card/toReborn": one round paid.
    if (book.step >= kRounds) return RebirthRefusal{"REBORN_FULL", "五轮已满，请先转生"};
    // The price is read before the step advances. With 100 points and a price of 30 the book goes
    // to 70, and the reply names the next round's price, or 0 after the fifth.
    const int need = needOf(book);
    if (book.score < need) return RebirthRefusal{"PVE_SCORE_SHORT", "仙羽不足，无法献祭"};
    book.score -= need;
    ++book.step;
    fixture["step"] = std::to_string(book.step);
    fixture["f_pve_score"] = std::to_string(book.score);
    fixture["need_pve_score"] = std::to_string(needOf(book));
    return fixture;
}

// Dropping the book is enough, since the next call for the zone builds it again from the fixtures.
void RebirthBook::restart(const std::string& zone) {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.erase(zone);
}

void RebirthBook::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    books_.clear();
}

}  // namespace devserver
