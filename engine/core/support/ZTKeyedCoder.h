#pragma once
// A keyed archive of object lists: what an object that supports keyed coding
// writes itself into (encodeWithCoder) and is made again from
// (initWithCoder). The archive lives in memory and holds each list it is given;
// it is how an array is handed over whole under a name.

#include <map>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"

class ZTKeyedCoder : public ZTObject {
    ZT_CLASS(ZTKeyedCoder)

public:
    virtual bool init() { return true; }

    // Stores the list under the key, replacing what was there.
    void encodeObjects(const std::vector<Ref<ZTObject>>& objects, const std::string& key) { lists_[key] = objects; }
    // The list under the key; empty when there is none.
    std::vector<Ref<ZTObject>> decodeObjectsForKey(const std::string& key) const {
        const auto it = lists_.find(key);
        return it == lists_.end() ? std::vector<Ref<ZTObject>>{} : it->second;
    }
    bool containsValueForKey(const std::string& key) const { return lists_.count(key) != 0; }

protected:
    ~ZTKeyedCoder() override = default;

private:
    std::map<std::string, std::vector<Ref<ZTObject>>> lists_;
};
