#include "engine/rendering/Renderer.h"

#include "engine/core/Log.h"
#include "engine/rendering/Camera.h"
#include "engine/rendering/SubtreeEffect.h"
#include "engine/rendering/Texture.h"
#include "engine/scene/Object.h"
#include "engine/scene/Runtime.h"

#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {

namespace {
Renderer* mainRenderer = nullptr;

std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

bool Before(const DrawItem& a, std::uint32_t ia, const DrawItem& b, std::uint32_t ib) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    if (a.sequence != b.sequence) return a.sequence < b.sequence;
    return ia < ib;
}

bool SameBatch(const DrawItem& a, const DrawItem& b) { return a.texture == b.texture && a.clip == b.clip; }

bool Overlap(const glm::vec4& a, const glm::vec4& b) { return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w; }

// Any fixed order of textures and clips will do: it only has to bring equal ones together.
bool BatchBefore(const DrawItem& a, const DrawItem& b) {
    if (a.texture != b.texture) return std::less<const Texture*>()(a.texture, b.texture);
    if (a.clip.x != b.clip.x) return a.clip.x < b.clip.x;
    if (a.clip.y != b.clip.y) return a.clip.y < b.clip.y;
    if (a.clip.w != b.clip.w) return a.clip.w < b.clip.w;
    return a.clip.h < b.clip.h;
}
} // namespace

Renderer::Renderer(SDL_Renderer* renderer, bool drawOffscreen) : sdl(renderer), offscreen(drawOffscreen) {
    Texture::SetRenderer(renderer);
    SDL_RendererInfo info{};
    if (offscreen && SDL_GetRendererInfo(renderer, &info) == 0 && SDL_strncmp(info.name, "opengl", 6) == 0)
        flushGl = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
    mainRenderer = this;
}

Renderer::~Renderer() {
    if (mainRenderer == this) mainRenderer = nullptr;
    if (target) {
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_DestroyTexture(target);
    }
    Texture::SetRenderer(nullptr);
}

Renderer* Renderer::Main() { return mainRenderer; }

glm::ivec2 Renderer::OutputSize() const {
    int w = 0, h = 0;
    if (SDL_Window* window = offscreen ? SDL_RenderGetWindow(sdl) : nullptr)
        SDL_GetWindowSize(window, &w, &h);
    else
        SDL_GetRendererOutputSize(sdl, &w, &h);
    return {w, h};
}

bool Renderer::NeedsRedraw() const {
    return !everDrawn || Transform::Version() != drawnTransformVersion ||
           Renderable::DirtyVersion() != drawnDirtyVersion || OutputSize() != drawnSize;
}

bool Renderer::Render() {
    if (!NeedsRedraw()) {
        if (everDrawn) ReleaseUndrawn(); // what shows is what was drawn last
        return false;
    }
    // Something changed, but often nothing that shows: a spinner turning on a hidden panel. A frame whose
    // draw list and view are those of the last one drawn is not rasterised again.
    Collect();
    const glm::ivec2 size = OutputSize();
    const View view = ViewOf(Camera::Main(), glm::vec2(size));
    if (everDrawn && !invalidated && size == drawnSize && view == drawnView && SameAsDrawn()) {
        drawnTransformVersion = Transform::Version();
        drawnDirtyVersion = Renderable::DirtyVersion();
        ReleaseUndrawn();
        return false;
    }
    Finish(size, view);
    return true;
}

bool Renderer::SameAsDrawn() const {
    const auto sameVertex = [](const DrawVertex& a, const DrawVertex& b) {
        return a.position == b.position && a.uv == b.uv && a.color == b.color;
    };
    const auto sameItem = [](const DrawItem& a, const DrawItem& b) {
        return a.texture == b.texture && a.layer == b.layer && a.order == b.order && a.clip == b.clip &&
               a.firstIndex == b.firstIndex && a.indexCount == b.indexCount;
    };
    return std::equal(list.items.begin(), list.items.end(), drawnItems.begin(), drawnItems.end(), sameItem) &&
           list.indices == drawnIndices &&
           std::equal(list.vertices.begin(), list.vertices.end(), drawnVertices.begin(), drawnVertices.end(),
                      sameVertex);
}

Renderer::View Renderer::ViewOf(const Camera* camera, glm::vec2 output) {
    const glm::vec2 half = Camera::HalfExtents(camera ? camera->Size() : Camera::DefaultSize, output);
    const glm::vec2 centre = camera ? camera->GetTransform().Position() : glm::vec2(0, 0);
    const Color background = camera ? camera->Background() : Color::Black();
    return {.left = centre.x - half.x,
            .top = centre.y + half.y,
            .scale = output.y > 0 ? output.y / (2 * half.y) : 0,
            .background = background};
}

void Renderer::Present() {
    // Offscreen there is nothing to show, but the queued commands must still run, or they pile up: SDL's
    // in SDL, and the GL driver's in the driver, which no buffer swap ever hands to its rasteriser.
    if (!offscreen) {
        SDL_RenderPresent(sdl);
        return;
    }
    SDL_RenderFlush(sdl);
    if (flushGl) flushGl();
}

void Renderer::Draw() {
    Collect();
    const glm::ivec2 size = OutputSize();
    Finish(size, ViewOf(Camera::Main(), glm::vec2(size)));
}

void Renderer::Collect() {
    // Pictures are made on the renderer that draws them. Where another renderer came and went (a second
    // window, in tests), this one takes over again, and what is read when drawn is read for it.
    if (Texture::CurrentRenderer() != sdl) Texture::SetRenderer(sdl);
    list.Clear();
    sequence = 0;
    Runtime& runtime = Runtime::Main();
    const DrawContext root{list, 0, {}, 1};
    for (const auto& object : runtime.ActiveScene().Roots())
        Walk(*object, root);
    for (const auto& object : runtime.PersistentScene().Roots())
        Walk(*object, root);
}

void Renderer::Finish(glm::ivec2 size, const View& view) {
    if (offscreen && size != targetSize && size.x > 0 && size.y > 0) {
        SDL_SetRenderTarget(sdl, nullptr);
        if (target) SDL_DestroyTexture(target);
        target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
        if (!target) log::Error("can't make a {}x{} frame to draw into: {}", size.x, size.y, SDL_GetError());
        targetSize = target ? size : glm::ivec2(0, 0);
        SDL_SetRenderTarget(sdl, target);
    }
    Flush(view, glm::vec2(size));
    drawnItems.assign(list.items.begin(), list.items.end());
    drawnIndices.assign(list.indices.begin(), list.indices.end());
    drawnVertices.assign(list.vertices.begin(), list.vertices.end());
    drawnView = view;
    invalidated = false;

    everDrawn = true;
    drawnSize = size;
    drawnTransformVersion = Transform::Version();
    drawnDirtyVersion = Renderable::DirtyVersion();
    ++framesDrawn;
    ReleaseUndrawn();
}

void Renderer::ReleaseUndrawn() {
    if (!releaseUndrawn) return;
    releaseUndrawn = false;
    std::vector<const Texture*> shown; // once, as a scene shows: no buffer of its own to keep
    for (const DrawItem& item : drawnItems)
        if (item.texture && std::find(shown.begin(), shown.end(), item.texture) == shown.end())
            shown.push_back(item.texture);
    Texture::ReleaseAllBut(shown);
}

void Renderer::Walk(const Object& object, DrawContext ctx) {
    if (!object.ActiveSelf() || object.IsDestroying()) return;
    const auto& components = object.Components();
    for (const auto& c : components)
        if (const auto* effect = dynamic_cast<const SubtreeEffect*>(c.get()); effect && effect->Enabled())
            effect->Apply(ctx);
    // Nothing under a fully faded group or an empty clip can show.
    if (ctx.alpha <= 0 || (ctx.clip.Active() && (ctx.clip.w < 1e-6f || ctx.clip.h < 1e-6f))) return;
    for (const auto& c : components) {
        auto* renderable = dynamic_cast<Renderable*>(c.get());
        if (!renderable || !renderable->Enabled()) continue;
        ctx.sequence = sequence++;
        const std::size_t first = list.vertices.size();
        renderable->Draw(ctx);
        if (ctx.alpha < 1)
            for (std::size_t i = first; i < list.vertices.size(); ++i)
                list.vertices[i].color.a *= ctx.alpha;
    }
    for (const auto& child : object.Children())
        Walk(*child, ctx);
}

void Renderer::Flush(const View& view, glm::vec2 output) {
    drawCalls = 0;
    const Color background = view.background;
    SDL_RenderSetClipRect(sdl, nullptr);
    SDL_SetRenderDrawColor(sdl, Channel(background.r), Channel(background.g), Channel(background.b), 255);
    SDL_RenderClear(sdl);
    if (output.x <= 0 || output.y <= 0) return;

    // World units to output pixels, y down.
    const float scale = view.scale, left = view.left, top = view.top;

    const auto& items = list.items;
    const auto count = static_cast<std::uint32_t>(items.size());
    sorted.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        sorted[i] = i;
    // Items arrive in hierarchy order, so they are often sorted already; std::sort with the index as the
    // last key is stable and, unlike std::stable_sort, needs no buffer.
    const auto less = [&items](std::uint32_t a, std::uint32_t b) { return Before(items[a], a, items[b], b); };
    if (!std::is_sorted(sorted.begin(), sorted.end(), less)) std::sort(sorted.begin(), sorted.end(), less);
    bool mixed = false;
    for (std::uint32_t i = 1; i < count && !mixed; ++i)
        mixed = !SameBatch(items[sorted[i]], items[sorted[0]]);
    if (mixed) Regroup(0, count);

    // Pictures not read yet are read side by side, each on a thread of its own, while the batches are made.
    for (const DrawItem& item : items)
        if (item.texture) item.texture->Prefetch();

    // Each batch gets its own copy of the vertices it uses, in pixels: SDL looks at every vertex it is
    // handed on every call.
    const bool premultiply = Texture::Premultiplied();
    bool clipping = false;
    ClipRect applied;
    for (std::uint32_t i = 0; i < count;) {
        const DrawItem& head = items[sorted[i]];
        vertices.clear();
        batch.clear();
        for (; i < count; ++i) {
            const DrawItem& item = items[sorted[i]];
            if (!SameBatch(item, head)) break;
            if (item.indexCount == 0) continue;
            const auto first = list.indices.begin() + item.firstIndex, last = first + item.indexCount;
            const int lo = *std::min_element(first, last), hi = *std::max_element(first, last);
            const int base = static_cast<int>(vertices.size()) - lo;
            for (auto it = first; it != last; ++it)
                batch.push_back(*it + base);
            for (int n = lo; n <= hi; ++n) {
                const DrawVertex& v = list.vertices[static_cast<std::size_t>(n)];
                const float a = std::clamp(v.color.a, 0.0f, 1.0f), k = premultiply ? a : 1.0f;
                vertices.push_back(
                    {{(v.position.x - left) * scale, (top - v.position.y) * scale},
                     {Channel(v.color.r * k), Channel(v.color.g * k), Channel(v.color.b * k), Channel(a)},
                     {v.uv.x, v.uv.y}});
            }
        }
        if (batch.empty()) continue;
        if (head.texture && !head.texture->Sdl()) continue; // made before there was a renderer
        if (head.clip.Active()) {
            const int x0 = static_cast<int>(std::lround((head.clip.x - left) * scale));
            const int x1 = static_cast<int>(std::lround((head.clip.x + head.clip.w - left) * scale));
            const int y0 = static_cast<int>(std::lround((top - head.clip.y - head.clip.h) * scale));
            const int y1 = static_cast<int>(std::lround((top - head.clip.y) * scale));
            if (x1 <= x0 || y1 <= y0) continue;
            if (!clipping || !(applied == head.clip)) {
                const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
                SDL_RenderSetClipRect(sdl, &rect);
                clipping = true;
                applied = head.clip;
            }
        } else if (clipping) {
            SDL_RenderSetClipRect(sdl, nullptr);
            clipping = false;
        }
        SDL_RenderGeometry(sdl, head.texture ? head.texture->Sdl() : nullptr, vertices.data(),
                           static_cast<int>(vertices.size()), batch.data(), static_cast<int>(batch.size()));
        ++drawCalls;
    }
    if (clipping) SDL_RenderSetClipRect(sdl, nullptr);
}

// The order of two items matters only where they overlap, whatever their layers and orders. Each item gets
// a depth: that of the deepest earlier item it overlaps, plus one unless the two can share a batch. Sorting
// by depth, then by texture and clip, brings together what can share a draw call and still draws every
// item over each earlier one it overlaps, so the picture is the same as in plain (layer, order) order.
void Renderer::Regroup(std::uint32_t begin, std::uint32_t end) {
    const auto& items = list.items;
    bounds.resize(items.size());
    depths.resize(items.size());
    for (std::uint32_t k = begin; k < end; ++k) {
        const std::uint32_t i = sorted[k];
        const DrawItem& item = items[i];
        glm::vec4 box{1e30f, 1e30f, -1e30f, -1e30f};
        for (std::uint32_t n = item.firstIndex; n < item.firstIndex + item.indexCount; ++n) {
            const glm::vec2 p = list.vertices[static_cast<std::size_t>(list.indices[n])].position;
            box = {std::min(box.x, p.x), std::min(box.y, p.y), std::max(box.z, p.x), std::max(box.w, p.y)};
        }
        bounds[i] = box;
        std::uint32_t depth = 0;
        for (std::uint32_t m = begin; m < k; ++m) {
            const std::uint32_t j = sorted[m];
            if (depths[j] + 1 <= depth || !Overlap(bounds[j], box)) continue;
            depth = std::max(depth, depths[j] + (SameBatch(items[j], item) ? 0 : 1));
        }
        depths[i] = depth;
    }
    std::sort(sorted.begin() + begin, sorted.begin() + end, [this, &items](std::uint32_t a, std::uint32_t b) {
        if (depths[a] != depths[b]) return depths[a] < depths[b];
        if (!SameBatch(items[a], items[b])) return BatchBefore(items[a], items[b]);
        return Before(items[a], a, items[b], b);
    });
}

bool Renderer::Screenshot(const std::string& path) {
    Draw();
    const glm::ivec2 size = OutputSize();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log::Error("{}: can't make a {}x{} picture: {}", path, size.x, size.y, SDL_GetError());
        return false;
    }
    bool ok = SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) == 0;
    if (!ok) log::Error("{}: can't read the frame: {}", path, SDL_GetError());
    if (ok && IMG_SavePNG(surface, path.c_str()) != 0) {
        log::Error("{}: can't save the picture: {}", path, IMG_GetError());
        ok = false;
    }
    SDL_FreeSurface(surface);
    return ok;
}

} // namespace engine
