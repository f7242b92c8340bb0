/*
 * Turns one string into a small stream of binary records and back. Encode writes the records in
 * one pass, while Decode pulls them through Reader, a bounds-checked cursor whose successful reads
 * move a shared position forward, so they must be made in stream order. The first failed read or
 * check ends decoding through Fail, which stores the reason if the caller asked for one and
 * returns nullopt, so no partial text gets out.
 */
#include "foundation/Nrbf.h"

#include <cstring>
#include <limits>

namespace Nrbf {

namespace {

constexpr std::uint8_t SerializedStreamHeader = 0x00;
constexpr std::uint8_t BinaryObjectString = 0x06;
constexpr std::uint8_t MessageEnd = 0x0B;

void PutInt32(std::vector<std::uint8_t>& out, std::int32_t v) {
    // Shifting the unsigned form keeps the bit pattern of negatives: -1 goes out as four 0xFF
    // bytes.
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

class Reader {
public:
    Reader(const std::uint8_t* d, std::size_t n) : data(d), size(n) {}
    bool Byte(std::uint8_t& out) {
        if (at >= size) return false;
        out = data[at++];
        return true;
    }
    bool Int32(std::int32_t& out) {
        // `at` never passes `size`, so the subtraction cannot wrap, whereas a test on `at + 4`
        // could overflow. A failed read consumes nothing.
        if (size - at < 4) return false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(data[at + static_cast<std::size_t>(i)]) << (8 * i);
        at += 4;
        out = static_cast<std::int32_t>(u);
        return true;
    }
    // At most five bytes, and the value must fit a non-negative int32.
    bool Length(std::size_t& out) {
        // Seven bits per byte, lowest group first, with the high bit saying that another byte
        // follows: 0xAC 0x02 gives 44 + (2 << 7) = 300. The sum is 64 bits wide because the fifth
        // group, shifted by 28, can reach past bit 31.
        std::uint64_t value = 0;
        for (int i = 0; i < 5; ++i) {
            std::uint8_t b = 0;
            if (!Byte(b)) return false;
            value |= static_cast<std::uint64_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) {
                if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
                out = static_cast<std::size_t>(value);
                return true;
            }
        }
        return false;
    }
    bool Bytes(std::size_t n, std::string& out) {
        // Tested before the copy, so an oversized declared length is refused without allocating
        // for it.
        if (size - at < n) return false;
        out.assign(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return true;
    }
    bool AtEnd() const { return at == size; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

std::optional<std::string> Fail(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

} // namespace

std::vector<std::uint8_t> Encode(std::string_view text) {
    std::vector<std::uint8_t> out;
    // The fixed fields take 23 bytes and the length at most 5, so this reservation covers the
    // whole stream.
    out.reserve(text.size() + 29);
    out.push_back(SerializedStreamHeader);
    PutInt32(out, 1);  // root id
    PutInt32(out, -1); // header id
    PutInt32(out, 1);  // major version
    PutInt32(out, 0);  // minor version
    out.push_back(BinaryObjectString);
    PutInt32(out, 1); // object id
    auto length = static_cast<std::uint32_t>(text.size());
    // The body runs at least once, so an empty text still gets its length byte 0.
    do {
        std::uint8_t b = length & 0x7F;
        length >>= 7;
        if (length) b |= 0x80;
        out.push_back(b);
    } while (length);
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(MessageEnd);
    return out;
}

std::optional<std::string> Decode(const std::uint8_t* data, std::size_t size, std::string* why) {
    Reader r(data, size);
    std::uint8_t type = 0;
    std::int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
    if (!r.Byte(type) || type != SerializedStreamHeader) return Fail(why, "no stream header");
    if (!r.Int32(rootId) || !r.Int32(headerId) || !r.Int32(major) || !r.Int32(minor))
        return Fail(why, "stream header cut short");
    if (major != 1 || minor != 0) return Fail(why, "unknown stream version");
    std::optional<std::string> root;
    for (;;) {
        if (!r.Byte(type)) return Fail(why, "no message end");
        if (type == MessageEnd) break;
        if (type != BinaryObjectString) return Fail(why, "the root is not a string");
        std::int32_t id = 0;
        std::size_t length = 0;
        std::string text;
        if (!r.Int32(id)) return Fail(why, "string record cut short");
        if (!r.Length(length)) return Fail(why, "bad string length");
        if (!r.Bytes(length, text)) return Fail(why, "string longer than the file");
        // Strings with other ids are only stepped over. If the root id occurs more than once, the
        // last one wins.
        if (id == rootId) root = std::move(text);
    }
    if (!r.AtEnd()) return Fail(why, "bytes after the message end");
    // An empty root string passes this test; only a stream without a matching id fails it.
    if (!root) return Fail(why, "no root string");
    return root;
}

} // namespace Nrbf
