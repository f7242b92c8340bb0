#pragma once
// A player's action in a match: which unit or spell, and the aim (an angle in whole degrees, a logic point,
// a target's entity id). It is small so that it travels as JSON, and it gives the same outcome on every
// device that executes it against the same logic world.
//
// On the wire a command is one object: "ClassType" (its class's name, "Namespace.Outer+Nested"), "Side"
// (the sender's board side), "Type" and the members of its kind and class. The kinds and the concrete
// classes live above the rules; each concrete class registers its maker here by its ClassType.
#include "battle/logic/Bullet.h"
#include "foundation/Types.h"

#include <boost/container/small_vector.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Logic {
class IMatch;
}

namespace CommandSystem {

enum class CommandType : int { TimeUp = 0, UnitAction = 1, UltimateAction = 2, SpellAction = 3 };

class Command {
public:
    /// Side is this device's board side: a command keeps the side of the device that built it.
    explicit Command(std::string classType);
    virtual ~Command() = default;

    std::string ClassType;
    ::Side Side;

    virtual CommandType Type() const = 0;
    /// Runs the command against the match's logic world and queues its playback.
    virtual void Execute(Logic::IMatch& gamePlayManager) = 0;
    /// Turns the command into the other half of the board: angles d -> 180 - d, points x -> 2 middle - x.
    virtual void ViseVersa() {}
    /// Why no device of the game could have built this command (a list longer than its kind ever sends,
    /// a heal other than the record's), or null. A command from the wire is checked before it runs.
    virtual const char* Implausible(Logic::IMatch& match) const {
        (void)match;
        return nullptr;
    }

    /// Writes ClassType, Side and Type; a kind or class adds its members after calling its base.
    virtual void Write(nlohmann::json& out) const;
    /// Reads the members present (ClassType and Side here); one that is absent keeps its value.
    virtual void Read(const nlohmann::json& in);
};

/// A normal shot's bullets, in firing order. A shot fires a handful, held in place: a dry run allocates
/// no list.
using ShotBullets = boost::container::small_vector<std::shared_ptr<Logic::Bullet>, 8>;

/// What a normal shot resolved. The bullets hold their hits and start and end points.
struct UnitExecuteResult {
    int ShooterID = 0;
    ShotBullets Bullets;
    bool IsPerfectShot = false;
    std::uint8_t PerfectShotCount = 0; // the battery the shot earns, when perfect

    UnitExecuteResult() = default;
    /// Perfect when the count is above 0; a count below 0 is not perfect.
    UnitExecuteResult(int shooterID, ShotBullets bullets, int perfectShotCount)
        : ShooterID(shooterID), Bullets(std::move(bullets)), IsPerfectShot(perfectShotCount > 0),
          PerfectShotCount(static_cast<std::uint8_t>(perfectShotCount > 255 ? 255
                                                     : perfectShotCount > 0 ? perfectShotCount
                                                                            : 0)) {}
    UnitExecuteResult(int shooterID, ShotBullets bullets, bool isPerfectShot)
        : ShooterID(shooterID), Bullets(std::move(bullets)), IsPerfectShot(isPerfectShot), PerfectShotCount(1) {}
};

struct UltimateExecuteResult {
    int ShooterID = 0;
    std::vector<std::shared_ptr<Logic::Bullet>> Bullets;
    /// The Trench's ultimate heals itself and fires nothing: its heal, and no bullets.
    std::optional<Logic::HealResult> HealData;
    UltimateExecuteResult() = default;
    UltimateExecuteResult(int shooterID, std::vector<std::shared_ptr<Logic::Bullet>> bullets)
        : ShooterID(shooterID), Bullets(std::move(bullets)) {}
};

/// Reads commands from JSON by their ClassType.
class CommandConverter {
public:
    /// A command that cannot be read: no "ClassType" (the message is "ClassType"), a name of no command
    /// class, or a "Type" that does not fit the class.
    struct ReadError : std::runtime_error {
        using std::runtime_error::runtime_error;
    };
    using Maker = std::function<std::unique_ptr<Command>()>;

    /// Makes an empty command of that class; registered once for each class by the program.
    static void Register(const std::string& classType, Maker maker);
    static bool IsRegistered(const std::string& classType);
    /// Null JSON gives null; anything unreadable throws ReadError.
    static std::unique_ptr<Command> Read(const nlohmann::json& in);
    static nlohmann::json Write(const Command& command);

private:
    static std::map<std::string, Maker>& Makers();
};

/// A member by its wire name, matched exactly first and then without regard to case; null when absent.
const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name);

// The readers of a command's own members. An absent member leaves the value as it was; a member of the
// wrong form is a read error named after `field`.
void ReadInt(const nlohmann::json& in, const char* field, int& value);
void ReadInts(const nlohmann::json& in, const char* field, std::vector<int>& values);
/// A point of two whole numbers, its members named `x` and `y` on the wire.
std::pair<int, int> ReadPoint(const nlohmann::json& point, const char* field, const char* x = "X", const char* y = "Y");

} // namespace CommandSystem
