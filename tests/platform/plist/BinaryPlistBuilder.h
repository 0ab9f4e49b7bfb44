#pragma once
// Assembles binary property lists ("bplist00") object by object, so that
// tests and fuzz seeds can hold lists that no writer makes: shared objects,
// cycles, references and offsets that point nowhere.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace plisttest {

using Bytes = std::vector<std::uint8_t>;

class BinaryPlistBuilder {
public:
    // An object of raw bytes (marker and payload); answers its index.
    std::size_t raw(Bytes object) {
        objects_.push_back(Object{std::move(object), 0, {}});
        return objects_.size() - 1;
    }

    std::size_t boolean(bool value) { return raw({std::uint8_t(value ? 0x09 : 0x08)}); }

    // Signed 64-bit, as 8 bytes.
    std::size_t integer(std::int64_t value) { return raw(withBigEndian({0x13}, std::uint64_t(value), 8)); }

    // An unsigned value above the signed range: 16 bytes, the high half zero.
    std::size_t bigUnsigned(std::uint64_t value) {
        Bytes object = {0x14};
        object.insert(object.end(), 8, 0);
        return raw(withBigEndian(object, value, 8));
    }

    std::size_t real(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return raw(withBigEndian({0x23}, bits, 8));
    }

    // Seconds since 2001-01-01 00:00:00 UTC.
    std::size_t date(double seconds) {
        std::uint64_t bits;
        std::memcpy(&bits, &seconds, 8);
        return raw(withBigEndian({0x33}, bits, 8));
    }

    std::size_t data(const Bytes& bytes) {
        Bytes object = sized(0x4, bytes.size());
        object.insert(object.end(), bytes.begin(), bytes.end());
        return raw(std::move(object));
    }

    // One byte per character.
    std::size_t ascii(const std::string& text) {
        Bytes object = sized(0x5, text.size());
        object.insert(object.end(), text.begin(), text.end());
        return raw(std::move(object));
    }

    // UTF-16 code units, big-endian.
    std::size_t utf16(const std::vector<std::uint16_t>& units) {
        Bytes object = sized(0x6, units.size());
        for (std::uint16_t unit : units) {
            object.push_back(std::uint8_t(unit >> 8));
            object.push_back(std::uint8_t(unit));
        }
        return raw(std::move(object));
    }

    std::size_t uid(std::uint8_t value) { return raw({0x80, value}); }

    std::size_t array(const std::vector<std::size_t>& items) {
        objects_.push_back(Object{{}, 0xA, items});
        return objects_.size() - 1;
    }

    // Keys and values, as indexes of objects.
    std::size_t dict(const std::vector<std::pair<std::size_t, std::size_t>>& entries) {
        std::vector<std::size_t> refs;
        for (const auto& entry : entries) refs.push_back(entry.first);
        for (const auto& entry : entries) refs.push_back(entry.second);
        objects_.push_back(Object{{}, 0xD, refs});
        return objects_.size() - 1;
    }

    // Lets a container refer to objects added after it (for cycles); a dict
    // takes its keys, then its values.
    void setReferences(std::size_t container, std::vector<std::size_t> refs) {
        objects_[container].refs = std::move(refs);
    }

    // The whole list with `top` as its root. References and offsets take the
    // fewest bytes that hold them.
    Bytes build(std::size_t top) const {
        const unsigned refSize = bytesFor(objects_.empty() ? 0 : objects_.size() - 1);
        Bytes out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<std::uint64_t> offsets;
        for (const Object& object : objects_) {
            offsets.push_back(out.size());
            if (object.container) {
                const std::size_t count = object.container == 0xD ? object.refs.size() / 2 : object.refs.size();
                const Bytes head = sized(object.container, count);
                out.insert(out.end(), head.begin(), head.end());
            } else {
                out.insert(out.end(), object.bytes.begin(), object.bytes.end());
            }
            for (std::size_t ref : object.refs) appendBigEndian(out, ref, refSize);
        }
        const std::uint64_t tableAt = out.size();
        const unsigned offsetSize = bytesFor(tableAt);
        for (std::uint64_t offset : offsets) appendBigEndian(out, offset, offsetSize);
        out.insert(out.end(), 6, 0);
        out.push_back(std::uint8_t(offsetSize));
        out.push_back(std::uint8_t(refSize));
        appendBigEndian(out, objects_.size(), 8);
        appendBigEndian(out, top, 8);
        appendBigEndian(out, tableAt, 8);
        return out;
    }

private:
    struct Object {
        Bytes bytes;                    // marker and payload of a scalar
        std::uint8_t container;         // 0xA array, 0xD dict, 0 scalar
        std::vector<std::size_t> refs;  // of a container
    };

    static void appendBigEndian(Bytes& bytes, std::uint64_t value, unsigned size) {
        for (unsigned i = size; i-- > 0;) bytes.push_back(std::uint8_t(value >> (8 * i)));
    }

    static Bytes withBigEndian(Bytes bytes, std::uint64_t value, unsigned size) {
        appendBigEndian(bytes, value, size);
        return bytes;
    }

    static unsigned bytesFor(std::uint64_t value) {
        unsigned size = 1;
        while (size < 8 && (value >> (8 * size)) != 0) ++size;
        return size;
    }

    // A marker with its element count: in the low nibble, or as an integer object after it.
    static Bytes sized(std::uint8_t type, std::size_t count) {
        if (count < 15) return {std::uint8_t(type << 4 | count)};
        if (count < 0x10000) return withBigEndian({std::uint8_t(type << 4 | 0xF), 0x11}, count, 2);
        return withBigEndian({std::uint8_t(type << 4 | 0xF), 0x12}, count, 4);
    }

    std::vector<Object> objects_;
};

}  // namespace plisttest
