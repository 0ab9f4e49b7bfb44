// expect: protected
// Objects come from the creation helpers only: a bare new has no owner.
#include "engine/core/base/Ref.h"

class Thing : public ZTObject {
    ZT_CLASS(Thing)
};

void leak() { Ref<Thing> t = new Thing(); }
