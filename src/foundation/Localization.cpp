/*
 * Fills one text table per language, answers key lookups from the current language's table and
 * repaints the bound components. `currentData` points into the `data` vector, so code that adds or
 * removes languages has to look it up again before the next lookup. SetLanguage stores the
 * language and that pointer first and raises the event last, so a binding that repaints in the
 * event already reads the new table. LocalizationObject keeps its own subscription; the follower
 * components get theirs from LanguageFollower and supply only a Repaint.
 */
#include "foundation/Localization.h"

#include "engine/assets/Assets.h"
#include "engine/scene/Object.h"
#include "engine/text/Font.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "foundation/GameDebug.h"
#include "foundation/Preferences.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fmt/format.h>
#include <utility>

namespace Localization {

namespace {

// Returns a view into the caller's characters, so it must not outlive them. A string of spaces
// gives an empty view.
std::string_view Trim(std::string_view s) {
    // The cast matters for Persian text: its UTF-8 bytes are negative where char is signed, and
    // std::isspace is undefined for those.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Keys are ASCII; lower-casing leaves every other byte alone.
bool SameKey(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    // With both ends given, std::equal also compares lengths: " Play " matches "play", but "play"
    // does not match "play2".
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// Problems go to `ctx` and never stop the load: an unreadable file gives no entries, a bad entry
// costs only itself.
std::vector<LocalizationManager::DataPerKey> ReadTable(const std::string& asset, engine::LoadContext& ctx,
                                                       const std::string& field) {
    std::vector<LocalizationManager::DataPerKey> out;
    std::string error;
    auto text = engine::Assets::ReadText(asset, &error);
    if (!text) {
        ctx.Error(field, error);
        return out;
    }
    // Parsed in file order: the first of two keys that differ only in case is the one found.
    auto table = nlohmann::ordered_json::parse(*text, nullptr, false);
    // Parsing runs with exceptions off, so malformed JSON arrives here as a discarded value, which
    // is no object either.
    if (!table.is_object()) {
        ctx.Error(field, asset + " must be a JSON object of key to text");
        return out;
    }
    for (auto& [key, value] : table.items()) {
        if (!value.is_string()) {
            ctx.Error(field, fmt::format("{}: '{}' must be a text", asset, key));
            continue;
        }
        out.push_back({key, value.get<std::string>()});
    }
    return out;
}

// A table is one file, or a folder whose files (in name order) each hold one area's texts.
std::vector<LocalizationManager::DataPerKey> ReadTables(const std::string& asset, engine::LoadContext& ctx,
                                                        const std::string& field) {
    std::error_code ec;
    const auto folder = engine::Assets::PathOf(asset);
    // With an error code nothing is thrown for a missing path: it counts as no folder, and
    // ReadTable then reports it as a file that cannot be read.
    if (!std::filesystem::is_directory(folder, ec)) return ReadTable(asset, ctx, field);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".json") files.push_back(asset + "/" + entry.path().filename().string());
    // Directory order is unspecified. Sorting makes the same file win everywhere when two hold one
    // key: "a.json" before "b.json".
    std::sort(files.begin(), files.end());
    if (files.empty()) ctx.Error(field, asset + " holds no text table");
    std::vector<LocalizationManager::DataPerKey> out;
    for (const auto& file : files) {
        auto part = ReadTable(file, ctx, field);
        // Duplicates across files are kept; the lookup stops at the first, so later ones stay
        // hidden.
        out.insert(out.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return out;
}

} // namespace

std::string_view LanguageName(Language language) { return language == Language::EN ? "EN" : "FA"; }

void LocalizationManager::Load(const nlohmann::json& json, engine::LoadContext& ctx) {
    auto it = json.find("data");
    if (it == json.end() || !it->is_array()) return ctx.Error("data", "must be a list of languages");
    for (std::size_t i = 0; i < it->size(); ++i) {
        const auto& entry = (*it)[i];
        const std::string field = "data[" + std::to_string(i) + "]";
        DataPerLanguage lang;
        const std::string name = ctx.Get<std::string>(entry, "Language", "");
        if (name == "FA")
            lang.language = Language::FA;
        else if (name == "EN")
            lang.language = Language::EN;
        else {
            // Only this entry is dropped; the languages after it still load.
            ctx.Error(field + ".Language", "must be FA or EN");
            continue;
        }
        const std::string font = ctx.Get<std::string>(entry, "font", engine::Fonts::kDefault);
        lang.font = engine::Fonts::Get(font);
        // The language is kept without its font, and Font() falls back to the default one.
        if (!lang.font) ctx.Error(field + ".font", "names no font");
        lang.table = ctx.Require<std::string>(entry, "texts", "");
        if (!lang.table.empty()) lang.data = ReadTables(lang.table, ctx, field + ".texts");
        // The master list compares keys exactly, unlike a lookup: "Play" and "play" take two
        // places here, though GetText treats them as one.
        for (const auto& text : lang.data)
            if (std::find(keys.begin(), keys.end(), text.key) == keys.end()) keys.push_back(text.key);
        data.push_back(std::move(lang));
    }
}

// Does not look for the key first. The new entry's empty value is a match like any other, so the
// key then shows as blank instead of as itself, unless an earlier entry answers for it.
void LocalizationManager::AddKey(const std::string& key) {
    keys.push_back(key);
    for (auto& lang : data)
        lang.data.push_back({key, ""});
    currentData = Table(CurrentLanguage); // the tables may have moved
}

// `keys` loses every equal key, a table only its first entry; a second entry further down then
// becomes the one lookups find.
void LocalizationManager::RemoveKey(const std::string& key) {
    std::erase(keys, key);
    for (auto& lang : data)
        if (auto it = std::find_if(lang.data.begin(), lang.data.end(), [&](auto& e) { return e.key == key; });
            it != lang.data.end())
            lang.data.erase(it);
    currentData = Table(CurrentLanguage); // the tables may have moved
}

void LocalizationManager::CheckForNewKeys() {
    // Missing languages come first so that the loop below fills their new tables too. Growing
    // `data` can move its elements, which leaves `currentData` invalid until the last line.
    for (Language language : {Language::FA, Language::EN})
        if (!Table(language)) {
            DataPerLanguage lang;
            lang.language = language;
            lang.font = engine::Fonts::Get(engine::Fonts::kDefault);
            data.push_back(std::move(lang));
        }
    for (auto& lang : data)
        for (const auto& key : keys)
            if (std::none_of(lang.data.begin(), lang.data.end(), [&](auto& e) { return e.key == key; }))
                lang.data.push_back({key, ""});
    currentData = Table(CurrentLanguage); // the tables may have moved
}

void LocalizationManager::OnSetup() {
    // Reading the language sets the preferences up first (they load their file), whichever came first.
    SetLanguage(Preferences::Instance().Language());
    // Fixed by the enum, not counted from `data`, so it stays 2 when a language has no table.
    LanguageCount = 2;
}

// The pointer is good only until `data` changes. Null means no table; of two tables for one
// language the first is used.
const LocalizationManager::DataPerLanguage* LocalizationManager::Table(Language language) const {
    for (const auto& d : data)
        if (d.language == language) return &d;
    return nullptr;
}

std::string LocalizationManager::GetText(std::string_view key) const {
    // With no table for the language every key shows as itself, as a missing one does.
    if (currentData)
        for (const auto& entry : currentData->data)
            if (SameKey(entry.key, key)) return entry.value;
    // The key comes back exactly as asked, not trimmed: a missing "Foo " shows with its space.
    return std::string(key);
}

void LocalizationManager::SetLanguage(Language language) {
    CurrentLanguage = language;
    currentData = Table(language);
    // Raised even when the language is the same as before, so every setting repaints the bindings.
    OnLanguageChanged.Invoke(CurrentLanguage);
}

void LocalizationManager::ChangeLanuage(Language language) {
    SetLanguage(language);
    GameDebug::Log("Save CurrentLanguage", GameDebug::TODO);
}

const engine::Font* LocalizationManager::Font() const {
    // The default serves two cases: a language without a table, and a table whose font was not
    // found.
    if (currentData && currentData->font) return currentData->font;
    return engine::Fonts::Default();
}

LocalizationObject::LocalizationObject(engine::Text* text, std::string key, std::vector<std::string> args)
    : LocalizationObject(std::vector<engine::Text*>{text}, std::move(key), std::move(args)) {}

LocalizationObject::LocalizationObject(const std::vector<engine::Text*>& bound, std::string key,
                                       std::vector<std::string> formatArgs)
    : _key(std::move(key)), args(std::move(formatArgs)) {
    // The texts must be in place before Paint. A null pointer is skipped there, so a binding over
    // no component is valid and paints nothing.
    AddText(bound);
    Paint();
    // The callback holds a bare `this`, so the subscription must end before the object does; the
    // destructor sees to that.
    subscription = LocalizationManager::Instance().OnLanguageChanged.Subscribe([this](Language) { Paint(); });
}

// Its own unsubscribing, by name: a derived one is gone by now.
LocalizationObject::~LocalizationObject() { LocalizationObject::Dispose(); }

// Zero marks "not subscribed", so a second call does nothing. That happens regularly:
// LocalizationTextController disposes its binding and the destructor then does so again. SetKey
// and Refresh still paint afterwards.
void LocalizationObject::Dispose() {
    if (subscription) LocalizationManager::Instance().OnLanguageChanged.Unsubscribe(subscription);
    subscription = 0;
}

// Paints at once, whereas SetPrefix, SetSuffix and SetArgs show only after Refresh or the next
// paint.
void LocalizationObject::SetKey(std::string key) {
    _key = std::move(key);
    Paint();
}

// Does not paint: an added component keeps its old text until the next paint or language change.
void LocalizationObject::AddText(const std::vector<engine::Text*>& more) {
    for (auto* t : more)
        if (t) texts.push_back(t->GetHandle<engine::Text>());
}

// A removed component keeps the text it shows; later paints just pass it by.
void LocalizationObject::RemoveText(const std::vector<engine::Text*>& gone) {
    std::erase_if(texts, [&](const engine::Handle<engine::Text>& h) {
        return std::find(gone.begin(), gone.end(), h.Get()) != gone.end();
    });
}

// The index follows the order of adding, without the nulls AddText skipped, and shifts down after
// a removal.
std::string LocalizationObject::GetText(std::size_t index) const {
    if (index >= texts.size() || !texts[index]) return {};
    return texts[index]->GetText();
}

void LocalizationObject::Paint() {
    auto& manager = LocalizationManager::Instance();
    std::string text = manager.GetText(_key);
    // Without arguments the text is shown unformatted, placeholders included.
    if (!args.empty()) {
        std::vector<FormatArg> list(args.begin(), args.end());
        text = FormatText(text, list);
    }
    // Joined after formatting, so the prefix and suffix are never searched for placeholders.
    const std::string shown = prefix + text + suffix;
    for (auto& handle : texts) {
        if (!handle) continue;
        handle->SetFont(manager.Font());
        handle->SetText(shown);
    }
}

// With `isKeyText` off the key is stored but not shown; set the flag first, as the dialogue box's
// Caption does.
void LocalizationText::SetKey(std::string value) {
    key = std::move(value);
    Repaint();
}

void LocalizationText::Repaint() {
    auto& manager = LocalizationManager::Instance();
    // Comes before the early return so that a text without a key still changes its shaping with
    // the language.
    SetForceShaping(manager.CurrentLanguage == Language::FA);
    if (!isKeyText) return;
    SetFont(manager.Font());
    SetText(manager.GetText(key));
}

void LocalizationText::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Text::Load(data, ctx);
    key = ctx.Get<std::string>(data, "key", key);
    // Naming a key is enough to switch key text on; the file can still say false explicitly.
    isKeyText = ctx.Get(data, "isKeyText", !key.empty());
}

void LocalizationTextController::Start() {
    std::vector<engine::Text*> list;
    for (auto& t : texts)
        if (t) list.push_back(t.Get());
    // The binding gets copies of `key` and `args`, so changing these fields after Start does not
    // reach the screen.
    binding = std::make_unique<LocalizationObject>(list, key, args);
}

void LocalizationTextController::OnDestroy() {
    if (binding) binding->Dispose();
    binding.reset();
}

void LocalizationTextController::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.RefList(data, "texts", texts);
    key = ctx.Get<std::string>(data, "key", key);
    args = ctx.Get(data, "args", args);
}

// Sets the font only; the words stay whatever their owner set.
void LocalizationFontController::Repaint() {
    for (auto& t : texts)
        if (t) t->SetFont(LocalizationManager::Instance().Font());
}

void LocalizationFontController::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    ctx.RefList(data, "texts", texts);
}

namespace {
engine::Alignment OtherSide(engine::Alignment a) {
    // Relies on the enum running row by row, three columns each. Value 3 is column 0 of row 1 and
    // becomes 1 * 3 + 2 = 5; 5 goes back to 3, and the middle value 4 stays.
    const int column = static_cast<int>(a) % 3, row = static_cast<int>(a) / 3;
    return static_cast<engine::Alignment>(row * 3 + (2 - column));
}

engine::GridLayout::Corner OtherSide(engine::GridLayout::Corner c) {
    using Corner = engine::GridLayout::Corner;
    switch (c) {
    case Corner::UpperLeft:
        return Corner::UpperRight;
    case Corner::UpperRight:
        return Corner::UpperLeft;
    case Corner::LowerLeft:
        return Corner::LowerRight;
    case Corner::LowerRight:
        return Corner::LowerLeft;
    }
    // Reached only by a value outside the four corners, which is kept.
    return c;
}

/// A layout's children run from the other side: the block aligns there, the padding swaps and a row (or
/// a grid) starts from that end.
void MirrorLayout(engine::LayoutGroup& layout) {
    layout.childAlignment = OtherSide(layout.childAlignment);
    std::swap(layout.padding.left, layout.padding.right);
    // Toggled, not set, so a row authored as reversed runs forwards in Persian and gets its own
    // order back in English.
    if (auto* row = dynamic_cast<engine::RowLayout*>(&layout)) row->reverseArrangement = !row->reverseArrangement;
    if (auto* grid = dynamic_cast<engine::GridLayout*>(&layout)) grid->startCorner = OtherSide(grid->startCorner);
}
} // namespace

void LocalizationMirror::Repaint() {
    const bool want = LocalizationManager::Instance().CurrentLanguage == Language::FA;
    // The flips below are relative, so they may run only on a real change; setting FA twice would
    // otherwise put the English places back.
    if (want == mirrored) return;
    mirrored = want;
    // Mirroring is its own undoing: the same flip brings the English places back.
    auto* layout = GetObject().GetComponent<engine::LayoutGroup>();
    if (layout) MirrorLayout(*layout);
    // Covers direct children present now. One added while mirrored is first flipped on the way
    // back to English.
    for (const auto& child : GetObject().Children()) {
        // A layout places its children itself, from the side it now starts at.
        if (auto* rect = child->GetComponent<engine::RectTransform>(); rect && !layout) {
            // Saved because the next line overwrites it. Anchors 0 to 0.25 with pivot 0 and x 10
            // become 0.75 to 1 with pivot 1 and x -10; swapping the ends keeps min below max.
            const float min = rect->anchorMin.x;
            rect->anchorMin.x = 1 - rect->anchorMax.x;
            rect->anchorMax.x = 1 - min;
            rect->pivot.x = 1 - rect->pivot.x;
            rect->anchoredPosition.x = -rect->anchoredPosition.x;
        }
        // Sliders and texts are turned under a layout group too, since MirrorLayout changes only
        // the group's own settings.
        if (auto* slider = child->GetComponent<engine::Slider>())
            slider->SetDirection(slider->GetDirection() == engine::Slider::Direction::LeftToRight
                                     ? engine::Slider::Direction::RightToLeft
                                     : engine::Slider::Direction::LeftToRight);
        for (auto& c : child->Components()) {
            auto* text = dynamic_cast<engine::Text*>(c.get());
            if (!text) continue;
            const engine::HorizontalAlign h = text->Style().horizontal;
            // Centred text, like any other alignment, reads the same from both sides and is left
            // alone.
            if (h == engine::HorizontalAlign::Left || h == engine::HorizontalAlign::Right)
                text->SetAlignment(h == engine::HorizontalAlign::Left ? engine::HorizontalAlign::Right
                                                                      : engine::HorizontalAlign::Left,
                                   text->Style().vertical);
        }
    }
}

} // namespace Localization
