#include "app/Services.h"

namespace app {

engine::device::DeepLinks& DeepLinks() {
    static engine::device::DeepLinks links;
    return links;
}

} // namespace app
