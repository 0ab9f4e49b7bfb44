#include "engine/core/base/ZTNotificationCenter.h"

#include <algorithm>

ZTString* ZTString::stringWithString(std::string text) {
    auto* s = new ZTString();
    s->text_ = std::move(text);
    return ztAutorelease(s);
}

bool ZTString::isEqual(const ZTObject* other) const {
    auto* s = dynamic_cast<const ZTString*>(other);
    return s && s->text_ == text_;
}

ZTNotification* ZTNotification::notificationWithName(std::string name, ZTObject* object) {
    auto* n = new ZTNotification();
    n->name_ = std::move(name);
    n->object_ = object;
    return ztAutorelease(n);
}

std::string ZTNotification::objectText() const {
    auto* s = dynamic_cast<ZTString*>(object_.get());
    return s ? s->string() : std::string();
}

ZTNotificationCenter& ZTNotificationCenter::defaultCenter() {
    static ZTNotificationCenter center;
    return center;
}

void ZTNotificationCenter::addObserver(ZTObject* observer, Handler selector, const std::string& name,
                                       ZTObject* object) {
    if (!observer || !selector) return;
    entries_.push_back(Entry{observer, selector, name, object, nextSerial_++, false});
}

void ZTNotificationCenter::removeObserver(ZTObject* observer) {
    for (Entry& e : entries_)
        if (e.observer == observer) e.removed = true;
    compactIfIdle();
}

void ZTNotificationCenter::removeObserver(ZTObject* observer, const std::string& name, ZTObject* object) {
    for (Entry& e : entries_)
        if (e.observer == observer && e.name == name && (!object || e.object == object)) e.removed = true;
    compactIfIdle();
}

void ZTNotificationCenter::postNotificationName(const std::string& name, ZTObject* object) {
    postNotification(ZTNotification::notificationWithName(name, object));
}

void ZTNotificationCenter::postNotification(ZTNotification* notification) {
    if (!notification) return;
    // Keep the notification alive through delivery even if an observer drains a pool.
    Ref<ZTNotification> keep(notification);
    const std::uint64_t lastSerial = nextSerial_;
    ++postingDepth_;
    // Index-based: observers may add entries (growing the vector) while we walk it.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].serial >= lastSerial) break;
        if (entries_[i].removed || entries_[i].name != notification->name()) continue;
        if (entries_[i].object && entries_[i].object != notification->object()) continue;
        Entry e = entries_[i];
        e.selector(e.observer, notification);
    }
    --postingDepth_;
    compactIfIdle();
}

std::size_t ZTNotificationCenter::observerCount() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

void ZTNotificationCenter::compactIfIdle() {
    if (postingDepth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}
