#include "engine/core/base/ZTObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include <fmt/format.h>

#include "engine/core/base/ZTAutoreleasePool.h"
#include "engine/core/base/ZTException.h"

void ZTObject::release() {
    if (retainCount_ == 0) {
        throw ZTException(ZTInternalInconsistencyException,
                          fmt::format("{} released more often than it was retained", className()));
    }
    if (--retainCount_ == 0) delete this;
}

ZTObject* ZTObject::autorelease() {
    ZTPoolManager::current().innermost().addObject(this);
    return this;
}

std::string ZTObject::className() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string ZTObject::description() const {
    return fmt::format("<{} = {}>", className(), static_cast<const void*>(this));
}
