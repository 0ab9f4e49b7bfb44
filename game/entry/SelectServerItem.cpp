#include "game/entry/SelectServerItem.h"

#include <map>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/touch/ZTTouchDispatcher.h"
#include "engine/render/labels/ZTLabelTTF.h"
#include "game/entry/ZoneList.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/VKScrollView.h"

namespace {

struct Status {
    const char* text;
    ztColor3B colour;
};

// "0" open, "1" new, "2" busy, "3" closed.
const std::map<std::string, Status>& statuses() {
    static const std::map<std::string, Status> table = {
        {"0", {"畅通", {238, 223, 59}}},
        {"1", {"新区", {52, 236, 56}}},
        {"2", {"繁忙", {255, 0, 0}}},
        {"3", {"维护", {128, 128, 128}}},
    };
    return table;
}

}  // namespace

std::string SelectServerItem::statusText(const std::string& status) {
    const auto found = statuses().find(status);
    return found == statuses().end() ? std::string("test") : std::string(found->second.text);
}

SelectServerItem* SelectServerItem::itemWithDict(const nlohmann::json& zone) {
    return ztCreate<SelectServerItem>(ZT_INIT(initWithDict, zone));
}

SelectServerItem::~SelectServerItem() = default;

bool SelectServerItem::initWithDict(const nlohmann::json& zone) {
    if (!ZTSprite::init()) return false;
    serverName_ = zoneDisplayName(zone);
    serverID_ = ztJsonString(ztJsonMember(zone, "f_id"));
    serverIP_ = ztJsonString(ztJsonMember(zone, "f_ip"));

    line_ = ZTSprite::spriteWithSpriteFrameName("SelectServerItemLine");
    float lineX = kTapWidth / 2 + 2;
    if (line_) {
        lineX = line_->contentSize().width / 2 + 2;
        line_->setPosition(CGPointMake(lineX, 0));
        addChild(line_);
    }

    ZTLabelTTF* name = ZTLabelTTF::labelWithString(serverName_, "Helvetica-Bold", 12);
    name->setColor(ztColor3B{243, 231, 207});
    name->setPosition(CGPointMake(lineX, 12));
    addChild(name);

    ZTLabelTTF* status = ZTLabelTTF::labelWithString("test", "Helvetica", 12);
    status->setColor(ztColor3B{255, 255, 255});
    const auto found = statuses().find(ztJsonString(ztJsonMember(zone, "f_status")));
    if (found != statuses().end()) {
        status->setString(found->second.text);
        status->setColor(found->second.colour);
    }
    status->setPosition(CGPointMake(lineX + 70, 12));
    addChild(status);

    isDown_ = false;
    return true;
}

void SelectServerItem::onEnter() {
    ZTDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, false);
    ZTSprite::onEnter();
}

void SelectServerItem::onExit() {
    ZTDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
    ZTSprite::onExit();
}

bool SelectServerItem::ztTouchBegan(ZTTouch* touch, ZTEvent* /*event*/) {
    isDown_ = false;
    if (!line_ || !parentLayer_) return true;
    const CGPoint local = line_->convertTouchToNodeSpace(touch);
    const CGPoint gl = ZTDirector::sharedDirector()->convertToGL(touch->locationInView());
    const CGPoint origin = parentLayer_->position();
    const CGSize view = parentLayer_->viewSize();
    const bool onRow = local.x > 0 && local.x < kTapWidth && local.y > 0 && local.y < kTapHeight;
    const bool inWindow =
        gl.x > origin.x && gl.x < origin.x + view.width && gl.y > origin.y && gl.y < origin.y + view.height;
    isDown_ = onRow && inWindow;
    return true;
}

void SelectServerItem::ztTouchMoved(ZTTouch* /*touch*/, ZTEvent* /*event*/) { isDown_ = false; }

void SelectServerItem::ztTouchEnded(ZTTouch* /*touch*/, ZTEvent* /*event*/) {
    Ref<SelectServerItem> keep(this);
    if (parentLayer_ && isDown_ && parentLayer_->isVisible()) {
        if (auto* commander = dynamic_cast<SelectServerCommander*>(parentCommander_)) {
            commander->selectedServer(serverIP_, serverName_);
        }
    }
    isDown_ = false;
}
