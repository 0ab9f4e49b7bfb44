#pragma once
// The tutorial's fights on the stand-in server. While a new character's
// tutorial runs, the client sends "teacher/lose" for its first stage fight
// and "teacher/win" for its second in place of "fight/do", with the same
// keys; FightScripts answers each with its fixture's script fitted to the
// team. This book keeps, per zone, the tutorial fights in the order they
// came, and tells the server that each one used an attempt of its stage, as
// a "fight/do" does.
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
