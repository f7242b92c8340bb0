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

bool SameBatch(const DrawItem& a, const DrawItem& b) { return a.texture == b.texture && a.clip == b.clip; }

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
    // Items arrive in hierarchy order, so they are often sorted already. The keys carry what the order
    // needs, with the index as the last key, so that the sort is stable and never looks into the items.
    order.resize(count);
    bool inOrder = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const DrawItem& item = items[i];
        order[i] = {item.layer, item.order, item.sequence, i};
        inOrder = inOrder && (i == 0 || order[i - 1] < order[i]);
        // Pictures not read yet are read side by side, each on a thread of its own, while the batches are made.
        if (item.texture) item.texture->Prefetch();
    }
    if (!inOrder) std::sort(order.begin(), order.end());
    sorted.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        sorted[i] = order[i].index;
    Regroup(0, count);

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
// `sorted[begin, end)` is in (layer, order) order on entry. The working arrays go by position in that
// range, and each item's texture and clip is looked up once and then stands as a rank, so that neither the
// overlap scan nor the sort reads the items again.
void Renderer::Regroup(std::uint32_t begin, std::uint32_t end) {
    const auto& items = list.items;
    const std::uint32_t n = end - begin;
    batchOf.resize(n);
    heads.clear();
    for (std::uint32_t p = 0; p < n; ++p) {
        const DrawItem& item = items[sorted[begin + p]];
        // Neighbours mostly share a batch, and a frame has a few dozen batches at most.
        std::uint32_t b = 0;
        if (p > 0 && SameBatch(items[heads[batchOf[p - 1]]], item)) {
            b = batchOf[p - 1];
        } else {
            while (b < heads.size() && !SameBatch(items[heads[b]], item))
                ++b;
            if (b == heads.size()) heads.push_back(sorted[begin + p]);
        }
        batchOf[p] = b;
    }
    if (heads.size() <= 1) return; // one batch: the order stays as it is

    // Ranks in the fixed order of textures and clips, so that the depth levels meet in the same order.
    rankOfBatch.resize(heads.size());
    byRank.resize(heads.size());
    for (std::uint32_t b = 0; b < heads.size(); ++b)
        byRank[b] = b;
    std::sort(byRank.begin(), byRank.end(), [this, &items](std::uint32_t a, std::uint32_t b) {
        return BatchBefore(items[heads[a]], items[heads[b]]);
    });
    for (std::uint32_t r = 0; r < byRank.size(); ++r)
        rankOfBatch[byRank[r]] = r;

    for (auto* edge : {&lefts, &bottoms, &rights, &tops})
        edge->resize(n);
    depths.resize(n);
    keys.resize(n);
    std::uint32_t deepest = 0;
    for (std::uint32_t p = 0; p < n; ++p) {
        const DrawItem& item = items[sorted[begin + p]];
        glm::vec4 box{1e30f, 1e30f, -1e30f, -1e30f};
        for (std::uint32_t k = item.firstIndex; k < item.firstIndex + item.indexCount; ++k) {
            const glm::vec2 v = list.vertices[static_cast<std::size_t>(list.indices[k])].position;
            box = {std::min(box.x, v.x), std::min(box.y, v.y), std::max(box.z, v.x), std::max(box.w, v.y)};
        }
        lefts[p] = box.x, bottoms[p] = box.y, rights[p] = box.z, tops[p] = box.w;
        const std::uint32_t group = batchOf[p];
        // The scan has no branch inside a block, so that the compiler takes several earlier items at a
        // time. No item can be put deeper than one below the deepest so far: once there, it stops.
        constexpr std::uint32_t kBlock = 64;
        std::uint32_t depth = 0;
        for (std::uint32_t m0 = 0; m0 < p && depth <= deepest; m0 += kBlock) {
            const std::uint32_t m1 = std::min(p, m0 + kBlock);
            for (std::uint32_t m = m0; m < m1; ++m) {
                const bool overlaps =
                    (lefts[m] < box.z) && (box.x < rights[m]) && (bottoms[m] < box.w) && (box.y < tops[m]);
                const std::uint32_t reach = depths[m] + (batchOf[m] == group ? 0u : 1u);
                depth = std::max(depth, overlaps ? reach : 0u);
            }
        }
        depths[p] = depth;
        deepest = std::max(deepest, depth);
        keys[p] = {depth, rankOfBatch[group], p};
    }
    std::sort(keys.begin(), keys.end());
    regrouped.resize(n);
    for (std::uint32_t p = 0; p < n; ++p)
        regrouped[p] = sorted[begin + keys[p].position];
    std::copy(regrouped.begin(), regrouped.end(), sorted.begin() + begin);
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
