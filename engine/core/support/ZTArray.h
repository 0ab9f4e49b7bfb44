#pragma once
// ZTArray: the object face of a ztObjectArray record. Every node's children list is
// one; game code indexes and enumerates it like any array, while engine code
// reaches the record (data()->count, data()->items) directly in its per-frame
// loops.
//
// The array owns its record and, through it, one reference to every item; it
// never holds null. Bad indexes raise ZTException(ZTRangeException) and null
// objects ZTException(ZTInvalidArgumentException), before anything changes.
//
// Enumeration hands out the live buffer:
//
//     for (ZTObject* item : *array) ...
//     for (ZTNode* child : children->as<ZTNode>()) ...
//
// The array must not be changed while it is enumerated this way: the loop
// does not notice insertions or removals, and a growing buffer moves.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/base/Ref.h"
#include "engine/core/base/ZTObject.h"
#include "engine/core/base/ZTSelector.h"
#include "engine/core/support/ZTCArray.h"

class ZTKeyedCoder;

// Compares two items with a context (negative, zero or positive); see sortUsingFunction.
using ZTArrayCompareFunction = int (*)(ZTObject* a, ZTObject* b, void* context);

// The compare function of sortUsingSelector: sends the selector
// (a ZTSelector<int(ZTObject*)>* as the context) to a with b as the argument.
int arraySelectorCompare(ZTObject* a, ZTObject* b, void* context);

// A view of an array's live buffer whose items are all of class T (unchecked).
template <class T>
class ZTArrayItems {
public:
    class iterator {
    public:
        explicit iterator(ZTObject* const* p) : p_(p) {}
        T* operator*() const { return static_cast<T*>(*p_); }
        iterator& operator++() {
            ++p_;
            return *this;
        }
        bool operator==(const iterator& other) const { return p_ == other.p_; }

    private:
        ZTObject* const* p_;
    };

    ZTArrayItems(ZTObject* const* first, ZTObject* const* last) : first_(first), last_(last) {}
    iterator begin() const { return iterator(first_); }
    iterator end() const { return iterator(last_); }

private:
    ZTObject* const* first_;
    ZTObject* const* last_;
};

class ZTArray : public ZTObject {
    ZT_CLASS(ZTArray)

public:
    // Class factories: autoreleased arrays, or null when init fails.
    static ZTArray* array();
    static ZTArray* arrayWithCapacity(std::uint32_t capacity);
    static ZTArray* arrayWithArray(const ZTArray* otherArray);
    static ZTArray* arrayWithNSArray(const std::vector<Ref<ZTObject>>& otherArray);
    static ZTArray* arrayWithNSArray(std::span<ZTObject* const> otherArray);

    // initWithCapacity 2.
    virtual bool init();
    // An empty array with room for max(1, capacity) items.
    virtual bool initWithCapacity(std::uint32_t capacity);
    // Room for the other array's items, then all of them (null: empty).
    virtual bool initWithArray(const ZTArray* otherArray);
    // Room for the given items, then all of them. Refuses null items.
    virtual bool initWithNSArray(const std::vector<Ref<ZTObject>>& otherArray);
    virtual bool initWithNSArray(std::span<ZTObject* const> otherArray);
    // Keyed coding: the items in order under the key "nsarray". A coder
    // without that key gives an empty array.
    virtual bool initWithCoder(const ZTKeyedCoder* coder);
    void encodeWithCoder(ZTKeyedCoder* coder) const;

    // A new array of the receiver's class sharing its items (each retained once
    // more), autoreleased. Subclasses override it to copy as their own class.
    virtual ZTArray* copy() const;

    // The record, for engine loops that walk count and items directly.
    ztObjectArray* data() const { return data_; }

    std::uint32_t count() const { return data_->count; }
    std::uint32_t capacity() const { return data_->capacity; }

    // Index of the first identical item, or ZTNotFound.
    std::uint32_t indexOfObject(const ZTObject* object) const { return objectArrayIndexOf(data_, object); }
    bool containsObject(const ZTObject* object) const { return objectArrayContains(data_, object); }
    ZTObject* objectAtIndex(std::uint32_t index) const;
    // The last item, or null when empty.
    ZTObject* lastObject() const;
    // A uniformly chosen item (the C library's random()), or null when empty.
    ZTObject* randomObject() const;
    // The items in order, each held by the vector.
    std::vector<Ref<ZTObject>> getNSArray() const;
    // Whether every item of the receiver isEqual the other array's item at the
    // same index. The other array may be longer (its extra items are not
    // looked at); a shorter one is unequal. Null counts as empty.
    bool isEqualToArray(const ZTArray* otherArray) const;

    void addObject(ZTObject* object);
    void addObjectsFromArray(const ZTArray* otherArray);
    void addObjectsFromNSArray(const std::vector<Ref<ZTObject>>& otherArray);
    void addObjectsFromNSArray(std::span<ZTObject* const> otherArray);
    // index may equal count (append).
    void insertObject(ZTObject* object, std::uint32_t index);

    // Removes the first occurrence; nothing when absent.
    void removeObject(const ZTObject* object);
    void removeObjectAtIndex(std::uint32_t index);
    // Removals that move the last item into the hole (order not kept).
    void fastRemoveObject(const ZTObject* object);
    void fastRemoveObjectAtIndex(std::uint32_t index);
    // One occurrence of each of the other array's items.
    void removeObjectsInArray(const ZTArray* otherArray);
    // Nothing on an empty array.
    void removeLastObject();
    // Releases the items last first; the capacity is kept.
    void removeAllObjects();

    // Swaps two items found by identity; nothing when either is absent.
    void exchangeObject(const ZTObject* object1, const ZTObject* object2);
    void exchangeObjectAtIndex(std::uint32_t index1, std::uint32_t index2);
    // Retains the new object before releasing the old one, so replacing an
    // item with itself changes nothing.
    void replaceObjectAtIndex(std::uint32_t index, ZTObject* object);
    void reverseObjects();
    // Shrinks the buffer to the items it holds (at least one).
    void reduceMemoryFootprint();

    // Every item must be of the class the selector belongs to.
    void makeObjectsPerformSelector(ZTSelector<void()> sel);
    void makeObjectsPerformSelector(ZTSelector<void(ZTObject*)> sel, ZTObject* object);
    // Sends sel to object once per item, the item as the argument; nothing when object is null.
    void makeObjectPerformSelectorWithArrayObjects(ZTObject* object, ZTSelector<void(ZTObject*)> sel);

    // Enumeration over the live buffer (see the top of this file).
    ZTObject* const* begin() const { return data_->items; }
    ZTObject* const* end() const { return data_->items + data_->count; }
    template <class T>
    ZTArrayItems<T> as() const {
        return ZTArrayItems<T>(begin(), end());
    }

    // Sorts by a comparator of item references (qsort style).
    void insertionSortUsingCFuncComparator(ZTArrayComparator comparator);  // stable
    void qsortUsingCFuncComparator(ZTArrayComparator comparator);          // the C library's qsort
    void mergesortLUsingCFuncComparator(ZTArrayComparator comparator);     // stable
    // Stable insertion sort: an item moves towards the front while the previous
    // item answers exactly 1 to sel with the moving item as the argument.
    void insertionSort(ZTSelector<int(ZTObject*)> sel);
    // sortUsingFunction with arraySelectorCompare and sel.
    void sortUsingSelector(ZTSelector<int(ZTObject*)> sel);
    // Bottom-up merge sort with runs aligned to the end of the array. Items that
    // compare equal take the right run's item first, so equal items do not keep
    // their order. compare answers -1, 0 or 1 and must not throw.
    void sortUsingFunction(ZTArrayCompareFunction compare, void* context);

    // "<ZTArray = 0x...> = ( " then "item, " per item, then ")".
    std::string description() const override;

protected:
    ~ZTArray() override;

private:
    ztObjectArray* data_ = nullptr;
};
