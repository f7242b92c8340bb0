// zelkora-bench: the developer benchmarks. Each one prints its figures and the limit it is held to, and the
// program exits 1 when any figure is over its limit. `zelkora-bench --list` names them; with names, only
// those run.
#include "Bench.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace bench {

std::vector<Entry>& Registry() {
    static std::vector<Entry> entries;
    return entries;
}

Register::Register(const char* name, const char* about, int (*run)()) { Registry().push_back({name, about, run}); }

} // namespace bench

int main(int argc, char** argv) {
    auto& entries = bench::Registry();
    if (argc > 1 && std::strcmp(argv[1], "--list") == 0) {
        for (const auto& e : entries)
            std::printf("%-12s %s\n", e.name, e.about);
        return 0;
    }
    int failed = 0, ran = 0;
    for (const auto& e : entries) {
        bool wanted = argc == 1;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || std::string_view(argv[i]) == e.name;
        if (!wanted) continue;
        std::printf("== %s: %s\n", e.name, e.about);
        ++ran;
        if (e.run() != 0) ++failed;
    }
    if (ran == 0) {
        std::fprintf(stderr, "no benchmark of that name; --list names them\n");
        return 2;
    }
    return failed ? 1 : 0;
}
