#pragma once
// What every label answers: its text. The menu's label items change their
// label's text through it, whatever kind of label they hold.

#include <string>

class ZTLabelProtocol {
public:
    virtual void setString(const std::string& string) = 0;
    virtual const std::string& string() const = 0;

protected:
    ~ZTLabelProtocol() = default;
};
