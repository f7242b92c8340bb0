/*
 * Carries commands to and from JSON. CommandConverter::Read finds the maker registered for the
 * ClassType, has it build an empty command, checks the Type against that command and then lets its
 * virtual Read fill in the members; Write goes the other way through the virtual Write. Makers
 * must therefore be registered before the first command is read. The free functions are the shared
 * member readers, and they report a bad member by throwing ReadError.
 */
#include "battle/logic/Command.h"

#include "foundation/Preferences.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

namespace CommandSystem {

// The local side is only a starting value: Read replaces it with the sender's when the JSON has
// one.
Command::Command(std::string classType) : ClassType(std::move(classType)), Side(Preferences::Side()) {}

void Command::Write(nlohmann::json& out) const {
    out["ClassType"] = ClassType;
    out["Side"] = static_cast<int>(Side);
    out["Type"] = static_cast<int>(Type());
}

void Command::Read(const nlohmann::json& in) {
    if (const auto* v = FindMember(in, "ClassType"); v && v->is_string()) ClassType = v->get<std::string>();
    if (const auto* v = FindMember(in, "Side"); v && v->is_number_integer()) {
        const int side = v->get<int>();
        // Checked before the cast, so that a number from the wire can't become a Side outside the
        // two board sides.
        if (side != 0 && side != 1) throw CommandConverter::ReadError("Side");
        Side = static_cast<::Side>(side);
    }
}

const nlohmann::json* FindMember(const nlohmann::json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    // A null member counts as absent, and an exact match ends the search even then. The pointer
    // returned points into the object and is valid only as long as that is.
    if (auto it = object.find(name); it != object.end()) return it->is_null() ? nullptr : &*it;
    const auto same = [&](const std::string& key) {
        // The sizes are compared first because std::equal reads as many characters from name as
        // the key has.
        return key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    for (auto it = object.begin(); it != object.end(); ++it)
        if (same(it.key())) return it->is_null() ? nullptr : &*it;
    return nullptr;
}

void ReadInt(const nlohmann::json& in, const char* field, int& value) {
    const auto* v = FindMember(in, field);
    if (!v) return;
    if (!v->is_number_integer()) throw CommandConverter::ReadError(field);
    value = v->get<int>();
}

void ReadInts(const nlohmann::json& in, const char* field, std::vector<int>& values) {
    const auto* list = FindMember(in, field);
    if (!list) return;
    if (!list->is_array()) throw CommandConverter::ReadError(field);
    // The list is replaced, not added to, so an empty array empties it. If a later element is bad,
    // the elements before it stay in values when the error is thrown.
    values.clear();
    for (const auto& v : *list) {
        if (!v.is_number_integer()) throw CommandConverter::ReadError(field);
        values.push_back(v.get<int>());
    }
}

std::pair<int, int> ReadPoint(const nlohmann::json& point, const char* field, const char* x, const char* y) {
    const auto* px = FindMember(point, x);
    const auto* py = FindMember(point, y);
    // Unlike the other readers, this one needs both members: a point with only one coordinate is
    // an error.
    if (!px || !py || !px->is_number_integer() || !py->is_number_integer()) throw CommandConverter::ReadError(field);
    return {px->get<int>(), py->get<int>()};
}

std::map<std::string, CommandConverter::Maker>& CommandConverter::Makers() {
    // Built on first use, so registering works even from another file's static initialisers.
    static std::map<std::string, Maker> makers;
    return makers;
}

// Registering a name again replaces its earlier maker.
void CommandConverter::Register(const std::string& classType, Maker maker) { Makers()[classType] = std::move(maker); }

bool CommandConverter::IsRegistered(const std::string& classType) { return Makers().contains(classType); }

std::unique_ptr<Command> CommandConverter::Read(const nlohmann::json& in) {
    if (in.is_null()) return nullptr;
    if (!in.is_object()) throw ReadError("ClassType");
    const auto* classType = FindMember(in, "ClassType");
    if (!classType || !classType->is_string()) throw ReadError("ClassType");
    auto maker = Makers().find(classType->get<std::string>());
    if (maker == Makers().end()) throw ReadError("no command class " + classType->get<std::string>());
    const auto* type = FindMember(in, "Type");
    if (!type || !type->is_number_integer()) throw ReadError("Type");
    const int kind = type->get<int>();
    std::unique_ptr<Command> command = maker->second();
    // Only an instance can tell its kind, so the command is made before the Type is judged. For a
    // spell class 3 passes and 2 throws; for a shooter's class 3 throws, and 0 throws for both.
    const bool spell = command->Type() == CommandType::SpellAction;
    // The kind of constructor the Type asks for must be the class's own: a spell's (3) or a shooter's (1, 2).
    if (kind < 1 || kind > 3 || (kind == 3) != spell) throw ReadError("Type");
    try {
        command->Read(in);
    } catch (const nlohmann::json::exception& e) {
        // Callers then have one error type to catch. A ReadError thrown by a member reader isn't a
        // JSON exception and passes through with its field name.
        throw ReadError(e.what());
    }
    return command;
}

nlohmann::json CommandConverter::Write(const Command& command) {
    nlohmann::json out = nlohmann::json::object();
    command.Write(out);
    return out;
}

} // namespace CommandSystem
