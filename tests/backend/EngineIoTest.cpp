/*
 * Checks the text framing of Engine.IO polling payloads and Socket.IO packets, in both directions
 * and with malformed input.
 */
#include "backend/EngineIo.h"

#include <gtest/gtest.h>

namespace backend::eio {
namespace {

TEST(EngineIo, PollingLengthsCountUtf16Units) {
    std::string packet = R"(42["echo","سلام😀"])";
    // 11 units up to the text, 4 Arabic letters, 2 for the emoji's surrogate pair and 2 to close
    // make 19.
    EXPECT_EQ(Utf16Length(packet), 19u);
    std::string body = EncodePayload({"3", packet});
    EXPECT_EQ(body, "1:319:" + packet);
    auto back = DecodePayload(body);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, (std::vector<std::string>{"3", packet}));
    // The last one claims 20 units where 19 follow.
    for (const std::string& broken :
         {std::string("5:2"), std::string("x:2"), std::string("2"), std::string(":2"), "20:" + packet})
        EXPECT_FALSE(DecodePayload(broken)) << broken;
}

TEST(EngineIo, SocketPackets) {
    auto event = ParseSocketPacket(R"(2["action",{"payload":{"turnNumber":3}},2])");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->name, "action");
    EXPECT_EQ(event->argument["payload"]["turnNumber"], 3);
    // The first 2 marks an event; the digits after it, 12, are the acknowledgement number.
    auto acked = ParseSocketPacket(R"(212["ping"])");
    ASSERT_TRUE(acked);
    EXPECT_EQ(acked->ack, 12);
    EXPECT_TRUE(acked->argument.is_null());
    EXPECT_FALSE(ParseSocketPacket(R"(2/admin,["x"])"));
    EXPECT_FALSE(ParseSocketPacket("2[1]"));
    EXPECT_FALSE(ParseSocketPacket("2{"));
    EXPECT_EQ(EventPacket("register", {{"userID", 4}}), R"(42["register",{"userID":4}])");
}

} // namespace
} // namespace backend::eio
