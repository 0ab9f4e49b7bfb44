#pragma once
// The in-process notification centre: observers register a selector for a
// notification name (and optionally one sender object); posting calls every
// matching observer at once, on the posting thread, in registration order.
// Observers and senders are held weakly: an observer that is gone is never
// called and its entries are dropped, so nothing has to be removed by hand for
// safety (removing still stops deliveries to a live observer). An entry whose
// sender is gone matches nothing. Observers removed while a notification is
// being delivered are not called after their removal; observers added during
// delivery get the next post. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTSelector.h"
#include "engine/core/base/ZTWeak.h"

// A text as an object, for notifications and collections whose object is a string.
class ZTString : public ZTObject {
    ZT_CLASS(ZTString)

public:
    static ZTString* stringWithString(std::string text);
    const std::string& string() const { return text_; }
    std::string description() const override { return text_; }
    bool isEqual(const ZTObject* other) const override;

private:
    std::string text_;
};

class ZTNotification : public ZTObject {
    ZT_CLASS(ZTNotification)

public:
    static ZTNotification* notificationWithName(std::string name, ZTObject* object);
    // With the sender's data (a dictionary, copied).
    static ZTNotification* notificationWithName(std::string name, ZTObject* object, const nlohmann::json& userInfo);
    const std::string& name() const { return name_; }
    ZTObject* object() const { return object_.get(); }
    // The object's text when it is a ZTString, else empty.
    std::string objectText() const;
    // The sender's data, or null when it sent none.
    const nlohmann::json* userInfo() const { return userInfo_.get(); }

private:
    std::string name_;
    Ref<ZTObject> object_;
    std::shared_ptr<const nlohmann::json> userInfo_;
};

class ZTNotificationCenter {
public:
    using Handler = ZTSelector<void(ZTNotification*)>;

    static ZTNotificationCenter& defaultCenter();

    // object null: notifications of that name from any sender. Raises
    // ZTInvalidArgumentException when the selector is not of the observer's class.
    void addObserver(ZTObject* observer, Handler selector, const std::string& name, ZTObject* object = nullptr);
    // The same, refusing at compile time a selector of a class unrelated to the observer's.
    template <class T, class C>
    void addObserver(T* observer, const ZTClassSelector<C, void(ZTNotification*)>& selector, const std::string& name,
                     ZTObject* object = nullptr) {
        ztCheckSelectorTarget(observer, selector, "addObserver");
        addObserver(static_cast<ZTObject*>(observer), static_cast<const Handler&>(selector), name, object);
    }
    void removeObserver(ZTObject* observer);
    void removeObserver(ZTObject* observer, const std::string& name, ZTObject* object = nullptr);
    void postNotificationName(const std::string& name, ZTObject* object = nullptr);
    void postNotificationName(const std::string& name, ZTObject* object, const nlohmann::json& userInfo);
    void postNotification(ZTNotification* notification);

    std::size_t observerCount() const;

private:
    struct Entry {
        ZTWeak<ZTObject> observer;
        Handler selector;
        std::string name;
        ZTWeak<ZTObject> object;
        bool hasObject;
        std::uint64_t serial;
        bool removed;
    };
    // Removed, or its observer or sender is gone.
    static bool isDead(const Entry& e);
    void compactIfIdle();

    std::vector<Entry> entries_;
    std::uint64_t nextSerial_ = 1;
    int postingDepth_ = 0;
};
