#pragma once
// SelectServerItem: one row of the login scene's zone list, "<id>区 <name>"
// with the zone's status beside it and a separator line under both. A tap on
// the row (a TapCell tap, starting on the row's 203 x 30 area while the list's
// window shows that point) tells the login scene the zone's host label and
// display name. Rows are cells at priority 0: they never swallow, so the
// scroll view under them still drags.
//
// The commander (the login scene) and the scroll view are not retained: the
// row lives inside the scroll view, which the login scene owns.

#include <nlohmann/json.hpp>

#include <string>

#include "game/foundation/ui/TapCell.h"

class ZTSprite;

class VKScrollView;

// What a row tells the scene that listed it.
class SelectServerCommander {
public:
    virtual ~SelectServerCommander() = default;
    // The zone's "f_ip" and its display name.
    virtual void selectedServer(const std::string& serverIP, const std::string& serverName) = 0;
};

class SelectServerItem : public TapCell {
    ZT_CLASS(SelectServerItem)

public:
    // The row's tap area: points right of and above the separator line's
    // lower-left corner, in the line's own coordinates at the scale it is shown.
    static constexpr float kTapWidth = 203;
    static constexpr float kTapHeight = 30;

    // Texts of the four zone states, with their colours.
    static std::string statusText(const std::string& status);

    static SelectServerItem* itemWithDict(const nlohmann::json& zone);
    virtual bool initWithDict(const nlohmann::json& zone);

    const std::string& serverName() const { return serverName_; }
    const std::string& serverID() const { return serverID_; }
    const std::string& serverIP() const { return serverIP_; }
    ZTSprite* line() const { return line_; }
    bool isDown() const { return isPressed(); }
    void setParentCommander(ZTObject* commander) { parentCommander_ = commander; }
    void setParentLayer(VKScrollView* layer) { parentLayer_ = layer; }

protected:
    ~SelectServerItem() override;
    bool cellHits(ZTTouch* touch) override;
    void cellTapped() override;

private:
    std::string serverName_;
    std::string serverID_;
    std::string serverIP_;
    ZTSprite* line_ = nullptr;                  // a child
    ZTObject* parentCommander_ = nullptr;       // the login scene, which outlives its rows
    VKScrollView* parentLayer_ = nullptr;       // the scroll view holding the row
};
