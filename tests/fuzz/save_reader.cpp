// The save reader on arbitrary bytes: it answers a string or nothing, and never reads past the input.
#include "foundation/Nrbf.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string why;
    (void)Nrbf::Decode(data, size, &why);
    return 0;
}
