/*
 * Builds one row of the zone list from its JSON record and turns a tap on it into a call to the
 * commander. initWithDict reads the name, id, host and status and places the separator line first,
 * because both labels take their x from its width. When a touch comes, cellHits decides whether it
 * belongs to this row, and cellTapped passes on the stored host and name. setParentLayer has to be
 * called before the row can be tapped.
 */
#include "game/entry/SelectServerItem.h"

#include <map>

#include "engine/core/director/ZTDirector.h"
#include "engine/core/gl/ZTTouch.h"
#include "engine/render/sprites/ZTSprite.h"
#include "game/entry/ZoneList.h"
#include "game/foundation/json/JsonValue.h"
#include "game/foundation/ui/ScreenKit.h"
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

// A status outside the table gives "test": "1" gives "新区", "7" gives "test".
std::string SelectServerItem::statusText(const std::string& status) {
    const auto found = statuses().find(status);
    return found == statuses().end() ? std::string("test") : std::string(found->second.text);
}

SelectServerItem* SelectServerItem::itemWithDict(const nlohmann::json& zone) {
    return ztCreate<SelectServerItem>(ZT_INIT(initWithDict, zone));
}

SelectServerItem::~SelectServerItem() = default;

bool SelectServerItem::initWithDict(const nlohmann::json& zone) {
    if (!TapCell::init()) return false;
    serverName_ = zoneDisplayName(zone);
    serverID_ = ztJsonString(ztJsonMember(zone, "f_id"));
    serverIP_ = ztJsonString(ztJsonMember(zone, "f_ip"));

    line_ = ui::addSprite(this, "SelectServerItemLine", CGPointZero);
    // The line's width as shown in the row (its art is drawn at half scale on a
    // screen that is not retina).
    const float lineX = line_->boundingBox().size.width / 2 + 2;
    // A line shown 200 points wide gives lineX 102, so the name goes at x 102 and the status at
    // 172.
    line_->setPosition(CGPointMake(lineX, 0));

    ui::addLabel(this, serverName_, {.font = "Helvetica-Bold", .size = 12, .colour = {243, 231, 207}},
                 CGPointMake(lineX, 12));
    const auto found = statuses().find(ztJsonString(ztJsonMember(zone, "f_status")));
    // found may be read only when known is true; an unknown status is drawn as "test" in white.
    const bool known = found != statuses().end();
    ui::addLabel(this, known ? found->second.text : "test",
                 {.font = "Helvetica", .size = 12, .colour = known ? found->second.colour : ztColor3B{255, 255, 255}},
                 CGPointMake(lineX + 70, 12));
    return true;
}

bool SelectServerItem::cellHits(ZTTouch* touch) {
    if (!parentLayer_) return false;
    // In the line's own coordinates, counted in points as the row shows them.
    const CGPoint local = line_->convertTouchToNodeSpace(touch);
    // Node coordinates ignore the line's own scale, so they are multiplied by it to get points: at
    // scale 0.5, local x 400 is 200 points and hits, 410 is 205 and misses.
    const float unitX = line_->scaleX();
    const float unitY = line_->scaleY();
    const CGPoint gl = ZTDirector::sharedDirector()->convertToGL(touch->locationInView());
    // This position is relative to the scroll view's parent but is compared with a screen point,
    // so that parent has to sit unscaled at the screen's origin.
    const CGPoint origin = parentLayer_->position();
    const CGSize view = parentLayer_->viewSize();
    const bool onRow = local.x > 0 && local.x * unitX < kTapWidth && local.y > 0 && local.y * unitY < kTapHeight;
    const bool inWindow =
        gl.x > origin.x && gl.x < origin.x + view.width && gl.y > origin.y && gl.y < origin.y + view.height;
    return onRow && inWindow;
}

void SelectServerItem::cellTapped() {
    // A commander that is null or does not implement SelectServerCommander makes the tap do
    // nothing.
    if (auto* commander = dynamic_cast<SelectServerCommander*>(parentCommander_)) {
        commander->selectedServer(serverIP_, serverName_);
    }
}
