#pragma once
// The computer opponent's model of each unit type and spell of the game, chosen by the class of the
// unit's scene half and of the spell: every unit type's normal shot and the six castable spells. The
// trench never acts and the shield is never cast by the bot; both keep the base models.
namespace app {

/// Once, with the component registration.
void RegisterBotModels();

} // namespace app
