// The server records on arbitrary replies: every decode answers a record or a message, never crashes, and
// what decodes writes out and reads back as the same JSON.
#include "server/Commands.h"
#include "server/Wire.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

template <typename T>
void RoundTrip(std::string_view text) {
    std::string error;
    const auto value = ServerConnection::Wire::Decode<T>(text, &error);
    if (!value) return;
    const std::string written = ServerConnection::Wire::Encode(*value);
    const auto again = ServerConnection::Wire::Decode<T>(written, &error);
    if (!again || ServerConnection::Wire::Encode(*again) != written) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using namespace ServerConnection;
    RoundTrip<User>(text);
    RoundTrip<std::vector<Reward>>(text);
    RoundTrip<ShopPack>(text);
    RoundTrip<std::vector<Config>>(text);
    RoundTrip<Tick>(text);
    RoundTrip<StartMatchResponde>(text);
    RoundTrip<LeaderBoard>(text);
    RoundTrip<UserSeason>(text);
    std::string error;
    (void)Wire::DecodeObjectOrText<ChestConfig>(RawJson{std::string(text)}, &error);
    return 0;
}
