#pragma once
// A registry of scene objects by name, which scripted lessons use to find what they point at and what they
// made. A `Tag` component registers its object under `tag` when the object starts (if the name is free) and
// removes the name when it is destroyed. Every name maps to one object; an object that is gone counts as
// unregistered.
//
// `AddTag` of a taken name and `GetObject` of an absent one throw `TagError`: inside a lesson's step that
// ends the lesson, with the error in the log.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

#include <map>
#include <stdexcept>
#include <string>

class TagError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Tag : public engine::Named<"Tag"> {
public:
    std::string tag;

    static void AddTag(const std::string& name, engine::Object& object);
    /// No error when the name isn't registered.
    static void RemoveTag(const std::string& name);
    static bool HasTag(const std::string& name);
    static engine::Object& GetObject(const std::string& name);
    /// The component of that type on the registered object, or null when it has none.
    template <typename T>
    static T* GetObject(const std::string& name) {
        return GetObject(name).GetComponent<T>();
    }
    /// For tests: forgets every name.
    static void Clear() { Tags().clear(); }

    void Start() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;

private:
    static std::map<std::string, engine::Handle<engine::Object>>& Tags();
};
