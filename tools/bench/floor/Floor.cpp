// zelkora-floor: the least a game window can cost here. A bare SDL window with one 2048x2048 texture on
// the accelerated renderer, drawn once, then at rest until it is closed or sent SIGTERM. Its start-up
// time, resident memory and CPU at rest are the floor the game's own figures are read against.
//
// With ZELKORA_FRAME_MARKS naming a file, it appends "<CLOCK_MONOTONIC ns> first-frame" there once the
// first frame is presented, as the game does.
#include <SDL.h>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {
volatile std::sig_atomic_t stop = 0;
void OnTerm(int) { stop = 1; }
} // namespace

int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zelkora-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720, SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "zelkora-floor: %s\n", SDL_GetError());
        return 1;
    }
    constexpr int kSide = 2048;
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kSide) * kSide);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                pixels[static_cast<std::size_t>(y) * kSide + x] = 0xFF000000u | ((x ^ y) & 0xFF) * 0x010101u;
        SDL_UpdateTexture(texture, nullptr, pixels.data(), kSide * 4);
    }
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (const char* marks = std::getenv("ZELKORA_FRAME_MARKS"); marks && *marks) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (std::FILE* f = std::fopen(marks, "a")) {
            std::fprintf(f, "%lld first-frame\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(f);
        }
    }
    std::signal(SIGTERM, OnTerm);
    while (!stop) {
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100) && event.type == SDL_QUIT) break;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
        }
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
