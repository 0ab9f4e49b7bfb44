/*
 * Finds an object by scanning the group in order and a property by key, counting any value that is
 * not a text as absent.
 */
#include "engine/extras/tilemap/ZTTMXObjectGroup.h"

const nlohmann::json* ZTTMXObjectGroup::objectNamed(const std::string& name) const {
    for (const nlohmann::json& object : objects_) {
        const auto it = object.find("name");
        // get_ref throws on another type, so is_string comes first.
        if (it != object.end() && it->is_string() && it->get_ref<const std::string&>() == name) return &object;
    }
    return nullptr;
}

std::optional<std::string> ZTTMXObjectGroup::propertyNamed(const std::string& name) const {
    const auto it = properties_.find(name);
    if (it == properties_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}
