/*
 * Checks ZTArray, the object and value records beneath it and their sorts, largely by running
 * tables of small cases through one loop. Items are named objects that log their destruction, so a
 * test can compare contents by name and see when and in what order items are released. Probes
 * holds one reference to each probe, which lets expectBalancedCounts work out the exact reference
 * count each edit should leave. Cards carry a sort key and an arrival letter, so the order of
 * equal items stays visible after sorting. Logs are declared before the objects that write to
 * them, because those objects still write while they are destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/support/ZTArray.h"
#include "engine/core/support/ZTCArray.h"
#include "tests/support/Probe.h"

namespace {

using Names = std::vector<std::string>;

// The probes of one test by name; the test holds one reference to each.
class Probes {
public:
    // Keeps a reference to the log, which must therefore outlive this object and the probes it
    // creates.
    explicit Probes(ProbeLog& log) : log_(log) {}
    // Creates the probe on first use and answers the same one afterwards, so a name stands for one
    // object within a test. The pointer is borrowed; the map's reference keeps it valid as long as
    // this object lives.
    Probe* operator[](const std::string& name) {
        auto it = probes_.find(name);
        if (it == probes_.end()) it = probes_.emplace(name, Probe::make(log_, name)).first;
        return it->second;
    }
    // Includes probes that were never put in an array, such as one used for a lookup that must
    // fail. The balance check wants those to have a count of 1.
    const std::map<std::string, Ref<Probe>>& all() const { return probes_; }

private:
    ProbeLog& log_;
    std::map<std::string, Ref<Probe>> probes_;
};

// Every item must be a Probe, since the typed view is used to read the name.
Names names(const ZTArray* arr) {
    Names out;
    for (Probe* p : arr->as<Probe>()) out.push_back(p->name());
    return out;
}

// An array owned by the test, holding the named probes.
Ref<ZTArray> arrayOf(Probes& probes, const Names& items) {
    // Starts at the default capacity of 2 and grows by doubling, so five names end in a capacity
    // of 8. A name given twice adds the same probe twice.
    auto arr = ztMake<ZTArray>(ZT_INIT(init));
    for (const auto& n : items) arr->addObject(probes[n]);
    return arr;
}

// Every probe is held once by the test and once per occurrence in arr.
void expectBalancedCounts(const Probes& probes, const ZTArray* arr) {
    for (const auto& [name, probe] : probes.all()) {
        // Compares pointers, so occurrences are counted by identity and not by isEqual.
        const auto held = std::count(arr->begin(), arr->end(), probe.get());
        // With the items a, b, a, the probe a must have 1 + 2 = 3 references and b 2. A lost
        // release shows as a higher count and a lost retain as a lower one.
        EXPECT_EQ(probe->retainCount(), 1u + held) << name;
    }
}

// An item with a sort key that logs its destruction and the messages it gets.
class Card : public ZTObject {
    ZT_CLASS(Card)

public:
    // The log is kept by address and must outlive the card. Keys may repeat, and cards with the
    // same key count as equal.
    static Ref<Card> make(ProbeLog& log, std::string name, int key = 0) {
        return ztMake<Card>([&](Card& c) {
            c.log = &log;
            c.name = std::move(name);
            c.key = key;
            return true;
        });
    }
    // Logs before the hook runs, so whatever the hook causes, such as another card's end, comes
    // after the poke in the log.
    void poke() {
        log->push_back(name + ":poke");
        if (onPoke) onPoke();
    }
    // The cast is unchecked: the argument has to be a Card.
    void pokeWith(ZTObject* other) { log->push_back(name + ":pokeWith:" + static_cast<Card*>(other)->name); }
    // Uses comparisons instead of subtracting the keys, which could overflow for distant values.
    // The result is -1, 0 or 1.
    int compareKey(ZTObject* other) {
        const int k = static_cast<Card*>(other)->key;
        return key < k ? -1 : key > k ? 1 : 0;
    }
    // Equality looks at the key and ignores the name. The dynamic_cast gives null for a null
    // argument or another type, and both then count as unequal.
    bool isEqual(const ZTObject* other) const override {
        auto* c = dynamic_cast<const Card*>(other);
        return c && c->key == key;
    }
    std::string description() const override { return name; }

    ProbeLog* log = nullptr;
    std::string name;
    int key = 0;
    std::function<void()> onPoke;

protected:
    ~Card() override { log->push_back("~" + name); }
};

// Comparator in the style of qsort: it receives the addresses of two array slots and not the
// items, hence the extra level of indirection before the key is read.
int compareCardRefs(const void* a, const void* b) {
    const int ka = (*static_cast<Card* const*>(a))->key;
    const int kb = (*static_cast<Card* const*>(b))->key;
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

Names cardNames(const ZTArray* arr) {
    Names out;
    for (Card* c : arr->as<Card>()) out.push_back(c->name);
    return out;
}

// An array owning new cards named by their keys and an arrival letter ("2a").
Ref<ZTArray> cardsWithKeys(ProbeLog& log, const std::vector<int>& keys) {
    auto arr = ztMake<ZTArray>(ZT_INIT(init));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The letter wraps after 26 cards, so in longer arrays two cards may get the same name; a
        // check of such an array cannot rely on unique names. The local reference ends with each
        // round and leaves the array as the only owner.
        Ref<Card> c = Card::make(log, fmt::format("{}{}", keys[i], static_cast<char>('a' + i % 26)), keys[i]);
        arr->addObject(c);
    }
    return arr;
}

// --- Capacity ------------------------------------------------------------------

TEST(ArrayCapacity, GrowsByDoublingFromTheRequestedCapacity) {
    // Reads the capacity after each add, so both the starting size and the moment of growth are
    // visible. Starting from 3, the fourth add gives 6 and the seventh 12.
    struct Case {
        const char* name;
        std::function<ZTArray*()> make;
        std::vector<std::uint32_t> capacityAfterEachAdd;
    };
    // A requested capacity of 0 already reads 1 after the first add, so doubling has something to
    // start from.
    const std::vector<Case> cases = {
        {"capacity 0", [] { return ZTArray::arrayWithCapacity(0); }, {1, 2, 4, 4, 8}},
        {"init", [] { return ZTArray::array(); }, {2, 2, 4, 4, 8}},
        {"capacity 3", [] { return ZTArray::arrayWithCapacity(3); }, {3, 3, 3, 6, 6, 6, 12}},
    };
    ProbeLog log;
    Probes probes(log);
    // Takes care of the arrays the factories answer. It is declared after the probes, so the
    // arrays go while the probes still exist.
    ZTAutoreleaseScope scope;
    for (const auto& c : cases) {
        ZTArray* arr = c.make();
        std::vector<std::uint32_t> seen;
        for (std::size_t i = 0; i < c.capacityAfterEachAdd.size(); ++i) {
            // The same probe is added each time, as only the number of items matters for growth.
            arr->addObject(probes["x"]);
            seen.push_back(arr->capacity());
        }
        EXPECT_EQ(seen, c.capacityAfterEachAdd) << c.name;
    }
}

TEST(ArrayCapacity, RemovalsKeepItAndReduceMemoryFootprintShrinks) {
    ProbeLog log;
    Probes probes(log);
    // Five adds take the capacity from 2 to 4 to 8.
    auto arr = arrayOf(probes, {"a", "b", "c", "d", "e"});
    ASSERT_EQ(arr->capacity(), 8u);
    arr->removeObjectAtIndex(0);
    // Fast removal moves the last item into the gap instead of shifting the rest: b, c, d, e
    // becomes e, c, d. The names checked below depend on this.
    arr->fastRemoveObjectAtIndex(0);
    EXPECT_EQ(arr->capacity(), 8u);
    arr->reduceMemoryFootprint();
    EXPECT_EQ(arr->capacity(), 3u);
    EXPECT_EQ(names(arr), (Names{"e", "c", "d"}));

    arr->removeAllObjects();
    EXPECT_EQ(arr->count(), 0u);
    EXPECT_EQ(arr->capacity(), 3u);
    arr->reduceMemoryFootprint();
    // The capacity never shrinks to 0: an empty array keeps room for one item, and a second call
    // changes nothing.
    EXPECT_EQ(arr->capacity(), 1u);
    arr->reduceMemoryFootprint();
    EXPECT_EQ(arr->capacity(), 1u);
}

// Works on the bare record, without a ZTArray around it, and has to free it itself.
TEST(ArrayCapacity, EnsureExtraCapacityDoublesUntilItFits) {
    ztObjectArray* arr = objectArrayCreate(3);
    objectArrayEnsureExtraCapacity(arr, 3);
    EXPECT_EQ(arr->capacity, 3u);
    // With no items stored, room for 10 is needed: 3 doubles to 6 and then to 12, the first size
    // that fits.
    objectArrayEnsureExtraCapacity(arr, 10);
    EXPECT_EQ(arr->capacity, 12u);
    // Doubles at once, whether or not the room is needed.
    objectArrayDoubleCapacity(arr);
    EXPECT_EQ(arr->capacity, 24u);
    objectArrayFree(arr);
}

// --- Release order -------------------------------------------------------------

TEST(ArrayRelease, RemoveAllFreeAndDestroyReleaseLastFirst) {
    struct Case {
        const char* name;
        // Takes the pointer by reference so that the case that destroys the array can also set it
        // to null, which the loop checks afterwards.
        std::function<void(ZTArray*&)> end;  // ends the items' life in the array
    };
    const std::vector<Case> cases = {
        {"removeAllObjects", [](ZTArray*& arr) { arr->removeAllObjects(); }},
        {"array destroyed", [](ZTArray*& arr) { std::exchange(arr, nullptr)->release(); }},
    };
    for (const auto& c : cases) {
        ProbeLog log;
        // detach hands over the reference as a raw pointer, so the test decides when the array
        // ends.
        ZTArray* arr = ztMake<ZTArray>().detach();
        for (const char* n : {"a", "b", "c"}) {
            Ref<Probe> p = Probe::make(log, n);
            arr->addObject(p);
            // Leaves the array as the only owner, so the probe ends exactly when the array
            // releases it.
            p.reset();
        }
        c.end(arr);
        EXPECT_EQ(log, (ProbeLog{"~c", "~b", "~a"})) << c.name;
        // After removeAllObjects the array itself still exists and needs its release; in the other
        // case the pointer is already null.
        if (arr) arr->release();
    }

    ProbeLog log;
    // The same order is expected from the bare record. The capacity of 0 also makes the appends
    // below grow it.
    ztObjectArray* rec = objectArrayCreate(0);
    for (const char* n : {"a", "b", "c"}) {
        Ref<Probe> p = Probe::make(log, n);
        objectArrayAppendGrowing(rec, p);
        p.reset();
    }
    objectArrayFree(rec);
    // Freeing null is allowed and does nothing.
    objectArrayFree(nullptr);
    EXPECT_EQ(log, (ProbeLog{"~c", "~b", "~a"}));
}

// An item whose destructor looks for itself in the array that released it.
class Watcher : public ZTObject {
    ZT_CLASS(Watcher)

public:
    // Both pointers are borrowed and used in the destructor, so the record and the list must still
    // exist when the watcher ends.
    static Ref<Watcher> make(ztObjectArray* arr, std::vector<std::uint32_t>* seen) {
        return ztMake<Watcher>([&](Watcher& w) {
            w.arr_ = arr;
            w.seen_ = seen;
            return true;
        });
    }

protected:
    ~Watcher() override {
        // Two values are written for each end: the count left in the record, then the index at
        // which the dying item is found. Tests compare them as pairs.
        seen_->push_back(arr_->count);
        seen_->push_back(objectArrayIndexOf(arr_, this));
    }

private:
    ztObjectArray* arr_;
    std::vector<std::uint32_t>* seen_;
};

// An item must be taken out before it is released, because its destructor may look at the record.
// In the other order the destructor would find a slot pointing to an object that is being
// destroyed.
TEST(ArrayRelease, ARemovedItemHasLeftTheRecordWhenItIsDestroyed) {
    struct Case {
        const char* name;
        std::function<void(ztObjectArray*, ZTObject* first)> remove;
    };
    const std::vector<Case> cases = {
        {"objectArrayRemoveAt", [](ztObjectArray* a, ZTObject*) { objectArrayRemoveAt(a, 0); }},
        {"objectArrayFastRemoveAt", [](ztObjectArray* a, ZTObject*) { objectArrayFastRemoveAt(a, 0); }},
        {"objectArrayRemoveObject", [](ztObjectArray* a, ZTObject* w) { objectArrayRemoveObject(a, w); }},
        {"objectArrayFastRemoveObject", [](ztObjectArray* a, ZTObject* w) { objectArrayFastRemoveObject(a, w); }},
    };
    for (const auto& c : cases) {
        std::vector<std::uint32_t> seen;
        // Room for exactly two items, since objectArrayAppend does not grow the record.
        ztObjectArray* arr = objectArrayCreate(2);
        Ref<Watcher> w = Watcher::make(arr, &seen);
        Ref<Watcher> other = Watcher::make(arr, &seen);
        objectArrayAppend(arr, w);
        objectArrayAppend(arr, other);
        // Taken as a raw pointer before the references are dropped; the record keeps the object
        // alive until c.remove.
        ZTObject* first = w;
        w.reset();
        other.reset();
        c.remove(arr, first);
        // One item is left and the removed one is not found, whichever of the four functions did
        // the work.
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{1, ZTNotFound})) << c.name;
        seen.clear();
        objectArrayFree(arr);
        // Freeing releases the other watcher while the record can still be read: it sees a count
        // of 0 and does not find itself.
        EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, ZTNotFound})) << c.name;
    }
}

// Removing everything follows the same rule item by item. Starting at the end, the counts seen are
// 2, 1 and 0, and no watcher finds itself.
TEST(ArrayRelease, RemoveAllReleasesEachItemAfterCountingItOut) {
    std::vector<std::uint32_t> seen;
    ztObjectArray* arr = objectArrayCreate(3);
    for (int i = 0; i < 3; ++i) {
        Ref<Watcher> w = Watcher::make(arr, &seen);
        objectArrayAppend(arr, w);
    }
    objectArrayRemoveAll(arr);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{2, ZTNotFound, 1, ZTNotFound, 0, ZTNotFound}));
    objectArrayFree(arr);
}

// One call removes one occurrence and gives back one reference: a goes from 3 (the test and two
// slots) to 2.
TEST(ArrayRelease, RemoveObjectTakesOnlyTheFirstOccurrence) {
    ProbeLog log;
    Probes probes(log);
    auto arr = arrayOf(probes, {"a", "b", "a"});
    EXPECT_EQ(probes["a"]->retainCount(), 3u);
    arr->removeObject(probes["a"]);
    EXPECT_EQ(names(arr), (Names{"b", "a"}));
    EXPECT_EQ(probes["a"]->retainCount(), 2u);
}

TEST(ArrayRelease, ReplaceRetainsTheNewItemBeforeReleasingTheOld) {
    ProbeLog log;
    Probes probes(log);
    auto arr = arrayOf(probes, {"a", "b"});

    // Replaces b with itself. Releasing the old item first could destroy the very object about to
    // be stored.
    arr->replaceObjectAtIndex(1, probes["b"]);  // the array may hold the only reference
    EXPECT_EQ(names(arr), (Names{"a", "b"}));
    EXPECT_EQ(arr->count(), 2u);
    EXPECT_EQ(probes["b"]->retainCount(), 2u);

    Ref<Probe> only = Probe::make(log, "only");
    Probe* onlyRaw = only;
    arr->addObject(only);
    // Now the array's reference is the last one, so replacing the item with itself would destroy
    // it if the release came first. The empty log shows that it survived.
    only.reset();
    arr->replaceObjectAtIndex(2, onlyRaw);
    EXPECT_TRUE(log.empty());
    // A replacement by a different item does release the old one, which ends here because nothing
    // else holds it.
    arr->replaceObjectAtIndex(2, probes["c"]);
    EXPECT_EQ(log, ProbeLog{"~only"});
    EXPECT_EQ(names(arr), (Names{"a", "b", "c"}));
    expectBalancedCounts(probes, arr);
}

// --- Edits ---------------------------------------------------------------------

TEST(ArrayEdits, TableOfEdits) {
    struct Case {
        const char* name;
        Names start;
        // Gets the probes as well, so that an edit can name an item that is in the array or, like
        // z, one that is not.
        std::function<void(ZTArray*, Probes&)> edit;
        Names expected;
    };
    // Beyond plain edits the rows cover absent and null items, empty arrays, and arrays passed to
    // themselves, where the list being read changes during the edit. "In a full buffer" starts
    // with two items in the default capacity of 2, so the insert has to grow first.
    const std::vector<Case> cases = {
        {"removeObjectAtIndex 0", {"a", "b", "c"}, [](ZTArray* a, Probes&) { a->removeObjectAtIndex(0); }, {"b", "c"}},
        {"removeObjectAtIndex last", {"a", "b", "c"}, [](ZTArray* a, Probes&) { a->removeObjectAtIndex(2); },
         {"a", "b"}},
        {"fastRemoveObjectAtIndex 0", {"a", "b", "c"}, [](ZTArray* a, Probes&) { a->fastRemoveObjectAtIndex(0); },
         {"c", "b"}},
        {"fastRemoveObjectAtIndex last", {"a", "b", "c"},
         [](ZTArray* a, Probes&) { a->fastRemoveObjectAtIndex(2); }, {"a", "b"}},
        {"removeObject", {"a", "b", "c"}, [](ZTArray* a, Probes& p) { a->removeObject(p["b"]); }, {"a", "c"}},
        {"removeObject absent", {"a", "b"}, [](ZTArray* a, Probes& p) { a->removeObject(p["z"]); }, {"a", "b"}},
        {"removeObject null", {"a", "b"}, [](ZTArray* a, Probes&) { a->removeObject(nullptr); }, {"a", "b"}},
        {"fastRemoveObject", {"a", "b", "c"}, [](ZTArray* a, Probes& p) { a->fastRemoveObject(p["a"]); },
         {"c", "b"}},
        {"fastRemoveObject absent", {"a"}, [](ZTArray* a, Probes& p) { a->fastRemoveObject(p["z"]); }, {"a"}},
        {"removeLastObject", {"a", "b", "c"}, [](ZTArray* a, Probes&) { a->removeLastObject(); }, {"a", "b"}},
        {"removeLastObject empty", {}, [](ZTArray* a, Probes&) { a->removeLastObject(); }, {}},
        {"removeObjectsInArray one each", {"a", "b", "a", "c"},
         [](ZTArray* a, Probes& p) {
             // One occurrence is removed per listed item: the first a and the c go, z matches
             // nothing, and b, a remain. The helper array ends with the edit, so it does not
             // disturb the reference counts.
             Ref<ZTArray> other = arrayOf(p, {"a", "c", "z"});
             a->removeObjectsInArray(other);
         }, {"b", "a"}},
        {"removeObjectsInArray itself", {"a", "b", "c"}, [](ZTArray* a, Probes&) { a->removeObjectsInArray(a); },
         {}},
        {"removeObjectsInArray null", {"a"}, [](ZTArray* a, Probes&) { a->removeObjectsInArray(nullptr); }, {"a"}},
        {"reverseObjects odd", {"a", "b", "c"}, [](ZTArray* a, Probes&) { a->reverseObjects(); }, {"c", "b", "a"}},
        {"reverseObjects even", {"a", "b", "c", "d"}, [](ZTArray* a, Probes&) { a->reverseObjects(); },
         {"d", "c", "b", "a"}},
        {"reverseObjects empty", {}, [](ZTArray* a, Probes&) { a->reverseObjects(); }, {}},
        {"insertObject at count appends", {"a", "b", "c"},
         [](ZTArray* a, Probes& p) { a->insertObject(p["d"], 3); }, {"a", "b", "c", "d"}},
        {"insertObject at 0", {"a", "b"}, [](ZTArray* a, Probes& p) { a->insertObject(p["d"], 0); },
         {"d", "a", "b"}},
        {"insertObject in a full buffer", {"a", "b"}, [](ZTArray* a, Probes& p) { a->insertObject(p["d"], 1); },
         {"a", "d", "b"}},
        {"exchangeObject", {"a", "b", "c"}, [](ZTArray* a, Probes& p) { a->exchangeObject(p["a"], p["c"]); },
         {"c", "b", "a"}},
        {"exchangeObject absent", {"a", "b"}, [](ZTArray* a, Probes& p) { a->exchangeObject(p["a"], p["z"]); },
         {"a", "b"}},
        {"exchangeObjectAtIndex", {"a", "b", "c"}, [](ZTArray* a, Probes&) { a->exchangeObjectAtIndex(2, 0); },
         {"c", "b", "a"}},
        {"addObjectsFromArray", {"a"},
         [](ZTArray* a, Probes& p) {
             Ref<ZTArray> other = arrayOf(p, {"b", "c"});
             a->addObjectsFromArray(other);
         }, {"a", "b", "c"}},
        {"addObjectsFromArray itself", {"a", "b", "c"}, [](ZTArray* a, Probes&) { a->addObjectsFromArray(a); },
         {"a", "b", "c", "a", "b", "c"}},
        {"addObjectsFromNSArray", {"a"},
         [](ZTArray* a, Probes& p) { a->addObjectsFromNSArray(std::vector<Ref<ZTObject>>{p["b"], p["a"]}); },
         {"a", "b", "a"}},
        {"removeAllObjects", {"a", "b"}, [](ZTArray* a, Probes&) { a->removeAllObjects(); }, {}},
    };
    for (const auto& c : cases) {
        ProbeLog log;
        Probes probes(log);
        auto arr = arrayOf(probes, c.start);
        c.edit(arr, probes);
        EXPECT_EQ(names(arr), c.expected) << c.name;
        // Run after every row, so an edit with the right contents but a missing or extra retain
        // still fails.
        expectBalancedCounts(probes, arr);
    }
}

// A refused call must leave the array as it was. Contents, capacity and reference counts are
// compared after the exception, which also shows that nothing was grown or retained before the
// check.
TEST(ArrayEdits, BadIndexesAndNullObjectsAreRefusedBeforeAnyChange) {
    struct Case {
        const char* name;
        // The extra probe is not in the array; if a failed insert had retained it, its count would
        // give that away.
        std::function<void(ZTArray*, Probe* extra)> edit;
        const char* exception;
        std::string reason;
    };
    // Indexes are unsigned, so -1 arrives as 4294967295 and is caught by the same upper bound.
    // Inserting accepts an index equal to the count, which is why its row uses 4 and not 3.
    const std::vector<Case> cases = {
        {"objectAtIndex", [](ZTArray* a, Probe*) { a->objectAtIndex(3); }, ZTRangeException,
         "objectAtIndex: index 3 beyond bounds (count 3)"},
        {"objectAtIndex -1", [](ZTArray* a, Probe*) { a->objectAtIndex(static_cast<std::uint32_t>(-1)); },
         ZTRangeException, "objectAtIndex: index 4294967295 beyond bounds (count 3)"},
        {"insertObject", [](ZTArray* a, Probe* x) { a->insertObject(x, 4); }, ZTRangeException,
         "insertObject: index 4 beyond bounds (count 3)"},
        {"removeObjectAtIndex", [](ZTArray* a, Probe*) { a->removeObjectAtIndex(3); }, ZTRangeException,
         "removeObjectAtIndex: index 3 beyond bounds (count 3)"},
        {"fastRemoveObjectAtIndex", [](ZTArray* a, Probe*) { a->fastRemoveObjectAtIndex(7); }, ZTRangeException,
         "fastRemoveObjectAtIndex: index 7 beyond bounds (count 3)"},
        {"exchangeObjectAtIndex first", [](ZTArray* a, Probe*) { a->exchangeObjectAtIndex(3, 0); },
         ZTRangeException, "exchangeObjectAtIndex: index 3 beyond bounds (count 3)"},
        {"exchangeObjectAtIndex second", [](ZTArray* a, Probe*) { a->exchangeObjectAtIndex(0, 5); },
         ZTRangeException, "exchangeObjectAtIndex: index 5 beyond bounds (count 3)"},
        {"replaceObjectAtIndex", [](ZTArray* a, Probe* x) { a->replaceObjectAtIndex(3, x); }, ZTRangeException,
         "replaceObjectAtIndex: index 3 beyond bounds (count 3)"},
        {"objectArrayRemoveAt", [](ZTArray* a, Probe*) { objectArrayRemoveAt(a->data(), 3); }, ZTRangeException,
         "objectArrayRemoveAt: index 3 beyond bounds (count 3)"},
        {"objectArraySwap", [](ZTArray* a, Probe*) { objectArraySwap(a->data(), 1, 3); }, ZTRangeException,
         "objectArraySwap: index 3 beyond bounds (count 3)"},
        {"objectArrayInsertAt", [](ZTArray* a, Probe* x) { objectArrayInsertAt(a->data(), x, 9); },
         ZTRangeException, "objectArrayInsertAt: index 9 beyond bounds (count 3)"},
        {"objectArrayAppend full", [](ZTArray* a, Probe* x) { objectArrayAppend(a->data(), x); },
         ZTInternalInconsistencyException, "objectArrayAppend: no room for another item (count 3, capacity 3)"},
        {"addObject null", [](ZTArray* a, Probe*) { a->addObject(nullptr); }, ZTInvalidArgumentException,
         "addObject: object cannot be nil"},
        {"insertObject null", [](ZTArray* a, Probe*) { a->insertObject(nullptr, 0); }, ZTInvalidArgumentException,
         "insertObject: object cannot be nil"},
        {"replaceObjectAtIndex null", [](ZTArray* a, Probe*) { a->replaceObjectAtIndex(0, nullptr); },
         ZTInvalidArgumentException, "replaceObjectAtIndex: object cannot be nil"},
        {"addObjectsFromNSArray with a null", [](ZTArray* a, Probe* x) {
             // The valid item comes first on purpose: it must not be added before the null behind
             // it is found, so the whole list has to be checked up front.
             std::vector<ZTObject*> items{x, nullptr};
             a->addObjectsFromNSArray(items);
         },
         ZTInvalidArgumentException, "addObjectsFromNSArray: object cannot be nil"},
    };
    for (const auto& c : cases) {
        ProbeLog log;
        Probes probes(log);
        auto arr = arrayOf(probes, {"a", "b", "c"});
        arr->reduceMemoryFootprint();  // full buffer: capacity 3
        try {
            c.edit(arr, probes["x"]);
            // Reached only when the edit returned normally; the checks below still run and show
            // what it changed.
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ZTException& e) {
            EXPECT_EQ(e.name(), c.exception) << c.name;
            EXPECT_EQ(e.reason(), c.reason) << c.name;
        }
        EXPECT_EQ(names(arr), (Names{"a", "b", "c"})) << c.name;
        EXPECT_EQ(arr->capacity(), 3u) << c.name;
        expectBalancedCounts(probes, arr);
    }
}

// --- Queries -------------------------------------------------------------------

TEST(ArrayQueries, LookupsAndEmptyAnswers) {
    ProbeLog log;
    Probes probes(log);
    auto arr = arrayOf(probes, {"a", "b", "a"});
    // With a at indexes 0 and 2, the first one is answered.
    EXPECT_EQ(arr->indexOfObject(probes["a"]), 0u);
    EXPECT_EQ(arr->indexOfObject(probes["b"]), 1u);
    EXPECT_EQ(arr->indexOfObject(probes["z"]), ZTNotFound);
    // The largest signed 32-bit value, not the largest unsigned one, so comparing an index with
    // static_cast<std::uint32_t>(-1) would miss it.
    EXPECT_EQ(ZTNotFound, 0x7FFFFFFFu);
    EXPECT_TRUE(arr->containsObject(probes["b"]));
    EXPECT_FALSE(arr->containsObject(nullptr));
    EXPECT_EQ(arr->objectAtIndex(1), probes["b"]);
    EXPECT_EQ(arr->lastObject(), probes["a"]);

    auto empty = arrayOf(probes, {});
    // An empty array answers null for its last and its random item instead of raising an
    // exception.
    EXPECT_EQ(empty->lastObject(), nullptr);
    EXPECT_EQ(empty->randomObject(), nullptr);
    auto one = arrayOf(probes, {"c"});
    EXPECT_EQ(one->randomObject(), probes["c"]);
}

TEST(ArrayQueries, RandomObjectReachesEveryItem) {
    ProbeLog log;
    Probes probes(log);
    auto arr = arrayOf(probes, {"a", "b", "c"});
    srandom(7);
    std::set<ZTObject*> seen;
    // With even draws, the chance that 200 of them miss a given one of three items is (2/3)^200,
    // practically zero.
    for (int i = 0; i < 200; ++i) seen.insert(arr->randomObject());
    EXPECT_EQ(seen, (std::set<ZTObject*>{probes["a"], probes["b"], probes["c"]}));
}

// The comparison walks the receiver's items and so is not symmetric: {1} equals {1, 2}, but {1, 2}
// does not equal {1}. An empty receiver equals anything.
TEST(ArrayQueries, IsEqualToArrayComparesTheReceiversItemsOnly) {
    ProbeLog log;
    std::vector<Ref<Card>> keep;
    auto card = [&](int key) {
        // Holds every card until the test ends. The pointer answered is to the card itself, so it
        // stays valid when this vector grows.
        keep.push_back(Card::make(log, "k" + std::to_string(key), key));
        return keep.back().get();
    };
    auto arrayOfKeys = [&](std::vector<int> keys) {
        auto arr = ztMake<ZTArray>(ZT_INIT(init));
        for (int k : keys) arr->addObject(card(k));  // fresh objects: equal by key, never identical
        return arr;
    };
    struct Case {
        std::vector<int> receiver;
        std::vector<int> other;
        bool equal;
    };
    const std::vector<Case> cases = {
        {{1}, {1, 2}, true},      // a longer other array whose first items match
        {{1, 2}, {1}, false},     // a shorter one
        {{1, 2}, {1, 2}, true},
        {{1, 2}, {2, 1}, false},
        {{}, {}, true},
        {{}, {3}, true},
    };
    for (const auto& c : cases) {
        Ref<ZTArray> receiver = arrayOfKeys(c.receiver);
        Ref<ZTArray> other = arrayOfKeys(c.other);
        EXPECT_EQ(receiver->isEqualToArray(other), c.equal)
            << ::testing::PrintToString(c.receiver) << " vs " << ::testing::PrintToString(c.other);
    }
    Ref<ZTArray> empty = arrayOfKeys({});
    Ref<ZTArray> one = arrayOfKeys({1});
    // A null argument behaves like an empty array: it equals an empty receiver and differs from
    // one with items.
    EXPECT_TRUE(empty->isEqualToArray(nullptr));
    EXPECT_FALSE(one->isEqualToArray(nullptr));
}

TEST(ArrayQueries, Description) {
    ProbeLog log;
    Probes probes(log);
    auto empty = arrayOf(probes, {});
    // The text contains the array's own address, so the expected string is built from the pointer.
    EXPECT_EQ(empty->description(), fmt::format("<ZTArray = {}> = ( )", static_cast<const void*>(empty.get())));
    auto two = arrayOf(probes, {"a", "b"});
    // Each item is followed by a comma and a space, the last one too.
    EXPECT_EQ(two->description(), fmt::format("<ZTArray = {}> = ( a, b, )", static_cast<const void*>(two.get())));
}

// Iteration uses the array's own buffer and makes no copy. An add that has to grow the buffer may
// move it, which would leave running iterators pointing at the old one.
TEST(ArrayQueries, EnumerationWalksTheLiveBufferInOrder) {
    ProbeLog log;
    Probes probes(log);
    auto arr = arrayOf(probes, {"a", "b", "c"});
    std::vector<ZTObject*> seen;
    for (ZTObject* o : *arr) seen.push_back(o);
    EXPECT_EQ(seen, (std::vector<ZTObject*>{probes["a"], probes["b"], probes["c"]}));
    EXPECT_EQ(arr->begin(), arr->data()->items);
    EXPECT_EQ(arr->end() - arr->begin(), 3);
}

// --- Creation and copies -------------------------------------------------------

TEST(ArrayCreation, FactoriesAnswerAutoreleasedArraysThatShareTheirItems) {
    ProbeLog log;
    {
        // Declared before the scope, so the arrays are released first and the probes end
        // afterwards, both before the log is counted.
        Probes probes(log);
        ZTAutoreleaseScope scope;
        ZTArray* source = ZTArray::array();
        EXPECT_EQ(source->capacity(), 2u);
        for (const char* n : {"a", "b", "c"}) source->addObject(probes[n]);

        ZTArray* copied = ZTArray::arrayWithArray(source);
        // The copy is sized to the three items, while the source had to double from 2 to 4 to hold
        // them.
        EXPECT_EQ(copied->capacity(), 3u);
        EXPECT_EQ(names(copied), (Names{"a", "b", "c"}));

        std::vector<Ref<ZTObject>> platform = source->getNSArray();
        // An ASSERT, because the next check reads index 2.
        ASSERT_EQ(platform.size(), 3u);
        EXPECT_EQ(platform[2].get(), probes["c"]);
        ZTArray* fromVector = ZTArray::arrayWithNSArray(platform);
        EXPECT_EQ(names(fromVector), (Names{"a", "b", "c"}));
        // Plain pointers are accepted as well as Refs; the new array takes its own references.
        std::vector<ZTObject*> raw{probes["b"]};
        ZTArray* fromSpan = ZTArray::arrayWithNSArray(raw);
        EXPECT_EQ(names(fromSpan), Names{"b"});

        // A null source gives an empty array and no exception.
        EXPECT_EQ(ZTArray::arrayWithArray(nullptr)->count(), 0u);
        EXPECT_EQ(probes["a"]->retainCount(), 5u);  // test, source, copied, platform, fromVector
        platform.clear();
        // The vector from getNSArray held a reference of its own to each item, and clearing it
        // gives one back.
        EXPECT_EQ(probes["a"]->retainCount(), 4u);
    }
    // The pool released every array; the probes went with the test's references.
    EXPECT_EQ(log.size(), 3u);
}

// The copy is a separate list of the same objects: a has three references, from the test, the
// original and the copy, and removing an item from the copy leaves the original alone.
TEST(ArrayCreation, CopyIsAutoreleasedAndSharesTheItems) {
    ProbeLog log;
    Probes probes(log);
    auto arr = arrayOf(probes, {"a", "b"});
    ZTAutoreleaseScope scope;
    Ref<ZTArray> copy = arr->copy();
    EXPECT_EQ(copy->retainCount(), 2u);  // the pool's and ours
    EXPECT_NE(copy, arr.get());
    EXPECT_EQ(names(copy), (Names{"a", "b"}));
    EXPECT_EQ(probes["a"]->retainCount(), 3u);
    copy->removeLastObject();
    EXPECT_EQ(names(arr), (Names{"a", "b"}));
    copy.reset();
    // After the reset the pool holds the copy's last reference. Draining it here releases the
    // copy's items, without which the counts below would not balance.
    ZTPoolManager::current().drainAll();
    expectBalancedCounts(probes, arr);
}

// --- Messages to items ---------------------------------------------------------

TEST(ArrayMessages, SelectorsReachEveryItemInOrder) {
    ProbeLog log;
    // The cards are named 1a, 2b and 3c, by key and arrival letter.
    auto arr = cardsWithKeys(log, {1, 2, 3});
    Ref<Card> target = Card::make(log, "t");

    arr->makeObjectsPerformSelector(ZT_SELECTOR(Card, poke));
    arr->makeObjectsPerformSelector(ZT_SELECTOR(Card, pokeWith), target);
    // Turns the roles round: the target gets the message once per item, with the item as the
    // argument.
    arr->makeObjectPerformSelectorWithArrayObjects(target, ZT_SELECTOR(Card, pokeWith));
    // With a null target no message is sent, so the log has no entries for this call.
    arr->makeObjectPerformSelectorWithArrayObjects(nullptr, ZT_SELECTOR(Card, pokeWith));
    EXPECT_EQ(log, (ProbeLog{"1a:poke", "2b:poke", "3c:poke", "1a:pokeWith:t", "2b:pokeWith:t", "3c:pokeWith:t",
                             "t:pokeWith:1a", "t:pokeWith:2b", "t:pokeWith:3c"}));
}

// The first poke removes the third card while the loop runs. The loop must then stop after the
// second card instead of using the count it began with, which would reach a destroyed object.
TEST(ArrayMessages, PerformRereadsTheCountAfterEveryCall) {
    ProbeLog log;
    auto arr = cardsWithKeys(log, {1, 2, 3});
    // The hook belongs to a card inside the array, so capturing a Ref would make the array keep
    // itself alive in a circle.
    ZTArray* raw = arr.get();
    static_cast<Card*>(arr->objectAtIndex(0))->onPoke = [raw] { raw->removeLastObject(); };
    arr->makeObjectsPerformSelector(ZT_SELECTOR(Card, poke));
    EXPECT_EQ(log, (ProbeLog{"1a:poke", "~3c", "2b:poke"}));
}

// --- Sorting -------------------------------------------------------------------

// Keys with repeats; each card is named by key and arrival letter.
const std::vector<int> kKeys = {3, 1, 2, 1, 3, 2, 1, 3};
// In kKeys the 1s arrive as b, d and g, the 2s as c and f, and the 3s as a, e and h. A stable sort
// keeps the letters ascending within each key.
const Names kStableOrder = {"1b", "1d", "1g", "2c", "2f", "3a", "3e", "3h"};

TEST(ArraySort, InsertionAndMergeSortsKeepEqualItemsInOrder) {
    struct Case {
        const char* name;
        std::function<void(ZTArray*)> sort;
    };
    const std::vector<Case> cases = {
        {"insertionSortUsingCFuncComparator",
         [](ZTArray* a) { a->insertionSortUsingCFuncComparator(compareCardRefs); }},
        {"mergesortLUsingCFuncComparator", [](ZTArray* a) { a->mergesortLUsingCFuncComparator(compareCardRefs); }},
        {"insertionSort", [](ZTArray* a) { a->insertionSort(ZT_SELECTOR(Card, compareKey)); }},
    };
    for (const auto& c : cases) {
        ProbeLog log;
        auto arr = cardsWithKeys(log, kKeys);
        c.sort(arr);
        EXPECT_EQ(cardNames(arr), kStableOrder) << c.name;
        // The array is still the only owner of each card, so sorting moved the items without
        // keeping an extra reference or losing one.
        for (Card* card : arr->as<Card>()) EXPECT_EQ(card->retainCount(), 1u) << c.name;
    }
}

// Equal items do not keep their order here, and the exact order is pinned down: a tie takes from
// the right run first, so 5a, 5b comes out as 5b, 5a.
TEST(ArraySort, SortUsingSelectorTakesTheRightRunFirstOnTies) {
    ProbeLog log;
    auto arr = cardsWithKeys(log, {5, 5});
    arr->sortUsingSelector(ZT_SELECTOR(Card, compareKey));
    EXPECT_EQ(cardNames(arr), (Names{"5b", "5a"}));

    auto three = cardsWithKeys(log, {5, 5, 5});  // runs aligned to the end: [a] [b c] -> [b c] merge
    three->sortUsingSelector(ZT_SELECTOR(Card, compareKey));
    // The pair b, c merges to c, b; merging a with that run takes c and b first and leaves a last.
    EXPECT_EQ(cardNames(three), (Names{"5c", "5b", "5a"}));
    EXPECT_TRUE(log.empty());
}

// The expected order comes from std::stable_sort on a copy of keys and names taken before sorting.
// Keys are compared for every sort, names only for the stable ones.
TEST(ArraySort, EverySortOrdersRandomArraysOfEverySize) {
    struct Case {
        const char* name;
        std::function<void(ZTArray*)> sort;
        bool stable;
    };
    const std::vector<Case> cases = {
        {"arrayInsertionSort", [](ZTArray* a) { arrayInsertionSort(a->data(), compareCardRefs); }, true},
        {"arrayMergeSort", [](ZTArray* a) { arrayMergeSort(a->data(), compareCardRefs); }, true},
        {"insertionSort", [](ZTArray* a) { a->insertionSort(ZT_SELECTOR(Card, compareKey)); }, true},
        {"qsortUsingCFuncComparator", [](ZTArray* a) { a->qsortUsingCFuncComparator(compareCardRefs); }, false},
        {"sortUsingSelector", [](ZTArray* a) { a->sortUsingSelector(ZT_SELECTOR(Card, compareKey)); }, false},
    };
    // The fixed seed makes failures repeatable. The generator runs on from case to case, so the
    // sorts are not given the same arrays.
    std::mt19937 rng(42);
    for (const auto& c : cases) {
        // Covers the empty array, a single item, and each odd and even length up to 70.
        for (int n = 0; n <= 70; ++n) {
            std::vector<int> keys(static_cast<std::size_t>(n));
            // Ten possible keys give many ties in the longer arrays, which is what tests
            // stability.
            for (int& k : keys) k = static_cast<int>(rng() % 10);
            ProbeLog log;
            auto arr = cardsWithKeys(log, keys);
            std::vector<std::pair<int, std::string>> expected;
            for (Card* card : arr->as<Card>()) expected.emplace_back(card->key, card->name);
            std::stable_sort(expected.begin(), expected.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });

            c.sort(arr);
            // An ASSERT, since the loop below fetches items by index up to n.
            ASSERT_EQ(arr->count(), static_cast<std::uint32_t>(n)) << c.name;
            for (int i = 0; i < n; ++i) {
                auto* card = static_cast<Card*>(arr->objectAtIndex(static_cast<std::uint32_t>(i)));
                EXPECT_EQ(card->key, expected[static_cast<std::size_t>(i)].first) << c.name << " n=" << n;
                if (c.stable) {
                    EXPECT_EQ(card->name, expected[static_cast<std::size_t>(i)].second) << c.name;
                }
                EXPECT_EQ(card->retainCount(), 1u) << c.name;
            }
            // A permutation: every card still there once.
            std::multiset<std::string> before, after;
            // Multisets, because beyond 26 cards the letters wrap and a name can occur more than
            // once. Comparing them shows that no card was lost or stored twice, which matching
            // keys alone would not prove.
            for (const auto& e : expected) before.insert(e.second);
            for (Card* card : arr->as<Card>()) after.insert(card->name);
            EXPECT_EQ(before, after) << c.name << " n=" << n;
            // A card destroyed during the sort would have left its "~name" entry here.
            EXPECT_TRUE(log.empty()) << c.name;
        }
    }
}

// --- Value array ---------------------------------------------------------------

TEST(ValueArray, InsertsRemovesAndRefusesToOverrun) {
    // A requested capacity of 0 is raised to 1.
    ztValueArray* arr = valueArrayCreate(0);
    EXPECT_EQ(arr->capacity, 1u);
    valueArrayFree(arr);

    arr = valueArrayCreate(4);
    valueArrayInsertAt(arr, 10, 0);
    valueArrayInsertAt(arr, 30, 1);
    // Inserting at 1 shifts 30 up and gives 10, 20, 30; the insert at 0 that follows then puts 5
    // in front.
    valueArrayInsertAt(arr, 20, 1);
    valueArrayInsertAt(arr, 5, 0);
    EXPECT_EQ(std::vector<std::uint32_t>(arr->items, arr->items + arr->count),
              (std::vector<std::uint32_t>{5, 10, 20, 30}));
    EXPECT_THROW(valueArrayInsertAt(arr, 40, 4), ZTException);  // full: the caller must keep room
    // The second index refers to the list as already shortened: removing 1 leaves 5, 20, 30, and
    // removing 2 then takes the 30.
    valueArrayRemoveAt(arr, 1);
    valueArrayRemoveAt(arr, 2);
    EXPECT_EQ(std::vector<std::uint32_t>(arr->items, arr->items + arr->count), (std::vector<std::uint32_t>{5, 20}));
    EXPECT_THROW(valueArrayRemoveAt(arr, 2), ZTException);
    // There is free room, but index 3 would leave a gap after the two items, so it is refused.
    // Index 2 would have appended.
    EXPECT_THROW(valueArrayInsertAt(arr, 1, 3), ZTException);
    EXPECT_EQ(arr->count, 2u);
    valueArrayFree(arr);
    // Freeing null is allowed here too, as with the object record.
    valueArrayFree(nullptr);
}

}  // namespace
