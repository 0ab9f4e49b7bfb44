// expect: deleted function
// A raw pointer taken from a temporary Ref would dangle at the end of the statement.
#include "engine/core/base/Ref.h"

class Thing : public ZTObject {
    ZT_CLASS(Thing)
};

Thing* dangling() {
    Thing* t = ztMake<Thing>();
    return t;
}
