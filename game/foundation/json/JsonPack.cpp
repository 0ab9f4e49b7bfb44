/*
 * Writes JSON as indented text and reads it back under a nesting limit, with base64 around the
 * text for the packed forms. Parsing is event driven: the parser calls a builder, which grows the
 * value in place and keeps pointers to the containers still open, so refusing a container ends the
 * parse early. The dictionary and array entry points share one pack and one unpack, and neither
 * checks the kind of value.
 */
#include "game/foundation/json/JsonPack.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

#include "game/foundation/crypto/Base64.h"

std::string ztPrettyJSON(const nlohmann::json& value) {
    // The default error handler would throw on a string that is not valid UTF-8. The false leaves
    // non-ASCII characters unescaped.
    return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

namespace {

// Builds the value as the parser reads it, and stops the parse (without
// building further) at the first array or object past kZtJsonMaxDepth.
class DepthLimitedBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit DepthLimitedBuilder(nlohmann::json& root) : root_(root) {}

    bool null() override { return add(nullptr); }
    bool boolean(bool value) override { return add(value); }
    bool number_integer(number_integer_t value) override { return add(value); }
    bool number_unsigned(number_unsigned_t value) override { return add(value); }
    bool number_float(number_float_t value, const string_t&) override { return add(value); }
    bool string(string_t& value) override { return add(std::move(value)); }
    bool binary(binary_t& value) override { return add(nlohmann::json::binary(std::move(value))); }
    bool start_object(std::size_t) override { return open(nlohmann::json::object()); }
    bool start_array(std::size_t) override { return open(nlohmann::json::array()); }
    bool key(string_t& name) override {
        // The slot is created as null, or reused when the key repeats, so the last duplicate wins.
        // A nested object moves member_ to its own slots, which does no harm: the outer object
        // gets another key before its next value.
        member_ = &(*open_.back())[name];
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception&) override {
        return false;
    }

private:
    // Places a value in the innermost open array or object (or as the root).
    nlohmann::json* place(nlohmann::json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        nlohmann::json& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *member_ = std::move(value);
        return member_;
    }
    bool add(nlohmann::json value) {
        place(std::move(value));
        return true;
    }
    bool open(nlohmann::json container) {
        // The size is the depth already open: the 64th nested container sees 63 and passes, the
        // 65th sees 64 and stops the parse.
        if (open_.size() >= static_cast<std::size_t>(kZtJsonMaxDepth)) return false;
        // The kept pointer stays valid because an outer array gets no further element, and so
        // cannot reallocate, until this container is closed.
        open_.push_back(place(std::move(container)));
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    nlohmann::json& root_;
    std::vector<nlohmann::json*> open_;  // the arrays and objects being filled, outermost first
    nlohmann::json* member_ = nullptr;  // the object member named by the last key
};

}  // namespace

nlohmann::json ztParseJSON(std::string_view text) {
    nlohmann::json value;
    DepthLimitedBuilder builder(value);
    // A parse that fails midway leaves a partly built value, which is dropped here in favour of
    // null.
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder)) return nullptr;
    return value;
}

namespace {

std::string pack(const nlohmann::json& value) { return base64StringFromData(ztPrettyJSON(value)); }

nlohmann::json unpack(std::string_view base64) {
    const std::vector<std::uint8_t> bytes = base64DataFromString(base64);
    return ztParseJSON(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

std::string encodeDictWithJSON(const nlohmann::json& dict) { return pack(dict); }
std::string encodeArrayWithJSON(const nlohmann::json& array) { return pack(array); }
nlohmann::json decodeDictWithJSON(std::string_view base64) { return unpack(base64); }
nlohmann::json decodeArrayWithJSON(std::string_view base64) { return unpack(base64); }
