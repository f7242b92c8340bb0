#include "deck/DeckLists.h"

#include <cctype>

namespace TacticsSystem {

bool MostlyVertical(const engine::PointerEvent& e) { return std::abs(e.delta.x) < std::abs(e.delta.y); }

std::string NameKey(std::string balanceName) {
    std::transform(balanceName.begin(), balanceName.end(), balanceName.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return balanceName;
}

void DestroyChildren(engine::Object* parent) {
    if (!parent) return;
    // Switched off at once, so that layouts and hit tests skip them until they are gone.
    for (const auto& child : parent->Children()) {
        child->SetActive(false);
        engine::Object::Destroy(child.get());
    }
}

} // namespace TacticsSystem
