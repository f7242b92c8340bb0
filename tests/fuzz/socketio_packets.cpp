// The realtime wire decoders on arbitrary bytes: a long-polling body, one transport packet and one event
// message. Each answers a value or nothing, and whatever decodes encodes back to the same thing.
//
// A fuzz run writes what it finds into its first folder: give it a scratch folder first and this corpus
// second (fuzz-socketio_packets NEW_DIR tests/fuzz/corpus/socketio_packets), then copy in only what is worth
// keeping.
#include "engine/network/SocketIoPackets.h"

#include <cstdint>

using namespace engine::network::wire;

namespace {
void CheckMessage(std::string_view text) {
    auto m = DecodeMessage(text);
    if (!m || m->type != MessageType::Event) return;
    auto back = DecodeMessage(EncodeMessage(*m));
    if (!back || back->type != m->type || back->nsp != m->nsp || back->id != m->id || back->data != m->data)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto packets = DecodePayload(text)) {
        auto again = DecodePayload(EncodePayload(*packets));
        if (!packets->empty() && (!again || *again != *packets)) __builtin_trap();
        for (const auto& p : *packets)
            if (p.type == PacketType::Message && !p.binary) CheckMessage(p.data);
    }
    if (auto packet = DecodePacket(text); packet && EncodePacket(*packet) != text) __builtin_trap();
    CheckMessage(text);
    return 0;
}
