// The casting side of each spell: arming, aiming and the command sent for a cast.
#include "battle/abilities/SpellPlayback.h"
#include "battle/abilities/Spells.h"
#include "battle/abilities/Targeting.h"
#include "battle/logic/BulletStrategies.h"
#include "battle/logic/Directions.h"
#include "battle/match/GamePlayManager.h"
#include "battle/units/Aiming.h"
#include "foundation/GameDebug.h"
#include "foundation/GamePlayBalance.h"

namespace SpellSystem {

namespace {

GamePlayManager* Match() { return GamePlayManager::Instance; }

// Without a running match the command is dropped silently.
void Send(std::shared_ptr<CommandSystem::Command> command) {
    if (auto* match = Match()) match->SendCommand(std::move(command));
}

::Team Other(::Team team) { return team == ::Team::Player ? ::Team::Opponent : ::Team::Player; }

bool OnEnemyBoard(::Team team, glm::ivec2 point) {
    auto* simulation = Logic::LogicSimulation::Instance;
    return simulation && simulation->IsInGrid(Other(team), point);
}

} // namespace

// Readies a new spell for its owner. The address of the balance is kept, not a copy, so the
// balance must outlive the spell. The turn subscription is made here once, and is left out when no
// simulation or match exists yet.
void SpellBase::Setup(const SpellKindBalance& balance, int id, Logic::Uuid uuid, int index, ::Team team, int level,
                      int damage) {
    kind = &balance;
    Index = index;
    ID = id;
    UUID = std::move(uuid);
    Level = level;
    Damage = damage;
    SpellName = balance.Key();
    canSelect = true;
    Team = team;
    if (auto* simulation = Logic::LogicSimulation::Instance; simulation && simulation->Match())
        simulation->Match()->SubscribeTurnChanged(life, [this](const Logic::TurnData&) { OnTurnChanged(); });
}

// This kind of spell has no armed state: the end of the touch casts it straight away.
void ClickableSpell::Deselect(const InputManager::EndTouchData& end) {
    IsUnSelected.Invoke();
    OnAction({end.position, end.distance});
}

// Arms or disarms the spell. Board touch is switched to the opposite of the new state, but just on
// a real change, so repeating a value leaves canTouch alone. OnIsSelectedChanged runs either way.
void SelectableSpell::IsSelected(bool value) {
    if (value != _isSelected && Match()) Match()->InputManager.canTouch = !value;
    _isSelected = value;
    OnIsSelectedChanged(value);
}

// Despite its name this arms the spell: letting go of the button starts the aiming, and a later
// OnTap casts or cancels.
void SelectableSpell::Deselect(const InputManager::EndTouchData& end) {
    IsSelected(true);
    OnGetSelected({end.position, 0});
}

void SelectableSpell::OnTurnChanged() { Disarm(); }

// Ends aiming when the turn changes. It bypasses IsSelected(false), which would set canTouch to
// true.
void SelectableSpell::Disarm() {
    if (!_isSelected) return;
    // Touch is the new turn's to give: the flag is left as the turn change set it.
    _isSelected = false;
    OnIsSelectedChanged(false);
    IsUnSelected.Invoke();
}

void SelectableSpell::OnTap(glm::vec2 worldPoint, bool onOwnButton) {
    if (!_isSelected) return;
    // A second tap on the spell's own button cancels the aiming without sending a command.
    if (onOwnButton) {
        IsSelected(false);
        IsUnSelected.Invoke();
        return;
    }
    auto* match = Match();
    auto* unit = match ? InputManager::ClosestToTouch(*match, worldPoint) : nullptr;
    if (Visual::Aim::Pressed(unit, -1, SelectType() == SelectTypes::Unit, CanSelectDead()) ==
        Visual::Aim::Press::Ignore)
        return;
    // OnAction answers whether to stay armed: true after a miss, false after a cast. A cast has
    // already disarmed the spell before sending, so this second IsSelected(false) finds no change
    // and does not hand touch back while the command is running.
    IsSelected(OnAction({worldPoint, unit}));
}

// Turns a world position into a grid cell and sends the command for it. The factory runs after the
// cell has passed the board check, so a miss creates no command, and Position is filled in here
// for every spell that uses it.
template <typename Self, bool Snap>
bool PointSpell<Self, Snap>::CastAt(glm::vec2 world, bool snap,
                                    const std::function<std::shared_ptr<PointSpellCommand>()>& make) {
    glm::ivec2 point = Logic::bulletLogics::BulletStrategies::RoundToGrid(world);
    if (!snap) {
        const auto l = static_cast<float>(GamePlayBalance::Instance().logicGridSize);
        // Scales to the logic grid and rounds halves to the even number. With a grid size of 4,
        // 1.3 gives 5.2 and so 5, while 0.625 gives 2.5 and so 2.
        point = {Logic::RoundHalfEven(world.x * l), Logic::RoundHalfEven(world.y * l)};
    }
    if (!OnEnemyBoard(Team, point)) {
        GameDebug::Log("Not in side the Enemy Field", GameDebug::Logic);
        // A point off the enemy board keeps the spell armed, so the player can tap again.
        return true;
    }
    IsSelected(false); // before sending: touch stays off while the command runs
    auto command = make();
    command->Position = {point.x, point.y};
    Send(std::move(command));
    return false;
}
// The body of CastAt is in this source file, so each spell class built on PointSpell needs its
// instantiation here for other files to link.
template class PointSpell<AtomicBomb, false>;
template class PointSpell<Grenade, true>;
template class PointSpell<FireCracker, true>;

void Bomber::OnAction(const ActionResult&) {
    // The cast gives null when kind is not a Bomber balance, and the count then comes from a
    // default Balance.
    const auto* balance = dynamic_cast<const Balance*>(kind);
    auto command = std::make_shared<ActionCommand>(Team, ID, Index);
    const auto grid = GamePlayBalance::Instance().GridSize;
    command->datas = DrawCells(balance ? balance->Count : Balance().Count, {grid.x, grid.y});
    Send(std::move(command));
}

// Shared by the healing spells. Targets are picked at the moment of casting and travel inside the
// command. The command type is a parameter because ActionCommand is looked up in the scope of the
// calling class.
template <typename C>
void SendHeal(HealSpell& spell) {
    auto* match = Match();
    if (!match) return;
    auto command = std::make_shared<C>(spell.Team, spell.ID, spell.Index);
    command->datas = spell.PickTargets(*match);
    Send(std::move(command));
}

void Engineer::OnAction(const ActionResult&) { SendHeal<ActionCommand>(*this); }

void Nurse::OnAction(const ActionResult&) { SendHeal<ActionCommand>(*this); }

bool Shield::OnAction(const ActionResult& result) {
    auto* match = Match();
    // Passing Team narrows the search to the caster's side. With no unit found the spell stays
    // armed.
    auto* own = match ? InputManager::ClosestToTouch(*match, result.Position, Team) : nullptr;
    if (!own) return true;
    // Disarmed before sending: disarming afterwards would give touch back while the command runs.
    IsSelected(false);
    auto command = std::make_shared<ActionCommand>(Team, ID, Index);
    command->targetID = own->EntityID();
    Send(std::move(command));
    return false;
}

// Pastes the class name into the name of its visual command, so Shield creates a
// VisualCommand::ShieldVisualCommand from the result.
#define ZELKORA_SPELL_VISUAL(Type)                                                                                     \
    std::shared_ptr<IVisualCommand> Type::GetVisual(const SpellExecuteResult& result) {                                \
        return std::make_shared<VisualCommand::Type##VisualCommand>(result);                                           \
    }
ZELKORA_SPELL_VISUAL(AtomicBomb)
ZELKORA_SPELL_VISUAL(Grenade)
ZELKORA_SPELL_VISUAL(FireCracker)
ZELKORA_SPELL_VISUAL(Bomber)
ZELKORA_SPELL_VISUAL(Engineer)
ZELKORA_SPELL_VISUAL(Nurse)
ZELKORA_SPELL_VISUAL(Shield)
#undef ZELKORA_SPELL_VISUAL

std::unique_ptr<SpellKindBalance> MakeSpellBalance(std::string_view name) {
    // Names must match exactly, including case, and an unknown one gives null. A new spell needs
    // an entry here and in MakeSpellOfClass, or it will have a balance without a spell, or the
    // reverse.
    if (name == "AtomicBomb") return std::make_unique<AtomicBomb::Balance>();
    if (name == "Grenade") return std::make_unique<Grenade::Balance>();
    if (name == "FireCracker") return std::make_unique<FireCracker::Balance>();
    if (name == "Bomber") return std::make_unique<Bomber::Balance>();
    if (name == "Engineer") return std::make_unique<Engineer::Balance>();
    if (name == "Nurse") return std::make_unique<Nurse::Balance>();
    if (name == "Shield") return std::make_unique<Shield::Balance>();
    return nullptr;
}

namespace {
std::unique_ptr<SpellBase> MakeSpellOfClass(std::string_view name) {
    if (name == "AtomicBomb") return std::make_unique<AtomicBomb>();
    if (name == "Grenade") return std::make_unique<Grenade>();
    if (name == "FireCracker") return std::make_unique<FireCracker>();
    if (name == "Bomber") return std::make_unique<Bomber>();
    if (name == "Engineer") return std::make_unique<Engineer>();
    if (name == "Nurse") return std::make_unique<Nurse>();
    if (name == "Shield") return std::make_unique<Shield>();
    return nullptr;
}
} // namespace

// Returns null for an unknown name, in which case the log line ends without a type. The spell that
// comes back is not ready for use until Setup has run.
std::unique_ptr<SpellBase> MakeSpell(std::string_view name) {
    auto spell = MakeSpellOfClass(name);
    GameDebug::Log("Spell Type Found " + (spell ? "SpellSystem." + std::string(name) : std::string()),
                   GameDebug::Logic);
    return spell;
}

} // namespace SpellSystem
