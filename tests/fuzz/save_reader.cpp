// The save reader on arbitrary bytes, as a file would give them: the stream, its JSON and the preferences
// record must answer something or nothing, never crash or read past the input.
#include "foundation/Nrbf.h"
#include "foundation/Preferences.h"

#include <cstdint>
#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    const auto text = Nrbf::Decode(data, size, &why);
    if (!text) return 0;
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object()) return 0;
    Preferences::Data record;
    record.Read(json);
    return 0;
}
