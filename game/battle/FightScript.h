#pragma once
// The fight script: the server's account of one battle, which the client only
// replays. The reply of a battle call ("fight/do", "teacher/win",
// "teacher/lose", "pk/do", "HardFight/do") is read once into these records:
// every value the replay uses goes through one lenient reader (a decimal
// string or a JSON number; anything else, or a missing key, is absent), and
// the script is checked once against the teams it will be played on, so the
// replay itself never meets a bad index or an unknown act.
//
// Readings, as the server means them:
// - flags and selectors compare by text with "0", "1", ...: an absent value
//   equals nothing ("where" absent is not "0", so the actor is the opponent's);
// - numbers read by integer conversion of the text; an absent one is 0.
//
// The whole reply stays in `dict`: the result screens and the stored copy of
// an unfinished fight read their own keys from it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// One lenient reading of a script value: a string as it stands, an integral
// JSON number (a whole real too) as its decimal text; any other value (a real
// with a fraction, a boolean, null, a list, a dictionary) or a missing key is
// absent. `dict` may be any value: keys of a non-dictionary are all absent.
std::optional<std::string> fightText(const nlohmann::json& dict, const char* key);
// Integer conversion of fightText (leading sign and digits, 0 when absent or
// not a number; clamped to the int range).
int fightInt(const nlohmann::json& dict, const char* key);
// fightText equals the given text (an absent value equals nothing).
bool fightIs(const nlohmann::json& dict, const char* key, const char* text);

// The effect of one act on one card.
struct FightTarget {
    int obj = 0;                  // index in the team list named by the act's zone
    int hp = 0;                   // < 0 damage, > 0 healing, 0 a miss
    bool show = false;            // "1": the target plays its hurt reaction
    std::string effect;           // hit animation "RecEffect<effect>"; "0" none
    int is_cri = 0;               // > 0: critical hit
    int is_sk = 0;                // > 0: skill hit
    bool die = false;             // "1": dies with this hit
    std::optional<int> set_buff;  // present: 0 removes the buff mark, > 0 starts one (treasure acts)
    bool drop = false;            // "1": the dying opponent card drops something
    int drop_type = 0;            // 1 silver; 2 and above a box
    int drop_id = 0;              // silver amount of a silver drop
};

// The kinds of act (the act's "show").
enum class FightActKind { Close = 0, Ranged = 1, Skill = 2, HeavySkill = 3, Treasure = 4, Unknown = -1 };

// One action of one card.
struct FightAct {
    int who = 0;                  // index of the actor in its side's team list
    bool whereOurs = false;       // "where" is "0": the actor stands on our side
    bool zoneOurs = false;        // "zone" is "0": every target stands on our side
    FightActKind show = FightActKind::Unknown;
    std::string effect;           // cast animation "PostEffect<effect>"; with m_effect picks the sounds
    std::string m_effect;
    int hp = 0;                   // the actor's own HP change, applied before it moves
    bool clearsBuff = false;      // "buff" is "0": the actor's buff mark goes before it moves
    int weapon = 0;               // treasure acts: the treasure's id
    std::vector<FightTarget> act; // the targets, in order
    // Set by fitTeams: the actor is not on its team list; the act is skipped.
    bool skipped = false;
};

using FightRound = std::vector<FightAct>;

// One card of a side as the script starts it.
struct FightSideCard {
    int id = 0;        // opponent side: system card id (below 1: an invisible card)
    int hp = 0;        // starting and maximum HP
    std::string type;  // opponent side: "1" marks the master card
};

struct FightScript {
    // Bounds of what a script may hold; a reply past them is no script.
    static constexpr std::size_t kMaxCards = 64;     // per side
    static constexpr std::size_t kMaxRounds = 1000;
    static constexpr std::size_t kMaxActs = 20000;   // over all rounds
    static constexpr std::size_t kMaxTargets = 64;   // per act

    std::vector<FightSideCard> our;
    std::vector<FightSideCard> monster;
    std::vector<FightRound> fight;
    bool win = false;             // result.win is "1"
    std::string stage;            // "HardFight/do": "0", "1" or "2"
    int general_pk = 0;           // the opening duel: 0 none, 1 we won, 2 they won (anything else reads 0)
    int our_z = 0, monster_z = 0; // formation ids; below 1 none
    std::string our_z_effect, monster_z_effect;
    nlohmann::json dict;          // the whole reply

    // The script of a reply, or none when the reply is not a dictionary or
    // holds more than the bounds allow. Lists of the wrong type read as empty.
    // Team entries keep their places whatever they hold (an entry that is no
    // dictionary is a card with id 0 and hp 0); rounds and target lists leave
    // out entries that are no dictionary, and a round that is no list is empty.
    // A treasure act reads with no HP change of its own and no death or drop
    // of its targets.
    static std::optional<FightScript> read(const nlohmann::json& reply);
    // The script of a reply's JSON text (a reply kept as a file, the replay
    // of kwomb --fight): parsed by the bounded reader every outside text goes
    // through (ztParseJSON: nothing nested deeper than kZtJsonMaxDepth, so
    // that reading and copying the value cannot exhaust the stack), then read.
    // Nothing when the text is no such JSON or no script, with *why (one
    // phrase) when asked.
    static std::optional<FightScript> readText(std::string_view text, std::string* why = nullptr);

    // Fits the script to the teams it is played on: `our` keeps at most
    // ourTeamSize entries (the line-up's cards); acts whose actor is off its
    // team list are marked skipped; targets off their list are dropped;
    // treasure acts change no HP. The opponent's team is `monster`, one card
    // per entry.
    void fitTeams(std::size_t ourTeamSize);

    // Index of the opponent's master card (the first entry of type "1").
    std::optional<std::size_t> monsterMaster() const;
};
