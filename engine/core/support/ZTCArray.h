#pragma once
// The engine's hot lists as plain C records driven by free functions, so that
// per-frame loops (node visits, scheduler and action updates) walk them
// without dynamic dispatch.
//
// ztObjectArray holds retained object references: every function retains what it
// inserts and releases what it removes, unless it says otherwise. The buffer
// only grows by doubling and only shrinks through objectArrayShrink; capacity
// is never below 1. ztValueArray has the same shape for plain 32-bit values,
// which it neither retains nor releases.
//
// Indexes are checked: an index out of range raises ZTException
// (ZTRangeException) before anything changes, a null object raises
// ZTInvalidArgumentException; arrays never hold null.

#include <cstdint>

#include "engine/core/base/ZTObject.h"
#include "engine/core/base/ZTSelector.h"

// The index answered when an object is not found.
inline constexpr std::uint32_t ZTNotFound = 0x7FFFFFFF;

struct ztObjectArray {
    std::uint32_t count;     // items in use; the first count items are retained by the record
    std::uint32_t capacity;  // items the buffer holds
    ZTObject** items;        // owned buffer of capacity references; past count undefined
};

struct ztValueArray {
    std::uint32_t count;
    std::uint32_t capacity;
    std::uint32_t* items;  // owned buffer of capacity values
};

// Compares two items given by reference (each argument points at a ZTObject*),
// qsort style: negative, zero or positive.
using ZTArrayComparator = int (*)(const void* a, const void* b);

// --- Object array ----------------------------------------------------------

// A new record with capacity max(1, capacity), count 0 and a zero-filled buffer.
ztObjectArray* objectArrayCreate(std::uint32_t capacity);
// Releases every item, last first, then frees the buffer and the record. Null-safe.
void objectArrayFree(ztObjectArray* arr);
// Releases every item from the last to the first, decrementing count before
// each release (a destructor run by a release sees a consistent record).
// The capacity is kept.
void objectArrayRemoveAll(ztObjectArray* arr);

// Doubles the capacity (reallocates the buffer).
void objectArrayDoubleCapacity(ztObjectArray* arr);
// Doubles the capacity until it holds count + extra items.
void objectArrayEnsureExtraCapacity(ztObjectArray* arr, std::uint32_t extra);
// Shrinks the buffer to max(count, 1) items when it is larger.
void objectArrayShrink(ztObjectArray* arr);

// Index of the first item identical to obj, or ZTNotFound.
std::uint32_t objectArrayIndexOf(const ztObjectArray* arr, const ZTObject* obj);
bool objectArrayContains(const ztObjectArray* arr, const ZTObject* obj);

// Retains and appends obj without growing: the caller has made room
// (raises ZTInternalInconsistencyException when the buffer is full).
void objectArrayAppend(ztObjectArray* arr, ZTObject* obj);
// Makes room for one more item, then appends.
void objectArrayAppendGrowing(ztObjectArray* arr, ZTObject* obj);
// Makes room for plus's items, then retains and appends each in order.
// plus may be arr itself (its items are appended once).
void objectArrayAppendArrayGrowing(ztObjectArray* arr, const ztObjectArray* plus);
// Stores the retained obj at index (up to count), moving later items up.
void objectArrayInsertAt(ztObjectArray* arr, ZTObject* obj, std::uint32_t index);
// Exchanges two items; no retain or release.
void objectArraySwap(ztObjectArray* arr, std::uint32_t index1, std::uint32_t index2);

// Removes the item at index, keeping the order of the others, then releases it.
void objectArrayRemoveAt(ztObjectArray* arr, std::uint32_t index);
// Removes the item at index by moving the last item into its place (order not
// kept, no memory moved), then releases it.
void objectArrayFastRemoveAt(ztObjectArray* arr, std::uint32_t index);
// objectArrayRemoveAt of the first occurrence of obj; nothing when absent.
void objectArrayRemoveObject(ztObjectArray* arr, const ZTObject* obj);
// objectArrayFastRemoveAt of the first occurrence of obj; nothing when absent.
void objectArrayFastRemoveObject(ztObjectArray* arr, const ZTObject* obj);
// Removes one occurrence of each of minus's items, in minus's order.
// minus may be arr itself, which empties arr.
void objectArrayRemoveArray(ztObjectArray* arr, const ztObjectArray* minus);

// Sends sel to each item by index from 0, re-reading count after every call.
// Every item must be of the class the selector belongs to.
void objectArrayMakePerform(ztObjectArray* arr, ZTSelector<void()> sel);
// The same with one argument.
void objectArrayMakePerformWithObject(ztObjectArray* arr, ZTSelector<void(ZTObject*)> sel, ZTObject* object);
// Sends sel to target once per item, the item as the argument.
void objectArrayMakeObjectPerformWithEach(ztObjectArray* arr, ZTSelector<void(ZTObject*)> sel, ZTObject* target);

// Stable insertion sort: an item moves towards the front while
// comparator(previous, item) answers exactly 1. Cheap on nearly sorted arrays.
void arrayInsertionSort(ztObjectArray* arr, ZTArrayComparator comparator);
// Stable merge sort by the comparator (negative, zero or positive), through a
// scratch buffer of count / 2 + 1 references.
void arrayMergeSort(ztObjectArray* arr, ZTArrayComparator comparator);

// --- Value array -------------------------------------------------------------

// A new record with capacity max(1, capacity) and count 0 (buffer not cleared).
ztValueArray* valueArrayCreate(std::uint32_t capacity);
// Frees the buffer and the record. Null-safe.
void valueArrayFree(ztValueArray* arr);
// Stores value at index (up to count), moving later values up. Does not grow:
// the caller keeps count < capacity (raises ZTInternalInconsistencyException otherwise).
void valueArrayInsertAt(ztValueArray* arr, std::uint32_t value, std::uint32_t index);
// Removes the value at index, moving later values down.
void valueArrayRemoveAt(ztValueArray* arr, std::uint32_t index);
