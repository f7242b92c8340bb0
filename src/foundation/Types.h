#pragma once
// Small enums shared by every layer of the game. Their numbers travel in saves and on the wire.

/// Which army: the local player's or the other one.
enum class Team : int { Player = 0, Opponent = 1 };

/// The half of the battlefield the local player's units stand on.
enum class Side : int { Left = 0, Right = 1 };
