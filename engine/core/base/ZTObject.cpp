/*
 * Counts the references on each object and destroys it when the count reaches zero. A weak block,
 * made on first request, is shared by the object and its handles, and whichever of them goes last
 * frees it. Autorelease changes no count; it moves one reference to the innermost pool of the
 * calling thread.
 */
#include "engine/core/base/ZTObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"
#include "engine/core/base/ZTSelector.h"

void ZTObject::release() {
    // Checked before the decrement: the count is unsigned, and 0 less 1 would wrap to 4294967295.
    if (retainCount_ == 0) {
        throw ZTException(ZTInternalInconsistencyException,
                          fmt::format("{} released more often than it was retained", className()));
    }
    if (--retainCount_ > 0) return;
    // Weak handles read null from here on, also from inside the destructors.
    if (weak_) {
        weak_->object = nullptr;
        if (weak_->handles == 0) delete weak_;
        weak_ = nullptr;
    }
    delete this;
}

ZTObject* ZTObject::autorelease() {
    ZTPoolManager::current().innermost().addObject(this);
    return this;
}

std::string ZTObject::className() const { return ztdetail::demangledName(typeid(*this).name()); }

std::string ztdetail::demangledName(const char* mangled) {
    int status = 0;
    // __cxa_demangle answers a malloc buffer, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string ZTObject::description() const {
    return fmt::format("<{} = {}>", className(), static_cast<const void*>(this));
}

ztdetail::WeakBlock* ztdetail::Access::weakBlock(ZTObject* obj) {
    // An object being destroyed gets no new handle: it reads as gone already.
    if (!obj || obj->retainCount_ == 0) return nullptr;
    if (!obj->weak_) obj->weak_ = new WeakBlock{obj, 0};
    return obj->weak_;
}

void ztdetail::Access::holdWeak(WeakBlock* block) {
    if (block) ++block->handles;
}

void ztdetail::Access::dropWeak(WeakBlock* block) {
    // While the object lives, the block stays even at 0 handles, for weakBlock to hand out again.
    if (block && --block->handles == 0 && !block->object) delete block;
}
