// expect: unrelated to the target
// An observer whose selector belongs to an unrelated class is refused at compile time.
#include "engine/core/base/ZTNotificationCenter.h"

class Listener : public ZTObject {
    ZT_CLASS(Listener)

public:
    void onNote(ZTNotification*) {}
};

class Stranger : public ZTObject {
    ZT_CLASS(Stranger)
};

void observe(Stranger* s) { ZTNotificationCenter::defaultCenter().addObserver(s, ZT_SELECTOR(Listener, onNote), "X"); }
