#pragma once
// The realtime server's rules, apart from the wire: registration, matchmaking, the numbered tick log of each
// match, time-ups, and the verdict. It is driven from one thread: Connected, Event and Disconnected as the
// sockets report them, and Tick as time passes (the Clock decides what time it is).
//
// Turn numbers: a match's log starts empty at number 0. A client's tick carries the last number N it saw and
// is relayed to both players as N + 1. Against a person, player one moves when N is even and player two when
// it is odd. Against the computer the person sends both sides' ticks.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace backend {

class Accounts;
class Clock;

class Realtime {
public:
    /// Where events go: a session is one socket.io connection.
    class Transport {
    public:
        virtual ~Transport() = default;
        virtual void Emit(std::uint64_t session, const std::string& event, const nlohmann::ordered_json& payload) = 0;
        /// The same event to several sessions (a transport may encode it once).
        virtual void EmitAll(const std::vector<std::uint64_t>& targets, const std::string& event,
                             const nlohmann::ordered_json& payload) {
            for (auto session : targets)
                Emit(session, event, payload);
        }
    };

    Realtime(Accounts& accounts, const Clock& clock, Transport& transport, std::uint64_t seed = 0);
    ~Realtime();

    /// A connection opened; `account` is the one whose token came with the handshake, if any.
    void Connected(std::uint64_t session, std::optional<std::uint32_t> account);
    /// An event with its first argument.
    void Event(std::uint64_t session, const std::string& name, const nlohmann::ordered_json& argument);
    void Disconnected(std::uint64_t session);
    /// Runs whatever has come due: bot matches, time-ups, standing claims.
    void Tick();

    /// Ids of the computer players start here; they are never account ids.
    static constexpr std::uint32_t kBotBase = 4'000'000'000u;

    size_t OpenMatches() const { return matches.size(); }

private:
    struct Match;
    struct Player {
        std::uint64_t session = 0; // 0 while not registered on any connection
        std::string room;          // the unfinished match, if any
        bool queued = false;
        double queuedAt = 0;
        std::string matchName;
        nlohmann::ordered_json missedVerdict; // a verdict reached while the player was away
        // The verdict of the player's last finished match, by its UUID: sent to a repeated "end-match", for
        // a verdict emitted into a connection that had died unnoticed is lost.
        std::string lastUuid;
        std::string lastRoom;
        nlohmann::ordered_json lastVerdict;
    };
    struct Session {
        std::optional<std::uint32_t> account;
        bool registered = false;
        std::string token; // the realtime token, once registered
    };

    void Err(std::uint64_t session, const std::string& message);
    void Register(std::uint64_t session, Session& s, const nlohmann::ordered_json& payload);
    void FindMatch(std::uint32_t account, const nlohmann::ordered_json& payload, bool bot);
    void CancelMatch(std::uint64_t session, std::uint32_t account, const nlohmann::ordered_json& payload);
    void Action(std::uint64_t session, std::uint32_t account, const nlohmann::ordered_json& tick);
    void GetTicks(std::uint64_t session, std::uint32_t account, const nlohmann::ordered_json& tick);
    void EndMatch(std::uint64_t session, std::uint32_t account, const nlohmann::ordered_json& report);

    void StartMatch(std::uint32_t one, std::uint32_t two, bool bot, const std::string& matchName);
    void Relay(Match& m, nlohmann::ordered_json tick);
    void Finish(Match& m, std::uint32_t winner);
    void Concede(std::uint32_t account);
    void Send(std::uint32_t account, const std::string& event, const nlohmann::ordered_json& payload);
    Match* MatchOf(std::uint32_t account);

    Accounts& accounts;
    const Clock& clock;
    Transport& transport;
    std::mt19937_64 random;
    std::map<std::uint64_t, Session> sessions;
    std::map<std::uint32_t, Player> players;
    std::map<std::string, std::unique_ptr<Match>> matches; // by room
    std::vector<std::uint32_t> queue;                      // waiting players, oldest first
    std::uint32_t nextMatchId = 1;
};

} // namespace backend
