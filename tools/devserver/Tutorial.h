#pragma once
// The tutorial's fights on the stand-in server. While a new character's
// tutorial runs, the client sends "teacher/lose" for its first stage fight
// and "teacher/win" for its second in place of "fight/do", with the same
// keys; FightScripts answers each with its fixture's script fitted to the
// team. This book keeps, per zone, the tutorial fights in the order they
// came, and tells the server that each one used an attempt of its stage, as
// a "fight/do" does.
//
// The fixture variant "tutorial" plays a new player's game for the whole
// tutorial: the login asks for a character (and carries the player the
// creation makes, for the books that read the login's player: its silver
// pays the level-up and the evolution), the created card 601 (static card 2,
// as the tutorial run picks it) leads the one-card team, an experience card
// strong enough to bring it to its maximum level in one feeding (603, static
// card 997 at level 32) and a starter card make the card lists, the
// materials of its evolution are held, one treasure and one formation wait
// in the bag, the task of the first stage is claimable, the free draw gives
// a purple card of the camp (static card 101) and the mailbox holds one
// letter with spirit stones. Turn it on in place of "new_player".
//
// Keeps the fights per zone until /__reset. Thread-safe.

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

class TutorialBook {
public:
    // Whether the path is one of the tutorial's fights.
    static bool handles(const std::string& path);
    // A tutorial fight the server answered.
    void fought(const std::string& zone, const std::string& path);
    // The zone's tutorial fights so far, in order ("teacher/lose", "teacher/win").
    std::vector<std::string> fights(const std::string& zone) const;
    void reset();

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::vector<std::string>> fights_;
};

}  // namespace devserver
