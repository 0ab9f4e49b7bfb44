// expect: lacks ZT_CLASS
// A subclass that forgets ZT_CLASS cannot be made: it would be made as its base.
#include "engine/core/base/Ref.h"

class Base : public ZTObject {
    ZT_CLASS(Base)

public:
    bool init() { return true; }
};

class Forgot : public Base {};

void make() { Ref<Forgot> f = ztMake<Forgot>(); }
