/*
 * Implements growable lists of retained object pointers and lists of plain 32-bit values on
 * malloc-family buffers. Functions that take an index or an object to store check it first, then
 * make room, then change the items, so a failed check or a failed growth leaves the items as they
 * were. Object arrays grow through reallocItems, which may move the buffer, so a pointer into
 * items must not be kept across an insertion that grows. Value arrays do not grow here. The two
 * sorts only reorder pointers and leave the reference counts alone.
 */
#include "engine/core/support/ZTCArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"

namespace {

// The checks stay in release builds: a throw on a cold path costs one compare.
[[noreturn]] [[gnu::cold]] void raiseCArrayRange(const char* operation, std::uint32_t index, std::uint32_t count) {
    throw ZTException(ZTRangeException, fmt::format("{}: index {} beyond bounds (count {})", operation, index, count));
}

[[noreturn]] [[gnu::cold]] void raiseNil(const char* operation) {
    throw ZTException(ZTInvalidArgumentException, fmt::format("{}: object cannot be nil", operation));
}

[[noreturn]] [[gnu::cold]] void raiseFull(const char* operation, std::uint32_t count, std::uint32_t capacity) {
    throw ZTException(ZTInternalInconsistencyException,
                      fmt::format("{}: no room for another item (count {}, capacity {})", operation, count, capacity));
}

// An index of an existing item.
inline void checkCArrayIndex(const char* operation, std::uint32_t index, std::uint32_t count) {
    // Indexes are unsigned, so a caller's -1 arrives as a huge number and fails this one
    // comparison. With count 0 no index passes.
    if (index >= count) [[unlikely]]
        raiseCArrayRange(operation, index, count);
}

// A place to insert at: up to count.
inline void checkInsertIndex(const char* operation, std::uint32_t index, std::uint32_t count) {
    if (index > count) [[unlikely]]
        raiseCArrayRange(operation, index, count);
}

inline void checkCArrayObject(const char* operation, const ZTObject* obj) {
    if (!obj) [[unlikely]]
        raiseNil(operation);
}

// Resizes the buffer to capacity items; on failure the record is left as it was.
void reallocItems(ztObjectArray* arr, std::uint32_t capacity) {
    // Held in a local first: on failure realloc returns null and leaves the old block allocated,
    // and writing that null into arr->items would lose the block. The new capacity must not be 0
    // or below count.
    void* items = std::realloc(arr->items, sizeof(ZTObject*) * capacity);
    if (!items) throw std::bad_alloc();
    arr->items = static_cast<ZTObject**>(items);
    arr->capacity = capacity;
}

}  // namespace

// --- Object array ----------------------------------------------------------

ztObjectArray* objectArrayCreate(std::uint32_t capacity) {
    // At least one slot, because growth works by doubling and 0 doubled stays 0.
    capacity = std::max<std::uint32_t>(capacity, 1);
    void* items = std::calloc(capacity, sizeof(ZTObject*));
    if (!items) throw std::bad_alloc();
    return new ztObjectArray{0, capacity, static_cast<ZTObject**>(items)};
}

void objectArrayFree(ztObjectArray* arr) {
    if (!arr) return;
    objectArrayRemoveAll(arr);
    std::free(arr->items);
    delete arr;
}

void objectArrayRemoveAll(ztObjectArray* arr) {
    // count is read again in each round, so an item that a destructor adds during a release is
    // released as well.
    while (arr->count > 0) {
        --arr->count;
        arr->items[arr->count]->release();
    }
}

void objectArrayDoubleCapacity(ztObjectArray* arr) {
    // The capacity is a 32-bit count: doubling past 2^31 would wrap to 0.
    if (arr->capacity > UINT32_MAX / 2) throw std::bad_alloc();
    reallocItems(arr, arr->capacity * 2);
}

void objectArrayEnsureExtraCapacity(ztObjectArray* arr, std::uint32_t extra) {
    // Summed in 64 bits, so that a large count plus a large extra cannot wrap to a small number
    // and pass the test below.
    const std::uint64_t needed = std::uint64_t{arr->count} + extra;
    if (needed <= arr->capacity) return;
    if (needed > UINT32_MAX) throw std::bad_alloc();
    // The capacity the doubling steps would reach, in one reallocation.
    std::uint64_t capacity = arr->capacity;
    while (capacity < needed) capacity *= 2;
    // With capacity 4, count 4 and extra 5, needed is 9 and the capacity goes 4, 8, 16. Near the
    // limit needed can still fit 32 bits when the doubled capacity does not: for 2^31 + 1 items
    // the doubling from 4 lands on 2^32.
    if (capacity > UINT32_MAX) throw std::bad_alloc();
    reallocItems(arr, static_cast<std::uint32_t>(capacity));
}

void objectArrayShrink(ztObjectArray* arr) {
    // Count 0 with capacity 1 is already the minimum. Capacity 16 with count 3 shrinks to 3, and
    // the next growth doubles from there to 6.
    if (arr->capacity <= arr->count || (arr->count == 0 && arr->capacity == 1)) return;
    reallocItems(arr, std::max<std::uint32_t>(arr->count, 1));
}

std::uint32_t objectArrayIndexOf(const ztObjectArray* arr, const ZTObject* obj) {
    // Compares addresses, not contents, from the front, so the cost grows with the count.
    for (std::uint32_t i = 0; i < arr->count; ++i) {
        if (arr->items[i] == obj) return i;
    }
    return ZTNotFound;
}

bool objectArrayContains(const ztObjectArray* arr, const ZTObject* obj) { return objectArrayIndexOf(arr, obj) != ZTNotFound; }

void objectArrayAppend(ztObjectArray* arr, ZTObject* obj) {
    checkCArrayObject("objectArrayAppend", obj);
    if (arr->count >= arr->capacity) [[unlikely]]
        raiseFull("objectArrayAppend", arr->count, arr->capacity);
    obj->retain();
    arr->items[arr->count++] = obj;
}

void objectArrayAppendGrowing(ztObjectArray* arr, ZTObject* obj) {
    // Checked here as well as in objectArrayAppend, so that a null object raises before the buffer
    // grows.
    checkCArrayObject("objectArrayAppendGrowing", obj);
    objectArrayEnsureExtraCapacity(arr, 1);
    objectArrayAppend(arr, obj);
}

void objectArrayAppendArrayGrowing(ztObjectArray* arr, const ztObjectArray* plus) {
    // Read once: when plus is arr its count grows below.
    const std::uint32_t n = plus->count;
    // Growing once up front means the appends below cannot meet a full buffer. They read
    // plus->items anew each time, which matters when plus is arr and the growth has moved the
    // buffer.
    objectArrayEnsureExtraCapacity(arr, n);
    for (std::uint32_t i = 0; i < n; ++i) objectArrayAppend(arr, plus->items[i]);
}

void objectArrayInsertAt(ztObjectArray* arr, ZTObject* obj, std::uint32_t index) {
    checkCArrayObject("objectArrayInsertAt", obj);
    checkInsertIndex("objectArrayInsertAt", index, arr->count);
    objectArrayEnsureExtraCapacity(arr, 1);
    // The ranges overlap, hence memmove. With count 4 and index 1 the references at 1 to 3 go to 2
    // to 4; with index equal to count zero bytes move.
    std::memmove(arr->items + index + 1, arr->items + index, sizeof(ZTObject*) * (arr->count - index));
    obj->retain();
    arr->items[index] = obj;
    ++arr->count;
}

void objectArraySwap(ztObjectArray* arr, std::uint32_t index1, std::uint32_t index2) {
    checkCArrayIndex("objectArraySwap", index1, arr->count);
    checkCArrayIndex("objectArraySwap", index2, arr->count);
    std::swap(arr->items[index1], arr->items[index2]);
}

void objectArrayRemoveAt(ztObjectArray* arr, std::uint32_t index) {
    checkCArrayIndex("objectArrayRemoveAt", index, arr->count);
    // The item leaves the record before it is released, so that a destructor
    // run by the release never finds it there.
    ZTObject* obj = arr->items[index];
    --arr->count;
    // count is already lowered, so count - index is the number of items behind the gap: removing
    // index 1 of 5 items leaves count 4 and moves 3 references.
    std::memmove(arr->items + index, arr->items + index + 1, sizeof(ZTObject*) * (arr->count - index));
    obj->release();
}

void objectArrayFastRemoveAt(ztObjectArray* arr, std::uint32_t index) {
    checkCArrayIndex("objectArrayFastRemoveAt", index, arr->count);
    ZTObject* obj = arr->items[index];
    --arr->count;
    // For the last item this assigns the slot to itself, and the lowered count alone drops it. As
    // in objectArrayRemoveAt, the release waits until the record is consistent.
    arr->items[index] = arr->items[arr->count];
    obj->release();
}

void objectArrayRemoveObject(ztObjectArray* arr, const ZTObject* obj) {
    const std::uint32_t index = objectArrayIndexOf(arr, obj);
    // The removal releases the array's reference, so obj may be gone afterwards unless the caller
    // holds one of its own.
    if (index != ZTNotFound) objectArrayRemoveAt(arr, index);
}

void objectArrayFastRemoveObject(ztObjectArray* arr, const ZTObject* obj) {
    const std::uint32_t index = objectArrayIndexOf(arr, obj);
    if (index != ZTNotFound) objectArrayFastRemoveAt(arr, index);
}

void objectArrayRemoveArray(ztObjectArray* arr, const ztObjectArray* minus) {
    // Walking arr while removing from it would skip every other item.
    if (minus == arr) {
        objectArrayRemoveAll(arr);
        return;
    }
    // Each round searches arr from the front, so the cost is the product of both counts.
    // Duplicates count: a minus of [a, a] takes two occurrences of a out of arr.
    for (std::uint32_t i = 0; i < minus->count; ++i) objectArrayRemoveObject(arr, minus->items[i]);
}

void objectArrayMakePerform(ztObjectArray* arr, ZTSelector<void()> sel) {
    // Items added by a call are visited too. A call that removes the current item moves the next
    // one into slot i, and the step to i + 1 then passes over it.
    for (std::uint32_t i = 0; i < arr->count; ++i) sel(arr->items[i]);
}

void objectArrayMakePerformWithObject(ztObjectArray* arr, ZTSelector<void(ZTObject*)> sel, ZTObject* object) {
    for (std::uint32_t i = 0; i < arr->count; ++i) sel(arr->items[i], object);
}

void objectArrayMakeObjectPerformWithEach(ztObjectArray* arr, ZTSelector<void(ZTObject*)> sel, ZTObject* target) {
    for (std::uint32_t i = 0; i < arr->count; ++i) sel(target, arr->items[i]);
}

void arrayInsertionSort(ztObjectArray* arr, ZTArrayComparator comparator) {
    // Read once, so the comparator must not grow or shrink arr.
    ZTObject** x = arr->items;
    for (std::uint32_t i = 1; i < arr->count; ++i) {
        // Held aside while greater items shift up over its slot: [3, 1, 2] becomes [1, 3, 2] after
        // i = 1 and [1, 2, 3] after i = 2. Equal items stop the shift, which keeps their order.
        ZTObject* moving = x[i];
        std::uint32_t j = i;
        for (; j > 0 && comparator(&x[j - 1], &moving) == 1; --j) x[j] = x[j - 1];
        x[j] = moving;
    }
}

namespace {

// Sorts x[0, n) with scratch room for n / 2 + 1 references: the left half is
// copied out and merged back with the right half, taking the left item on ties.
void mergeSortRange(ZTObject** x, std::uint32_t n, ZTObject** scratch, ZTArrayComparator comparator) {
    if (n < 2) return;
    const std::uint32_t half = n / 2;
    // Both recursive calls can share scratch, as each is done with it before the merge below fills
    // it.
    mergeSortRange(x, half, scratch, comparator);
    mergeSortRange(x + half, n - half, scratch, comparator);
    if (comparator(&x[half - 1], &x[half]) <= 0) return;  // already in order

    // Saving the left half is enough: out is left plus the right items taken, so it stays below
    // right while left items remain. For [2, 5 | 1, 4] scratch holds [2, 5], and 1, 2, 4, 5 are
    // written in turn. Right items that remain when the left ones run out are already in place.
    std::memcpy(scratch, x, sizeof(ZTObject*) * half);
    std::uint32_t left = 0, right = half, out = 0;
    while (left < half && right < n) {
        if (comparator(&scratch[left], &x[right]) <= 0) {
            x[out++] = scratch[left++];
        } else {
            x[out++] = x[right++];
        }
    }
    while (left < half) x[out++] = scratch[left++];
}

}  // namespace

void arrayMergeSort(ztObjectArray* arr, ZTArrayComparator comparator) {
    if (arr->count < 2) return;
    // One buffer serves the whole recursion, since no left half is longer than count / 2.
    std::vector<ZTObject*> scratch(arr->count / 2 + 1);
    mergeSortRange(arr->items, arr->count, scratch.data(), comparator);
}

// --- Value array -------------------------------------------------------------

ztValueArray* valueArrayCreate(std::uint32_t capacity) {
    capacity = std::max<std::uint32_t>(capacity, 1);
    void* items = std::malloc(sizeof(std::uint32_t) * capacity);
    if (!items) throw std::bad_alloc();
    return new ztValueArray{0, capacity, static_cast<std::uint32_t*>(items)};
}

void valueArrayFree(ztValueArray* arr) {
    if (!arr) return;
    arr->count = 0;
    std::free(arr->items);
    delete arr;
}

void valueArrayInsertAt(ztValueArray* arr, std::uint32_t value, std::uint32_t index) {
    checkInsertIndex("valueArrayInsertAt", index, arr->count);
    // Raises instead of growing, and before anything moves, so a refused insert leaves the values
    // as they were.
    if (arr->count >= arr->capacity) [[unlikely]]
        raiseFull("valueArrayInsertAt", arr->count, arr->capacity);
    if (index != arr->count) {
        std::memmove(arr->items + index + 1, arr->items + index, sizeof(std::uint32_t) * (arr->count - index));
    }
    ++arr->count;
    arr->items[index] = value;
}

void valueArrayRemoveAt(ztValueArray* arr, std::uint32_t index) {
    checkCArrayIndex("valueArrayRemoveAt", index, arr->count);
    --arr->count;
    // The lowered count gives the number of values behind the gap; at the last index it is 0 and
    // nothing moves.
    std::memmove(arr->items + index, arr->items + index + 1, sizeof(std::uint32_t) * (arr->count - index));
}
