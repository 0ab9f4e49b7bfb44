#pragma once
// Programming errors (a call that breaks an operation's contract: a bad index,
// a null argument where one is required) raise a ZTException with a name and a
// reason that names the fix. Misuses of the node tree and of the scene switch
// are reported and refused instead (ZTMisuse.h): the frame goes on. Load
// failures never raise: they answer null, false or empty.

#include <stdexcept>
#include <string>

inline constexpr const char* ZTInternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* ZTInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* ZTRangeException = "NSRangeException";

class ZTException : public std::runtime_error {
public:
    ZTException(std::string name, std::string reason)
        : std::runtime_error(name + ": " + reason), name_(std::move(name)), reason_(std::move(reason)) {}

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_;
    std::string reason_;
};

// Raises NSInternalInconsistencyException with the reason when the condition fails.
inline void ztAssert(bool condition, const char* reason) {
    if (!condition) throw ZTException(ZTInternalInconsistencyException, reason);
}
