/*
 * Turns a game log call into one record of the engine log, at info or error level. The category
 * overloads look their prefix up from the category number, while the string-prefix overloads take
 * it from the caller. Both end in a private writer that does no gating of its own, so whoever
 * calls a writer has to test HasTag first.
 */
#include "foundation/GameDebug.h"

#include "engine/core/Log.h"
#include "foundation/GamePlayBalance.h"

bool GameDebug::HasTag(std::uint32_t category) {
    const std::uint32_t word = GamePlayBalance::Instance().debug;
    // Comparing with category rather than with zero demands all its bits: with a word of 5,
    // category 5 passes, but category 3 leaves 1 and fails. Category 0 passes under every word.
    return (category & word) == category;
}

std::string_view GameDebug::GetPrefix(std::uint32_t category) {
    switch (category) {
    case Physics:
        return "Physics: ";
    case Logic:
        return "Logic Simulation: ";
    case Visual:
        return "Visual Simulation: ";
    case TODO:
        return "TODO: ";
    case Match:
        return "Match: ";
    case Socket:
        return "Socket: ";
    case Managers:
        return "Managers: ";
    case StartUp:
        return "Start Up: ";
    // Buff, Custom, Restful and combined bits end up here, so their lines carry no prefix.
    default:
        return "";
    }
}

void GameDebug::Log(std::string_view text, std::uint32_t category) {
    if (HasTag(category)) Write(false, GetPrefix(category), text);
}

void GameDebug::LogError(std::string_view text, std::uint32_t category) {
    if (HasTag(category)) Write(true, GetPrefix(category), text);
}

void GameDebug::Log(std::string_view text, std::string_view prefix) {
    if (HasTag(Custom)) WriteCustom(false, prefix, text);
}

void GameDebug::LogError(std::string_view text, std::string_view prefix) {
    if (HasTag(Custom)) WriteCustom(true, prefix, text);
}

void GameDebug::Write(bool error, std::string_view prefix, std::string_view text) {
    if (error)
        engine::log::Error("{}{}", prefix, text);
    else
        engine::log::Info("{}{}", prefix, text);
}

// Adds the space that GetPrefix's own strings already end in.
void GameDebug::WriteCustom(bool error, std::string_view prefix, std::string_view text) {
    if (error)
        engine::log::Error("{} {}", prefix, text);
    else
        engine::log::Info("{} {}", prefix, text);
}
