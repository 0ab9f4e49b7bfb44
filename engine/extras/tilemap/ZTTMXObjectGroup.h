#pragma once
// ZTTMXObjectGroup: an object group of a tile map: its name, its offset in
// pixels, its objects (one dictionary each: "name", "type", "width",
// "height" and "gid" as texts when present, "x" and "y" as numbers with y
// counted upwards from the map's bottom edge, the object's properties, and
// "polygonPoints" or "polylinePoints") and its properties.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/base/ZTObject.h"
#include "engine/core/math/ZTGeometry.h"

class ZTTMXObjectGroup : public ZTObject {
    ZT_CLASS(ZTTMXObjectGroup)

public:
    bool init() { return true; }

    // The first object whose "name" is `name`, or null.
    const nlohmann::json* objectNamed(const std::string& name) const;
    // The group's property, or nothing.
    std::optional<std::string> propertyNamed(const std::string& name) const;

    const std::string& groupName() const { return groupName_; }
    void setGroupName(const std::string& v) { groupName_ = v; }
    CGPoint positionOffset() const { return positionOffset_; }
    void setPositionOffset(CGPoint v) { positionOffset_ = v; }
    nlohmann::json& objects() { return objects_; }
    const nlohmann::json& objects() const { return objects_; }
    nlohmann::json& properties() { return properties_; }
    const nlohmann::json& properties() const { return properties_; }

protected:
    ~ZTTMXObjectGroup() override = default;

private:
    std::string groupName_;
    CGPoint positionOffset_{0, 0};
    nlohmann::json objects_ = nlohmann::json::array();
    nlohmann::json properties_ = nlohmann::json::object();
};
