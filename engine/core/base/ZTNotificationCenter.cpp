/*
 * Delivers named notifications by walking one list of entries in the order they were registered.
 * Registration appends an entry with weak handles and a rising serial; posting wraps name, sender
 * and data in an autoreleased object and calls the matching selectors directly. Removal marks
 * entries, since a post may be walking the list, and the marked or dead ones are erased once no
 * post is running. Posts may nest, which postingDepth_ counts.
 */
#include "engine/core/base/ZTNotificationCenter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

ZTString* ZTString::stringWithString(std::string text) {
    return ztCreate<ZTString>([&](ZTString& s) {
        s.text_ = std::move(text);
        return true;
    });
}

bool ZTString::isEqual(const ZTObject* other) const {
    auto* s = dynamic_cast<const ZTString*>(other);
    return s && s->text_ == text_;
}

ZTNotification* ZTNotification::notificationWithName(std::string name, ZTObject* object) {
    return ztCreate<ZTNotification>([&](ZTNotification& n) {
        n.name_ = std::move(name);
        n.object_ = object;
        return true;
    });
}

ZTNotification* ZTNotification::notificationWithName(std::string name, ZTObject* object,
                                                     const nlohmann::json& userInfo) {
    ZTNotification* notification = notificationWithName(std::move(name), object);
    notification->userInfo_ = std::make_shared<const nlohmann::json>(userInfo);
    return notification;
}

std::string ZTNotification::objectText() const {
    // The cast answers null for a null object as well as for one of another class.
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
    selector.checkTarget(observer, "addObserver");
    // hasObject is kept apart from the weak sender because an expired handle alone cannot tell a
    // sender that died from none given.
    entries_.push_back(Entry{ZTWeak<ZTObject>(observer), selector, name, ZTWeak<ZTObject>(object), object != nullptr,
                             nextSerial_++, false});
}

void ZTNotificationCenter::removeObserver(ZTObject* observer) {
    for (Entry& e : entries_)
        if (e.observer.refersTo(observer)) e.removed = true;
    compactIfIdle();
}

void ZTNotificationCenter::removeObserver(ZTObject* observer, const std::string& name, ZTObject* object) {
    // A null object here drops the observer's entries for that name whatever their sender.
    for (Entry& e : entries_)
        if (e.observer.refersTo(observer) && e.name == name && (!object || e.object.refersTo(object)))
            e.removed = true;
    compactIfIdle();
}

void ZTNotificationCenter::postNotificationName(const std::string& name, ZTObject* object) {
    postNotification(ZTNotification::notificationWithName(name, object));
}

void ZTNotificationCenter::postNotificationName(const std::string& name, ZTObject* object,
                                                const nlohmann::json& userInfo) {
    postNotification(ZTNotification::notificationWithName(name, object, userInfo));
}

bool ZTNotificationCenter::isDead(const Entry& e) {
    return e.removed || e.observer.expired() || (e.hasObject && e.object.expired());
}

void ZTNotificationCenter::postNotification(ZTNotification* notification) {
    if (!notification) return;
    // Keep the notification alive through delivery even if an observer drains a pool.
    Ref<ZTNotification> keep(notification);
    // Serials rise along the list, so the walk can stop at the first entry made during it: with
    // nextSerial_ at 5, an observer added by a handler gets 5 and waits.
    const std::uint64_t lastSerial = nextSerial_;
    ++postingDepth_;
    // Index-based: observers may add entries (growing the vector) while we walk it.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& entry = entries_[i];
        if (entry.serial >= lastSerial) break;
        if (isDead(entry) || entry.name != notification->name()) continue;
        if (entry.hasObject && !entry.object.refersTo(notification->object())) continue;
        // The observer lives through its call even if the call releases it.
        Ref<ZTObject> observer = entry.observer.lock();
        // Copied out because a handler that adds an observer may reallocate entries_, and entry
        // would then dangle.
        Handler selector = entry.selector;
        selector(observer, notification);
    }
    --postingDepth_;
    compactIfIdle();
}

std::size_t ZTNotificationCenter::observerCount() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !isDead(e); }));
}

void ZTNotificationCenter::compactIfIdle() {
    // A nested post brings the depth from 2 to 1 and erases nothing; erasing then would shift
    // entries under the outer walk's index and skip some.
    if (postingDepth_ > 0) return;
    std::erase_if(entries_, [](const Entry& e) { return isDead(e); });
}
