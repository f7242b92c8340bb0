// The panel as a player sees it, in both languages and in the middle of a drag, saved as pictures (into
// $ZELKORA_SCREENSHOTS, else ./screens).
#include "deck/DeckFixture.h"

namespace {

using namespace deckfixture;
using Localization::Language;

// Shot may be called several times in a test. A picture that can't be written is reported under
// its name by EXPECT, and the test goes on to the next one.
struct DeckScreens : DeckFixture {
    void Shot(const std::string& name) {
        const char* folder = std::getenv("ZELKORA_SCREENSHOTS");
        // An empty variable counts as unset, so the folder name is never blank. "screens" is
        // relative to the directory the program was started in.
        const std::filesystem::path out = folder && *folder ? folder : "screens";
        std::filesystem::create_directories(out);
        EXPECT_TRUE(h->Screenshot((out / name).string())) << name;
    }
};

TEST_F(DeckScreens, PanelInBothLanguagesAndMidDrag) {
    OpenPanel();
    h->StepSeconds(0.5f);
    // The order matters: Persian comes last and stays set, so the drag and drawer pictures further
    // down are Persian too, as their "-fa" names say.
    for (auto language : {Language::EN, Language::FA}) {
        Localization::LocalizationManager::Instance().SetLanguage(language);
        h->Step(2);
        Shot(std::string("deck-") + (language == Language::FA ? "fa" : "en") + ".png");
    }
    // Carry the tank from the list toward the grid and stop over a cell.
    const auto& tank = OwnedOf(4);
    // Both points are worked out before the press, so the path doesn't depend on anything the drag
    // itself moves.
    const glm::vec2 from = At(Entry(tank.UUID)), to = At(Cell(3, 1));
    h->PressAt(from);
    // Ten moves with a frame after each, so the panel sees a path and not a jump. i = 1 is a tenth
    // of the way, and i = 10 lands on the cell.
    for (int i = 1; i <= 10; ++i) {
        h->MoveTo(from + (to - from) * (static_cast<float>(i) / 10));
        h->Step();
    }
    // Without a clone under the pointer the next picture would show no drag, so the test ends
    // here.
    ASSERT_TRUE(panel->cloneObj->IsCloning());
    Shot("deck-drag-fa.png");
    h->ReleaseAt(to);
    h->Step(2);
    EXPECT_FALSE(panel->cloneObj->IsCloning());

    panel->showSpellButton->ForceIsOpen(true);
    h->StepSeconds(1.2f);
    Shot("deck-drawer-fa.png");
}

TEST_F(DeckScreens, PanelFitsWideAndSquareScreens) {
    for (glm::ivec2 size : {glm::ivec2{1600, 720}, glm::ivec2{1024, 768}}) {
        // The fixture is already running when the body begins. The new size is set between Stop
        // and Start so that the restarted app opens with it.
        Stop();
        window = size;
        Start(false);
        OpenPanel();
        h->StepSeconds(0.5f);
        Shot("deck-" + std::to_string(size.x) + "x" + std::to_string(size.y) + ".png");
    }
}

TEST_F(DeckScreens, TheRightBoardWithMachines) {
    Preferences::SetSide(::Side::Right);
    OpenPanel();
    h->StepSeconds(0.5f);
    Drag(Entry(OwnedOf(15).UUID), Cell(0, 3));
    Drag(Entry(OwnedOf(4).UUID), Cell(5, 5));
    // The two drags have to use up every unit slot, or the picture would show a half-filled board.
    ASSERT_EQ(panel->DeckUnitUsedCapacity, panel->UnitSlots);
    Shot("deck-right-en.png");
}

TEST_F(DeckScreens, EveryUnitNameFitsItsCard) {
    OpenPanel();
    const auto& entries = TacticsSystem::StoredUnitsManager::Instance->StoredUnits;
    ASSERT_FALSE(entries.empty());
    // One label, the first entry's, stands in for every card: each name is put into it in turn and
    // measured against its width.
    engine::Text* label = entries.front()->UnitName.Get();
    ASSERT_NE(label, nullptr);
    // A copy, because the label's own style is replaced and put back for each name.
    const engine::TextStyle style = label->Style();
    ASSERT_TRUE(style.fit);
    const float room = label->CurrentRect().width;
    for (auto language : {Language::EN, Language::FA}) {
        Localization::LocalizationManager::Instance().SetLanguage(language);
        h->Step();
        for (const auto& unit : UnitBalanceManager::Instance().data) {
            const std::string name =
                Localization::LocalizationManager::Instance().GetText(TacticsSystem::NameKey(unit.GetName()));
            label->SetText(name);
            // At the smallest size the fit may take, the name still fits on one line.
            engine::TextStyle smallest = style;
            // With fitting off, the text is measured at exactly fitMin and isn't scaled to suit
            // the card.
            smallest.fit = false;
            smallest.fontSize = style.fitMin;
            label->SetStyle(smallest);
            EXPECT_LE(label->PreferredSize().x, room) << name;
            label->SetStyle(style);
        }
    }
}

} // namespace
