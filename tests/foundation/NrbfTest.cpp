/*
 * Checks Nrbf's wrapping of one string in a binary stream: a 17-byte header, a string record with
 * its id, a variable-length size, the text and an end byte. Encode is held to exact bytes, and
 * Decode has to return the text or refuse with a reason.
 */
#include "foundation/Nrbf.h"

#include <gtest/gtest.h>

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> v;
    for (int b : list)
        v.push_back(static_cast<std::uint8_t>(b));
    return v;
}
} // namespace

TEST(Nrbf, EncodesTheSaveLayoutByteForByte) {
    const std::string json = R"({"Side":0})";
    const auto want = [&] {
        auto v = Bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0x06, 1, 0, 0, 0, 10});
        v.insert(v.end(), json.begin(), json.end());
        v.push_back(0x0B);
        return v;
    }();
    EXPECT_EQ(Nrbf::Encode(json), want);
}

TEST(Nrbf, ALongTextTakesATwoByteLength) {
    const std::string text(300, 'x'); // 300 = 0b10'0101100 -> 0xAC 0x02
    const auto bytes = Nrbf::Encode(text);
    // The size starts at byte 22: 17 of header, 1 of record type and 4 of object id.
    EXPECT_EQ(bytes[22], 0xAC);
    EXPECT_EQ(bytes[23], 0x02);
    EXPECT_EQ(bytes.size(), 22u + 2 + 300 + 1);
    EXPECT_EQ(Nrbf::Decode(bytes.data(), bytes.size()), text);
}

TEST(Nrbf, RejectsStreamsThatAreNotAStringRoot) {
    const auto good = Nrbf::Encode("{}");
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    auto cut = good;
    cut.resize(good.size() - 3);
    auto longer = good;
    longer[22] = 0x7F; // length beyond the file
    auto huge = good;
    // Makes the size five bytes long. Seven bits from each give 35 bits, more than a 32-bit length
    // can hold.
    huge.insert(huge.begin() + 23, {0xFF, 0xFF, 0xFF, 0x7F});
    huge[22] = 0xFF;
    auto other = good;
    other[17] = 0x04; // a class record
    auto trailing = good;
    trailing.push_back(0);
    const Case cases[] = {
        {"empty", {}},           {"cut short", cut},           {"length past the end", longer}, {"huge length", huge},
        {"not a string", other}, {"trailing bytes", trailing}, {"text file", Bytes({'{', '}'})}};
    for (const auto& c : cases) {
        std::string why;
        EXPECT_FALSE(Nrbf::Decode(c.bytes.data(), c.bytes.size(), &why)) << c.name;
        // A refusal has to say why, whichever check caught it.
        EXPECT_FALSE(why.empty()) << c.name;
    }
}
