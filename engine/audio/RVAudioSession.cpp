/*
 * Stores the activation flag and category in one object made at first use; neither setter reaches
 * a device, so later reads simply return what was last accepted.
 */
#include "engine/audio/RVAudioSession.h"

RVAudioSession& RVAudioSession::sharedInstance() {
    static RVAudioSession session;
    return session;
}

bool RVAudioSession::setActive(bool active) {
    active_ = active;
    return true;
}

bool RVAudioSession::setCategory(const std::string& category) {
    if (category != kRVAudioSessionCategoryAmbient && category != kRVAudioSessionCategorySoloAmbient &&
        category != kRVAudioSessionCategoryPlayback && category != kRVAudioSessionCategoryPlayAndRecord) {
        return false;
    }
    category_ = category;
    return true;
}
