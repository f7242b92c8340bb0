#pragma once
// The records of deck building. A working unit deck is a list of placements: an owned army rooted at a
// cell (X, Y) of the board, covering the further cells of its footprint (offsets from the root, (0, 0) the
// root itself). The grid shown is rebuilt from that list after every edit. A spell deck is a list of owned
// spell records; each takes `space` units of the deck's spell room. Copies are deep.
#include "server/Records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TacticsSystem {

using ServerConnection::UserArmy;
using ServerConnection::UserDeck;

/// The balance id of an owned army (its server army's id).
std::uint32_t ArmyId(const UserArmy& army);
bool IsSpell(const UserArmy& army);

/// A cell, or a footprint offset.
struct Coord {
    int x = 0, y = 0;
    Coord() = default;
    Coord(int x, int y) : x(x), y(y) {}
    friend bool operator==(const Coord&, const Coord&) = default;
};

/// A unit as the panel shows it: the owned army and its footprint offsets, in the balance's order.
struct Data {
    UserArmy army;
    std::vector<Coord> coords;
    explicit Data(const UserArmy& owned);
};

/// One placement of the working deck: the owned army with this uuid is rooted at (X, Y).
struct UnitCoords {
    std::uint32_t X = 0, Y = 0;
    std::string UUID;
    UnitCoords() = default;
    UnitCoords(std::uint32_t x, std::uint32_t y, std::string uuid) : X(x), Y(y), UUID(std::move(uuid)) {}
};

struct TacticDeckData {
    std::vector<UnitCoords> data;
    TacticDeckData() = default;
    /// The deck's units (not its spells), in deck order.
    explicit TacticDeckData(const UserDeck& deck);
};

struct SpellCoords {
    UserArmy spell;
};

struct TacticDeckSpellData {
    std::vector<SpellCoords> data;
    TacticDeckSpellData() = default;
    /// The deck's spells, in deck order; their x and y are not read.
    explicit TacticDeckSpellData(const UserDeck& deck);
};

/// A spell as the panel shows it, with the room it takes.
struct SpellData {
    UserArmy army;
    int space = 0;
    explicit SpellData(const UserArmy& owned);
};

/// The account's owned army with this uuid, or null.
const UserArmy* FindOwned(const std::string& uuid);

} // namespace TacticsSystem
