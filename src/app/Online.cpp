/*
 * Joins the match modes and the menu to the one SocketConnectionManager. The menu sends and
 * listens through GameRealtime, and a found match goes back through HandOverMatch, which stores
 * the start configuration and tells the shared channel which room to expect.
 */
#include "app/Online.h"

#include "battle/match/BotMatchMode.h"
#include "battle/match/QuickPlayMatchMode.h"
#include "battle/match/SocketMatchChannel.h"
#include "menu/Realtime.h"
#include "server/SocketConnectionManager.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {

/// The menu's view of the game's connection: the envelope carries the realtime token of the last
/// registration.
class GameRealtime final : public Menu::RealtimeLink {
public:
    GameRealtime() {
        SocketConnectionManager::Instance().OnDisconnected.Subscribe(life, [this] { OnDropped.Invoke(); });
    }
    void Emit(const std::string& event, const nlohmann::json& payload) override {
        // Each inner list is a string followed by a value, so the JSON library makes an object of
        // them. The token is read at every send, so a new registration shows at once.
        const nlohmann::json envelope{{"payload", payload}, {"token", SocketConnectionManager::Instance().Token}};
        SocketConnectionManager::Instance().EmitJson(event, envelope.dump());
    }
    void On(const std::string& event, Handler handler) override {
        SocketConnectionManager::Instance().On(event, std::move(handler));
    }
    bool Connected() const override { return SocketConnectionManager::Instance().Connected(); }

private:
    // Ties the subscription made in the constructor, which captures this, to the object's
    // lifetime.
    engine::LifeToken life = engine::MakeLifeToken();
};

} // namespace

void ConnectOnline() {
    using namespace GameplaySystem::Modes;
    // All of these live for the whole program.
    static SocketMatchChannel channel;
    static QuickPlayMatchMode quickPlay(channel);
    static BotMatchMode bot(channel);
    static GameRealtime link;
    // A static's initializer runs once, so Install isn't repeated when ConnectOnline is called
    // again.
    static const bool installed = (channel.Install(), true);
    (void)installed;
    auto& modes = MatchModeContainer::Instance();
    modes.quickPlayeMatchMode = &quickPlay;
    modes.BotMatchMode = &bot;
    Menu::RealtimeLink::SetCurrent(&link);
    // With isBot true only BotMatchMode's configuration is replaced and quick play's keeps its old
    // value. The lambda needs no capture because the channel is static.
    Menu::HandOverMatch = [](const ServerConnection::StartMatchResponde& start, bool isBot) {
        (isBot ? BotMatchMode::startMatchConfig : QuickPlayMatchMode::startMatchConfig) =
            SocketMatchChannel::ToStartConfig(start);
        channel.Expect(start.RoomID);
    };
}

} // namespace app
