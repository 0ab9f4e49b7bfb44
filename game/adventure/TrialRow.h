#pragma once
// TrialRow: the base of the rows of the trial lists (a stage group, a stage).
// A row draws its background centred on its own origin, so the list places
// it by its centre; its content size is the background's. A touch presses
// the row only when it lands strictly inside the background and strictly
// inside the window of the scroll view that holds the row (a row scrolled
// half out of the list is pressed only on its shown half). A press shows the
// pressed background until the finger lifts; a tap (TapCell: the finger did
// not move at all) tells the commander trialItemClick. Rows are cells at
// priority 0 that never swallow, so the list still drags under them.
//
// The scroll view (parent layer) and the commander are not retained: the row
// lives inside the scroll view, which its screen keeps, and the commander is
// held weakly (a screen that went is not called).
//
// The list helpers below place the rows of both trial lists the same way.
//
// Main thread only.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTWeak.h"
#include "game/foundation/net/GameCall.h"
#include "game/foundation/ui/TapCell.h"

class TrialRow;
class VKScrollView;
class ZTLayer;
class ZTSprite;

// The screen that hears of a tapped row.
class TrialRowCommander {
public:
    virtual void trialItemClick(TrialRow* row) = 0;

protected:
    ~TrialRowCommander() = default;
};

class TrialRow : public TapCell {
    ZT_CLASS(TrialRow)

public:
    // The record, and the background frames of the row at rest and pressed.
    bool initWithDict(const nlohmann::json& dict, const std::string& normalFrame, const std::string& pressedFrame);

    const nlohmann::json& itemDict() const { return itemDict_; }
    void setParentLayer(VKScrollView* layer) { parentLayer_ = layer; }
    VKScrollView* parentLayer() const { return parentLayer_; }
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    ZTSprite* background() const { return background_; }
    ZTSprite* status() const { return status_; }
    bool isDown() const { return isPressed(); }

    // The cleared badge: "TrialItemPass" when the record's "f_finished" is not 0, else "TrialItemNew".
    static const char* statusFrame(const nlohmann::json& record);

protected:
    ~TrialRow() override = default;
    bool cellHits(ZTTouch* touch) override;
    void cellPressed() override;
    void cellReleased() override;
    void cellTapped() override;

    ZTSprite* background_ = nullptr;  // a child
    ZTSprite* status_ = nullptr;      // a child

private:
    nlohmann::json itemDict_;
    std::string normalFrame_;
    std::string pressedFrame_;
    VKScrollView* parentLayer_ = nullptr;
    ZTWeak<ZTObject> parentCommander_;
};

namespace trial {

// The base height of both lists' area.
inline constexpr float kScrollH = 320;

// Where the rows of a list stand: the content height (the rows' pitch times
// their count, at least the area's height plus one, 321) and the centre y of
// each row, the first `topGap` under the top and each next one pitch lower.
struct ListPlan {
    float contentHeight = 0;
    std::vector<float> rowY;
};
ListPlan planList(std::size_t rows, float pitch, float topGap);

// Builds the shared list scroller on the screen: the area's height plus twice
// the 4-inch offset, its lower edge `top` points above the middle of the
// window less the area and the offset, vertical scrolling only, the content
// a little higher than the area.
void buildListArea(ZTLayer* screen, float top);


// Adds the row to the scroller's view at the plan's row k: it starts 300
// points to the right and slides in after 0.03 s per row above it (0.1 s).
void addRow(TrialRow* row, ZTObject* commander, const ListPlan& plan, std::size_t k);

// The layer a trial screen's requests put their wait overlay and alerts on:
// KWUC rootLayer, which outlives the screens it switches (the screen itself
// when there is none).
ZTLayer* requestLayer(ZTLayer* screen);

// Asks for the screen of that name: "LOADLAYER" with the name as a ZTString.
void postLoadLayer(const char* name);

// A server call of a trial screen: the overlay and alerts on requestLayer,
// the reply to the member only while the screen lives (a screen replaced
// while its reply was in flight is not called, and the overlay still closes).
//
// onFailure, when given, runs once the call ends without a payload: a
// transport failure (after its alert), or a reply the envelope dealt with (a
// refusal, an error page, an ended login: its alert is up) unless the options
// leave the reply unopened. It runs whether or not the screen still lives
// (with no root layer the call is bound to the screen and ends with it,
// unheard), for a step that waits on the call beyond the screen (the
// tutorial's), so it must not capture the screen. The member still gets such a reply as null
// only where the options ask for it. A call that could not be sent answers
// false and calls nothing.
template <class Screen>
bool call(Screen* screen, std::string_view path, const nlohmann::json& params,
          void (Screen::*onReply)(const nlohmann::json&), const GameCallOptions& options,
          GameCall::OnFailure onFailure = {}) {
    ZTWeak<Screen> weak(screen);
    const bool nullToScreen = options.replyWhenDealtWith;
    const bool failsOnNull = onFailure && options.opened;
    GameCallOptions sent = options;
    if (failsOnNull) sent.replyWhenDealtWith = true;
    return GameCall::send(
        requestLayer(screen), path, params,
        [weak, onReply, onFailure, nullToScreen, failsOnNull](const nlohmann::json& payload) {
            if (payload.is_null() && failsOnNull) {
                onFailure();
                if (!nullToScreen) return;
            }
            if (Ref<Screen> alive = weak.lock()) (alive.get()->*onReply)(payload);
        },
        sent, onFailure);
}

// Takes the rows off the list, with their children, and empties the list.
void cleanItemList(std::vector<Ref<TrialRow>>& rows);

}  // namespace trial
