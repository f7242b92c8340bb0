#pragma once
// The part of a unit's or spell's balance entry that only its own kind understands (its rules' record and
// tuning), behind a small interface: this layer joins it with the server's record by key and hands it out,
// and the layer that knows the kinds registers a maker for each class name. An entry whose class has no
// maker keeps its fields as JSON.
#include "engine/assets/LoadContext.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Balance {

class KindPart {
public:
    virtual ~KindPart() = default;
    /// The kind's class name and its server army name.
    virtual const std::string& Key() const = 0;
    /// The server army id; 0 until joined.
    virtual std::uint32_t ID() const = 0;
    virtual void SetID(std::uint32_t id) = 0;
    /// Reads the kind's fields of the entry.
    virtual void Load(const nlohmann::json& data, engine::LoadContext& ctx) = 0;
};

/// A kind nobody registered: its key and id, and the entry's JSON as it was.
class OpaqueKindPart : public KindPart {
public:
    explicit OpaqueKindPart(std::string key) : key(std::move(key)) {}
    const std::string& Key() const override { return key; }
    std::uint32_t ID() const override { return id; }
    void SetID(std::uint32_t value) override { id = value; }
    void Load(const nlohmann::json& data, engine::LoadContext& ctx) override;
    const std::string& Json() const { return json; }

private:
    std::string key;
    std::uint32_t id = 0;
    std::string json;
};

using KindMaker = std::function<std::unique_ptr<KindPart>()>;

/// Makers by class name, one registry for units and one for spells.
class KindRegistry {
public:
    void Register(std::string className, KindMaker make) { makers[std::move(className)] = std::move(make); }
    /// The registered kind of `key`, or an opaque one.
    std::unique_ptr<KindPart> Make(const std::string& key) const;
    bool Knows(const std::string& key) const { return makers.contains(key); }

private:
    std::map<std::string, KindMaker> makers;
};

} // namespace Balance
