#pragma once
// Eases authored as data files: a curve asset ("curves/panel-open.json") holds {"keys": [...]} in either form
// that Curve::FromJson reads, time and value over 0..1 (a value above 1 overshoots). A component names the
// file in one of its fields; each file is read once and every later use shares the same curve.
#include "engine/tweens/Ease.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace engine {

class LoadContext;

class CurveAssets {
public:
    /// The curve in `asset`, or nullptr with `error` set to "file: reason".
    static std::shared_ptr<const Curve> Get(std::string_view asset, std::string* error = nullptr);
    /// Reads the component field `field` (a curve asset's path) into `out`; a bad path or file is the field's
    /// error, and `out` keeps what it held.
    static void Read(const nlohmann::json& data, LoadContext& ctx, const char* field,
                     std::shared_ptr<const Curve>& out);
    /// Forgets every file read, so the next Get reads it again.
    static void Clear();
};

} // namespace engine
