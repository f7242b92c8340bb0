#pragma once
// Every text a player reads, by key, in Persian (FA, right to left) or English (EN).
//
// The manager's asset names, per language, a font and a text table ("text/fa.json": an object of key to
// text, kept in file order) or a folder of them ("text/fa/": one file per area of the game, read in name
// order). A lookup compares keys lower-cased and trimmed, first match in table order; a
// key the table lacks is shown as it was asked. A language change raises `OnLanguageChanged`, and every
// binding below repaints at once:
//   - `LocalizationObject`: a binding made from code over text components, with format arguments;
//   - `LocalizationText`: a text component with its own key (or none, when it only follows the shaping);
//   - `LocalizationTextController`, `LocalizationFontController`: bindings set in a scene file;
//   - `LocalizationMirror`: a row whose children change sides in Persian.
#include "engine/scene/Component.h"
#include "engine/tasks/Event.h"
#include "engine/text/Text.h"
#include "foundation/Format.h"
#include "foundation/Singletons.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Font;
}

namespace Localization {

class LocalizationManager : public SingletonScriptableObject<LocalizationManager, ICreationMethodLocated> {
public:
    static constexpr const char* FullName = "Localization.LocalizationManager";
    enum class Language : int { FA = 0, EN = 1 };

    struct DataPerKey {
        std::string key;
        std::string value;
    };
    struct DataPerLanguage {
        Language language = Language::FA;
        const engine::Font* font = nullptr;
        std::string table; // the asset the texts came from
        std::vector<DataPerKey> data;
    };

    std::vector<DataPerLanguage> data;
    /// The master key list: every key of the tables, in the order first met.
    std::vector<std::string> keys;
    Language CurrentLanguage = Language::FA;
    int LanguageCount = 0;
    /// Raised on every language set, with the new language.
    engine::Event<Language> OnLanguageChanged;

    std::string GetText(std::string_view key) const;
    void SetLanguage(Language language);
    /// SetLanguage, as the preferences and the settings panel ask for it.
    void ChangeLanuage(Language language);
    /// The current language's font; the default font when its table names none.
    const engine::Font* Font() const;
    const DataPerLanguage* Table(Language language) const;

    void Load(const nlohmann::json& json, engine::LoadContext& ctx) override;

    // Authoring operations on the tables in memory (keys compared exactly), for tools that write them back.
    /// Appends the key to `keys` and an empty entry for it to every language.
    void AddKey(const std::string& key);
    /// Drops the key from `keys` and its first entry from every language.
    void RemoveKey(const std::string& key);
    /// Gives every language a table and every table an empty entry for each key of `keys` it lacks.
    void CheckForNewKeys();

protected:
    void OnSetup() override;

private:
    const DataPerLanguage* currentData = nullptr;
};

using Language = LocalizationManager::Language;
/// "FA" or "EN".
std::string_view LanguageName(Language language);

/// Paints a key's text, formatted with its arguments and put between `Prefix` and `Suffix`, into text
/// components, now and on every language change until `Dispose` (or destruction). A component that is
/// gone by then is skipped.
class LocalizationObject {
public:
    LocalizationObject(engine::Text* text, std::string key, std::vector<std::string> args = {});
    LocalizationObject(const std::vector<engine::Text*>& texts, std::string key, std::vector<std::string> args = {});
    virtual ~LocalizationObject();
    LocalizationObject(const LocalizationObject&) = delete;
    LocalizationObject& operator=(const LocalizationObject&) = delete;

    const std::string& Key() const { return _key; }
    void SetKey(std::string key);
    const std::string& Prefix() const { return prefix; }
    void SetPrefix(std::string value) { prefix = std::move(value); }
    const std::string& Suffix() const { return suffix; }
    void SetSuffix(std::string value) { suffix = std::move(value); }
    void SetArgs(std::vector<std::string> values) { args = std::move(values); }

    void AddText(const std::vector<engine::Text*>& more);
    void RemoveText(const std::vector<engine::Text*>& gone);
    void Refresh() { Paint(); }
    /// What the index-th bound component shows now; empty when it is gone.
    std::string GetText(std::size_t index) const;
    virtual void Dispose();

private:
    void Paint();
    std::vector<engine::Handle<engine::Text>> texts;
    std::string _key;
    std::vector<std::string> args;
    std::string prefix, suffix;
    engine::SubscriptionId subscription = 0;
};

/// A component that repaints itself now and on every language change, from its Start until its OnDestroy.
/// `Base` is the component it builds on (a plain component, or a text).
template <typename Base = engine::Component>
class LanguageFollower : public Base {
public:
    void Start() override {
        subscription =
            LocalizationManager::Instance().OnLanguageChanged.Subscribe(this->Life(), [this](Language) { Repaint(); });
        Repaint();
    }
    void OnDestroy() override {
        if (subscription) LocalizationManager::Instance().OnLanguageChanged.Unsubscribe(subscription);
        subscription = 0;
    }

protected:
    virtual void Repaint() = 0;

private:
    engine::SubscriptionId subscription = 0;
};

/// A text component that follows the language: Persian shaping while the language is FA and, with
/// `isKeyText`, the text and font of its key. Fields: those of Text, plus "key" and "isKeyText".
class LocalizationText : public engine::Named<"LocalizationText", LanguageFollower<engine::Text>> {
public:
    bool isKeyText = false;
    const std::string& Key() const { return key; }
    void SetKey(std::string value);
    /// Re-renders the current key (when it has one) and shaping.
    void ChangeText() { Repaint(); }

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void Repaint() override;
    std::string key;
};

/// Binds the texts in "texts" to "key" with "args" from a scene file.
class LocalizationTextController : public engine::Named<"LocalizationTextController"> {
public:
    std::vector<engine::Handle<engine::Text>> texts;
    std::string key;
    std::vector<std::string> args;
    std::unique_ptr<LocalizationObject> binding;

    void Start() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
};

/// Keeps the texts in "texts" in the current language's font.
class LocalizationFontController : public engine::Named<"LocalizationFontController", LanguageFollower<>> {
public:
    std::vector<engine::Handle<engine::Text>> texts;

    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    void Repaint() override;
};

/// Mirrors its object's children side to side while the language is Persian, so that a row reads from the
/// right: each child's anchors, pivot and position flip about the middle of this rectangle, a text set to
/// align left or right changes sides and a slider fills from the other end. When the object has a layout
/// group, the layout starts from the other side instead (alignment, padding, a row's order, a grid's
/// corner) and places the children itself. Back in English they return to where they were.
class LocalizationMirror : public engine::Named<"LocalizationMirror", LanguageFollower<>> {
private:
    void Repaint() override;
    bool mirrored = false;
};

} // namespace Localization
