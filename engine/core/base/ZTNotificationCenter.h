#pragma once
// The in-process notification centre: observers register a selector for a
// notification name (and optionally one sender object); posting calls every
// matching observer at once, on the posting thread, in registration order.
// Observers are not retained: an observer removes itself before it is
// destroyed. Observers removed while a notification is being delivered are
// not called after their removal; observers added during delivery get the
// next post.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTSelector.h"

// A text as an object, for notifications and collections whose object is a string.
class ZTString : public ZTObject {
public:
    static ZTString* stringWithString(std::string text);
    const std::string& string() const { return text_; }
    std::string description() const override { return text_; }
    bool isEqual(const ZTObject* other) const override;

private:
    std::string text_;
};

class ZTNotification : public ZTObject {
public:
    static ZTNotification* notificationWithName(std::string name, ZTObject* object);
    const std::string& name() const { return name_; }
    ZTObject* object() const { return object_.get(); }
    // The object's text when it is a ZTString, else empty.
    std::string objectText() const;

private:
    std::string name_;
    Ref<ZTObject> object_;
};

class ZTNotificationCenter {
public:
    using Handler = ZTSelector<void(ZTNotification*)>;

    static ZTNotificationCenter& defaultCenter();

    // object null: notifications of that name from any sender.
    void addObserver(ZTObject* observer, Handler selector, const std::string& name, ZTObject* object = nullptr);
    void removeObserver(ZTObject* observer);
    void removeObserver(ZTObject* observer, const std::string& name, ZTObject* object = nullptr);
    void postNotificationName(const std::string& name, ZTObject* object = nullptr);
    void postNotification(ZTNotification* notification);

    std::size_t observerCount() const;

private:
    struct Entry {
        ZTObject* observer;
        Handler selector;
        std::string name;
        ZTObject* object;
        std::uint64_t serial;
        bool removed;
    };
    void compactIfIdle();

    std::vector<Entry> entries_;
    std::uint64_t nextSerial_ = 1;
    int postingDepth_ = 0;
};
