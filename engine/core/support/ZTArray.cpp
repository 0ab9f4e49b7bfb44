/*
 * Implements an owning, ordered array of objects on top of a ztObjectArray record. Methods check
 * their arguments first, then hand the work to the objectArray functions, which act on data_. Each
 * init method goes through initWithCapacity(), which creates the record, and the other methods
 * need that to have happened, since they read data_ without testing it. Three sorts here rearrange
 * bare pointers or use a helper, while sortUsingFunction() goes through replaceObjectAtIndex() and
 * so keeps reference counts in step at every write.
 */
#include "engine/core/support/ZTArray.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/base/ZTException.h"
#include "engine/core/support/ZTKeyedCoder.h"

namespace {

// Kept apart from checkIndex() so that the inlined check is one comparison and the message is
// built only on failure.
[[noreturn]] [[gnu::cold]] void raiseRange(const char* operation, std::uint32_t index, std::uint32_t count) {
    throw ZTException(ZTRangeException, fmt::format("{}: index {} beyond bounds (count {})", operation, index, count));
}

// An index equal to count fails too, so an empty array refuses every index. A negative number
// passed by a caller wraps to a large unsigned one and is refused as well.
inline void checkIndex(const char* operation, std::uint32_t index, std::uint32_t count) {
    if (index >= count) [[unlikely]]
        raiseRange(operation, index, count);
}

inline void checkObject(const char* operation, const ZTObject* object) {
    if (!object) [[unlikely]]
        throw ZTException(ZTInvalidArgumentException, fmt::format("{}: object cannot be nil", operation));
}

}  // namespace

// The context must point to a live selector for the whole sort. The answer is the one a gives
// about b, so swapping the two arguments reverses the order.
int arraySelectorCompare(ZTObject* a, ZTObject* b, void* context) {
    const auto& sel = *static_cast<const ZTSelector<int(ZTObject*)>*>(context);
    return sel(a, b);
}

// --- Creation ----------------------------------------------------------------

ZTArray* ZTArray::array() { return ztCreate<ZTArray>(ZT_INIT(init)); }

ZTArray* ZTArray::arrayWithCapacity(std::uint32_t capacity) {
    return ztCreate<ZTArray>(ZT_INIT(initWithCapacity, capacity));
}

ZTArray* ZTArray::arrayWithArray(const ZTArray* otherArray) {
    return ztCreate<ZTArray>(ZT_INIT(initWithArray, otherArray));
}

ZTArray* ZTArray::arrayWithNSArray(const std::vector<Ref<ZTObject>>& otherArray) {
    return ztCreate<ZTArray>(ZT_INIT(initWithNSArray, otherArray));
}

ZTArray* ZTArray::arrayWithNSArray(std::span<ZTObject* const> otherArray) {
    return ztCreate<ZTArray>(ZT_INIT(initWithNSArray, otherArray));
}

bool ZTArray::init() { return initWithCapacity(2); }

bool ZTArray::initWithCapacity(std::uint32_t capacity) {
    objectArrayFree(data_);
    // Cleared before the new record is made, so that if creation throws, the destructor does not
    // free the old record a second time.
    data_ = nullptr;
    data_ = objectArrayCreate(capacity);
    return true;
}

bool ZTArray::initWithArray(const ZTArray* otherArray) {
    // A null array asks for capacity 0, and addObjectsFromArray() then ignores the null, which
    // leaves an empty array.
    if (!initWithCapacity(otherArray ? otherArray->count() : 0)) return false;
    addObjectsFromArray(otherArray);
    return true;
}

bool ZTArray::initWithNSArray(const std::vector<Ref<ZTObject>>& otherArray) {
    if (!initWithCapacity(static_cast<std::uint32_t>(otherArray.size()))) return false;
    addObjectsFromNSArray(otherArray);
    return true;
}

bool ZTArray::initWithNSArray(std::span<ZTObject* const> otherArray) {
    if (!initWithCapacity(static_cast<std::uint32_t>(otherArray.size()))) return false;
    addObjectsFromNSArray(otherArray);
    return true;
}

bool ZTArray::initWithCoder(const ZTKeyedCoder* coder) {
    if (!coder) return initWithCapacity(0);
    return initWithNSArray(coder->decodeObjectsForKey("nsarray"));
}

void ZTArray::encodeWithCoder(ZTKeyedCoder* coder) const {
    if (coder) coder->encodeObjects(getNSArray(), "nsarray");
}

ZTArray* ZTArray::copy() const { return ztCreate<ZTArray>(ZT_INIT(initWithArray, this)); }

ZTArray::~ZTArray() { objectArrayFree(data_); }

// --- Queries -----------------------------------------------------------------

ZTObject* ZTArray::objectAtIndex(std::uint32_t index) const {
    checkIndex("objectAtIndex", index, data_->count);
    return data_->items[index];
}

// The count is tested first because 0 - 1 would wrap to the largest unsigned index.
ZTObject* ZTArray::lastObject() const { return data_->count > 0 ? data_->items[data_->count - 1] : nullptr; }

ZTObject* ZTArray::randomObject() const {
    if (data_->count == 0) return nullptr;
    // random() answers 0 .. 2^31 - 1, so r lies in [0, 1).
    const double r = static_cast<double>(random()) / 2147483648.0;
    // The cast drops the fraction: with 4 items and random() at 1073741824, r is 0.5 and the index
    // 2; the largest r gives 3.
    const auto index = static_cast<std::uint32_t>(data_->count * r);
    return data_->items[std::min(index, data_->count - 1)];
}

std::vector<Ref<ZTObject>> ZTArray::getNSArray() const { return {begin(), end()}; }

// Compares the receiver as a prefix, so the result depends on the side asked: [a] equals [a, b],
// but [a, b] does not equal [a]. An empty receiver equals anything, null included.
bool ZTArray::isEqualToArray(const ZTArray* otherArray) const {
    const std::uint32_t otherCount = otherArray ? otherArray->count() : 0;
    for (std::uint32_t i = 0; i < data_->count; ++i) {
        // The length test comes first, as it keeps a null or shorter otherArray from being read.
        if (i >= otherCount || !data_->items[i]->isEqual(otherArray->data_->items[i])) return false;
    }
    return true;
}

// --- Adding ------------------------------------------------------------------

void ZTArray::addObject(ZTObject* object) {
    checkObject("addObject", object);
    objectArrayAppendGrowing(data_, object);
}

void ZTArray::addObjectsFromArray(const ZTArray* otherArray) {
    if (otherArray) objectArrayAppendArrayGrowing(data_, otherArray->data_);
}

void ZTArray::addObjectsFromNSArray(const std::vector<Ref<ZTObject>>& otherArray) {
    // A separate pass before any append, so a null in the middle of the input throws while the
    // array is still unchanged.
    for (const auto& object : otherArray) checkObject("addObjectsFromNSArray", object);
    // Makes room for all the new items in one go, ahead of the appends.
    objectArrayEnsureExtraCapacity(data_, static_cast<std::uint32_t>(otherArray.size()));
    for (const auto& object : otherArray) objectArrayAppend(data_, object);
}

void ZTArray::addObjectsFromNSArray(std::span<ZTObject* const> otherArray) {
    // Same two passes as the vector overload: refuse nulls first, then reserve and append.
    for (ZTObject* object : otherArray) checkObject("addObjectsFromNSArray", object);
    objectArrayEnsureExtraCapacity(data_, static_cast<std::uint32_t>(otherArray.size()));
    for (ZTObject* object : otherArray) objectArrayAppend(data_, object);
}

void ZTArray::insertObject(ZTObject* object, std::uint32_t index) {
    checkObject("insertObject", object);
    // Not checkIndex(), which would refuse index == count, the valid append position.
    if (index > data_->count) raiseRange("insertObject", index, data_->count);
    objectArrayInsertAt(data_, object, index);
}

// --- Removing ----------------------------------------------------------------

void ZTArray::removeObject(const ZTObject* object) { objectArrayRemoveObject(data_, object); }

void ZTArray::removeObjectAtIndex(std::uint32_t index) {
    checkIndex("removeObjectAtIndex", index, data_->count);
    objectArrayRemoveAt(data_, index);
}

void ZTArray::fastRemoveObject(const ZTObject* object) { objectArrayFastRemoveObject(data_, object); }

void ZTArray::fastRemoveObjectAtIndex(std::uint32_t index) {
    checkIndex("fastRemoveObjectAtIndex", index, data_->count);
    objectArrayFastRemoveAt(data_, index);
}

void ZTArray::removeObjectsInArray(const ZTArray* otherArray) {
    if (otherArray) objectArrayRemoveArray(data_, otherArray->data_);
}

void ZTArray::removeLastObject() {
    // Guards the subtraction, which would wrap on an empty array.
    if (data_->count > 0) objectArrayRemoveAt(data_, data_->count - 1);
}

void ZTArray::removeAllObjects() { objectArrayRemoveAll(data_); }

// --- Rearranging -------------------------------------------------------------

void ZTArray::exchangeObject(const ZTObject* object1, const ZTObject* object2) {
    // Finds the first occurrence, so with duplicates only the earliest one moves. Both lookups
    // finish before the swap, so a missing object changes nothing.
    const std::uint32_t index1 = objectArrayIndexOf(data_, object1);
    if (index1 == ZTNotFound) return;
    const std::uint32_t index2 = objectArrayIndexOf(data_, object2);
    if (index2 == ZTNotFound) return;
    objectArraySwap(data_, index1, index2);
}

void ZTArray::exchangeObjectAtIndex(std::uint32_t index1, std::uint32_t index2) {
    checkIndex("exchangeObjectAtIndex", index1, data_->count);
    checkIndex("exchangeObjectAtIndex", index2, data_->count);
    objectArraySwap(data_, index1, index2);
}

void ZTArray::replaceObjectAtIndex(std::uint32_t index, ZTObject* object) {
    checkObject("replaceObjectAtIndex", object);
    checkIndex("replaceObjectAtIndex", index, data_->count);
    // In place: the same effect as inserting the new object at index and
    // removing the old one after it, without moving the rest of the buffer.
    object->retain();
    // The slot gets its new item before the old one is released. If that release destroys the old
    // object, code run by its destructor finds only live items in the array.
    ZTObject* old = data_->items[index];
    data_->items[index] = object;
    old->release();
}

void ZTArray::reverseObjects() {
    const std::uint32_t n = data_->count;
    // Five items swap 0 with 4 and 1 with 3, and the middle one stays. With none or one the loop
    // does not run.
    for (std::uint32_t i = 0; i < n / 2; ++i) objectArraySwap(data_, i, n - 1 - i);
}

void ZTArray::reduceMemoryFootprint() { objectArrayShrink(data_); }

// --- Messages to every item --------------------------------------------------

void ZTArray::makeObjectsPerformSelector(ZTSelector<void()> sel) { objectArrayMakePerform(data_, sel); }

void ZTArray::makeObjectsPerformSelector(ZTSelector<void(ZTObject*)> sel, ZTObject* object) {
    objectArrayMakePerformWithObject(data_, sel, object);
}

void ZTArray::makeObjectPerformSelectorWithArrayObjects(ZTObject* object, ZTSelector<void(ZTObject*)> sel) {
    // Here sel must belong to object's class, not to that of the items.
    if (object) objectArrayMakeObjectPerformWithEach(data_, sel, object);
}

// --- Sorting -----------------------------------------------------------------

void ZTArray::insertionSortUsingCFuncComparator(ZTArrayComparator comparator) {
    arrayInsertionSort(data_, comparator);
}

void ZTArray::qsortUsingCFuncComparator(ZTArrayComparator comparator) {
    // Moves bare pointers, so reference counts do not change. The comparator receives the
    // addresses of two slots, not the items themselves.
    std::qsort(data_->items, data_->count, sizeof(ZTObject*), comparator);
}

void ZTArray::mergesortLUsingCFuncComparator(ZTArrayComparator comparator) { arrayMergeSort(data_, comparator); }

// Shifts bare pointers without touching reference counts. For [3, 1, 2] in ascending order, 1
// moves ahead of 3, then 2 passes 3 and stops at 1. sel must not change the array, since x is read
// once and, during a shift, the moving item may be held only in the local variable.
void ZTArray::insertionSort(ZTSelector<int(ZTObject*)> sel) {
    ZTObject** x = data_->items;
    for (std::uint32_t i = 1; i < data_->count; ++i) {
        ZTObject* moving = x[i];
        std::uint32_t j = i;
        for (; j > 0 && sel(x[j - 1], moving) == 1; --j) x[j] = x[j - 1];
        x[j] = moving;
    }
}

// Passing the address of the parameter works because the sort finishes before this method returns.
void ZTArray::sortUsingSelector(ZTSelector<int(ZTObject*)> sel) { sortUsingFunction(arraySelectorCompare, &sel); }

void ZTArray::sortUsingFunction(ZTArrayCompareFunction compare, void* context) {
    const std::int64_t n = data_->count;
    // Held once more while the runs are merged, so that replacing an item
    // never destroys one.
    for (std::int64_t i = 0; i < n; ++i) data_->items[i]->retain();
    // A left run has at most min(s, n - s) items, which is never above n / 2. The extra slot keeps
    // the buffer from being empty for n below 2.
    std::vector<ZTObject*> buffer(static_cast<std::size_t>(n / 2 + 1));

    // s is the run length. For n = 5, s = 1 merges items 3 and 4, then 1 and 2; s = 2 merges 1-2
    // with 3-4; s = 4 merges item 0 with the rest.
    for (std::int64_t s = 1; s < n; s *= 2) {
        // m is the last index of the left run and goes below zero to end the loop, which is why
        // the indexes are signed.
        for (std::int64_t m = n - s - 1; m >= 0; m -= 2 * s) {
            // Left run [lo, m] goes to the buffer, right run is [m + 1, m + s].
            const std::int64_t lo = std::max<std::int64_t>(m - s + 1, 0);
            const std::int64_t leftCount = m - lo + 1;
            // The buffer holds no references of its own; the extra retain above keeps its items
            // alive while their slots are overwritten.
            std::copy(data_->items + lo, data_->items + m + 1, buffer.begin());

            // out stays behind right for as long as left items remain, so no unread right item is
            // overwritten. Once the left run is used up, the rest of the right run is already in
            // place and needs no copying.
            std::int64_t left = 0, right = m + 1, out = lo;
            while (left < leftCount && right <= m + s) {
                ZTObject* rightItem = data_->items[right];
                // An answer of 1 means the right item belongs after the left one. Merging [2, 5]
                // with [3] writes 2, then 3, and the loop below adds 5.
                if (compare(rightItem, buffer[left], context) == 1) {
                    replaceObjectAtIndex(static_cast<std::uint32_t>(out++), buffer[left++]);
                } else {
                    replaceObjectAtIndex(static_cast<std::uint32_t>(out++), rightItem);
                    ++right;
                }
            }
            while (left < leftCount) replaceObjectAtIndex(static_cast<std::uint32_t>(out++), buffer[left++]);
        }
    }

    // Balances the extra retains. Each item is back in the array as often as before, only in
    // another order, so releasing by index reaches the same objects. A compare that threw would
    // skip this loop.
    for (std::int64_t i = 0; i < n; ++i) data_->items[i]->release();
}

// --- Description -------------------------------------------------------------

std::string ZTArray::description() const {
    // The separator follows the last item too, so two items read "( a, b, )". An array that
    // contained itself would recurse without end.
    std::string text = fmt::format("<{} = {}> = ( ", className(), static_cast<const void*>(this));
    for (ZTObject* item : *this) {
        text += item->description();
        text += ", ";
    }
    text += ")";
    return text;
}
