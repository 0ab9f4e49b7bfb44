/*
 * Appends each fight to its zone's list, in a map that one mutex guards for writers and readers
 * alike.
 */
#include "tools/devserver/Tutorial.h"

namespace devserver {

bool TutorialBook::handles(const std::string& path) { return path == "teacher/lose" || path == "teacher/win"; }

void TutorialBook::fought(const std::string& zone, const std::string& path) {
    std::lock_guard lock(mutex_);
    // The first fight of a zone creates its list here.
    fights_[zone].push_back(path);
}

std::vector<std::string> TutorialBook::fights(const std::string& zone) const {
    std::lock_guard lock(mutex_);
    // Uses find, as operator[] would add an entry and can't be called in a const method.
    auto found = fights_.find(zone);
    return found == fights_.end() ? std::vector<std::string>{} : found->second;
}

void TutorialBook::reset() {
    std::lock_guard lock(mutex_);
    fights_.clear();
}

}  // namespace devserver
