#pragma once
// The fifteen unit types in the program: their components and commands by name, and the maker of each
// kind's scene half in the battle catalog, built from the template its balance entry names.
namespace app {

/// Once, with the component registration and after the battle's.
void RegisterUnits();

} // namespace app
