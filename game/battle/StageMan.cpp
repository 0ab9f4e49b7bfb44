#include "game/battle/StageMan.h"

#include "engine/core/nodes/ZTLayer.h"

void StageMan::loadStageBG(ZTLayer* receiver) { loadStageBG(receiver, KWUC::sharedKWUC()->fightBG()); }

void StageMan::loadStageBG(ZTLayer* receiver, const std::string& name) {
    Ref<StageMan> loader = ztMake<StageMan>(ZT_INIT(initLoadStageBG, receiver, name));
}

bool StageMan::initLoadStageBG(ZTLayer* receiver, const std::string& name) {
    if (!ZTNode::init()) return false;
    parentLayer_ = receiver;
    name_ = name;
    paths_ = StagePaths::fromName(name);
    fail("not ready");
    return true;
}

StageMan::~StageMan() = default;

void StageMan::downloadStageFile() {}
void StageMan::unZipStageFile(const std::string&, const std::string&, const std::string&) {}
void StageMan::downloadCallBack(DownloadEntry*) {}
void StageMan::enterStage() {}
void StageMan::requestFinished(platform::HttpRequest&) {}
void StageMan::requestFailed(platform::HttpRequest&) {}
void StageMan::setClient(platform::HttpClient*) {}
std::filesystem::path StageMan::caches() const { return {}; }
void StageMan::dropWaiting(const std::string&) {}

void StageMan::fail(const char*) {
    if (done_) return;
    done_ = true;
    Ref<ZTLayer> layer = parentLayer_.lock();
    if (auto* receiver = dynamic_cast<StageReceiver*>(layer.get())) receiver->stageFailed(this);
}

std::optional<StagePaths> StagePaths::fromName(std::string_view) { return std::nullopt; }
