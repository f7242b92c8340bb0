/*
 * Turns scene and template JSON into live objects. Each load makes one Builder, whose LoadContext
 * is shared by the expander and the building code, so that errors and references of the whole load
 * gather in one place. Nodes are expanded to plain JSON and built depth first. Finish has to come
 * last, because it resolves the references, runs Awake, activates the roots and hands out the
 * errors.
 */
#include "engine/assets/ObjectFiles.h"

#include "engine/assets/Assets.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/TemplateExpander.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

namespace {
using nlohmann::json;

// One load of one file: expansion, creation, then references and Awake.
class Builder {
public:
    explicit Builder(std::string file) : ctx(std::move(file), nullptr), expander(ctx) {}

    // Declared before expander, which keeps a reference to it, so it is constructed first.
    LoadContext ctx;
    TemplateExpander expander;

    Object* BuildRoot(const json& node, Object* parent) { return Build(node, parent, "", true); }

    // References are resolved before the first Awake, so an Awake can use objects that come later
    // in the file. The lists hold handles because one Awake may destroy what another entry points
    // to; an entry that no longer resolves is skipped.
    void Finish(std::vector<std::string>* errorsOut) {
        ctx.ResolveAll();
        for (auto& h : made) {
            Component* c = h.Get();
            if (!c) continue;
            try {
                // A throwing Awake is reported under its own component, and the remaining ones
                // still run.
                c->Awake();
            } catch (const std::exception& ex) {
                ctx.SetCurrent(&c->GetObject(), c->GetObject().Name() + "." + c->TypeName());
                ctx.Error("", std::string("Awake failed: ") + ex.what());
            }
        }
        for (auto& [h, active] : roots)
            if (Object* o = h.Get(); o && active) o->SetActive(true);
        // Logged this late so that resolve and Awake failures are included.
        for (auto& e : ctx.Errors())
            log::Error("{}", e);
        if (errorsOut) *errorsOut = ctx.Errors();
    }

private:
    // Creates the object, then its components, then its children, which puts a parent's components
    // before its children's in made. A node that failed to expand arrives as null JSON and gives a
    // null pointer.
    Object* Build(const json& node, Object* parent, const std::string& parentPath, bool root) {
        if (!node.is_object()) return nullptr;
        const std::string name = TemplateExpander::NameOf(node);
        const std::string path = TemplateExpander::Join(parentPath, name);
        Object& o = Object::Create(name, parent);
        ctx.SetCurrent(&o, path);
        // NameOf quietly falls back to "Object" for a name such as 5, so the wrong type has to be
        // reported here.
        if (node.contains("name") && !node["name"].is_string()) ctx.Error("name", "has the wrong type");
        const bool active = ctx.Get(node, "active", true);
        if (root) {
            // Stays inactive until every Awake has run; then it takes the state its file asked for.
            o.SetActive(false);
            roots.push_back({o.GetHandle(), active});
        } else {
            // A child can take its own state at once, since the root above it is still inactive.
            o.SetActive(active);
        }
        if (node.value("$scope", false)) ctx.AddScope(&o);
        o.transform.SetLocalPosition(ctx.Get(node, "position", glm::vec2(0, 0)));
        o.transform.SetLocalRotation(ctx.Get(node, "rotation", 0.0f));
        o.transform.SetLocalScale(ctx.Get(node, "scale", glm::vec2(1, 1)));

        if (auto it = node.find("components"); it != node.end() && it->is_array())
            for (auto& entry : *it)
                AddComponent(o, entry, path);
        if (auto it = node.find("children"); it != node.end() && it->is_array())
            for (auto& child : *it)
                Build(child, &o, path, false);
        return &o;
    }

    // An unknown type is reported and attaches nothing. Otherwise the style is merged first, so
    // Load sees one flat set of fields.
    void AddComponent(Object& o, const json& entry, const std::string& path) {
        const std::string type = entry.value("type", "");
        auto component = ComponentRegistry::Create(type);
        if (!component) {
            ctx.SetCurrent(&o, path);
            ctx.Error(type, "is not a registered component");
            return;
        }
        const std::string where = path + "." + type;
        const json data = expander.ApplyStyle(entry, where);
        Component& c = o.Attach(std::move(component), false);
        ctx.SetCurrent(&o, where);
        // BeginFields and EndFields bracket Load; the names EndFields returns are reported as
        // unknown fields.
        ctx.BeginFields(data);
        try {
            c.Load(data, ctx);
            for (const auto& field : ctx.EndFields())
                ctx.Error(field, "is not a field of " + type);
        } catch (const std::exception& ex) {
            ctx.EndFields(); // what it didn't reach is no sign of a misspelling
            ctx.Error("", std::string("can't be read: ") + ex.what());
        }
        // Recorded even when Load threw, so a partly loaded component still gets its Awake.
        made.push_back(c.GetHandle());
    }

    std::vector<Handle<Component>> made;
    std::vector<std::pair<Handle<Object>, bool>> roots;
};
} // namespace

// Finish also runs when the file is bad, as that is what logs the error and copies it into the
// result.
ObjectFiles::Result ObjectFiles::LoadScene(std::string_view file) {
    Result result;
    Builder b{std::string(file)};
    std::string error;
    auto json = Assets::LoadJson(file, &error);
    if (!json) {
        // Drops the file name and the two characters after it: for "scenes/a.json" (13 characters)
        // the text kept starts at index 15.
        b.ctx.Error("", error.substr(file.size() + 2)); // the message names the file already
    } else if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
        b.ctx.Error("objects", "a scene file must be {\"objects\": [...]}");
    } else {
        for (auto& node : (*json)["objects"]) {
            // One expander serves the whole list, so a template used by several objects is read
            // from disk once.
            auto expanded = b.expander.Expand(node, "");
            if (Object* o = b.BuildRoot(expanded, nullptr)) result.roots.push_back(o);
        }
    }
    b.Finish(&result.errors);
    return result;
}

Object* ObjectFiles::Instantiate(std::string_view file, Object* parent, std::vector<std::string>* errors) {
    std::string error;
    auto json = Assets::LoadJson(file, &error);
    if (!json) {
        log::Error("{}", error);
        if (errors) *errors = {error};
        return nullptr;
    }
    return Instantiate(file, *json, parent, errors);
}

Object* ObjectFiles::Instantiate(std::string_view file, const nlohmann::json& root, Object* parent,
                                 std::vector<std::string>* errors) {
    Builder b{std::string(file)};
    // Marks the file as being expanded, so a template that names itself further down is reported
    // instead of recursing forever.
    b.expander.Enter(std::string(file));
    auto expanded = b.expander.Expand(root, "");
    Object* o = b.BuildRoot(expanded, parent);
    // Expand marks nested instances with "$scope" but not this outermost node, so its scope is
    // added by hand, before Finish resolves references.
    if (o) b.ctx.AddScope(o);
    b.Finish(errors);
    return o;
}

bool ObjectFiles::InstallSceneList() {
    constexpr std::string_view list = "scenes/scenes.json";
    auto json = Assets::LoadJson(list);
    if (!json) return false;
    std::vector<std::string> names;
    // An empty list counts as bad, just like one of the wrong type.
    if (!LoadContext::Read(*json, names) || names.empty()) {
        log::Error("{}: must be a list of scene names in index order", list);
        return false;
    }
    Runtime::Main().SetSceneList(std::move(names));
    // The Result can be dropped here because Finish has already logged its errors.
    Runtime::Main().SetSceneLoader([](Scene& scene) { LoadScene("scenes/" + scene.Name() + ".json"); });
    return true;
}

} // namespace engine
