#pragma once
// Draws the persistent and the active scene through the main camera.
//
// A frame: walk both scenes in hierarchy order (active scene first, so what survives scene changes, such
// as the loading screen, draws over it at equal layer and order), skipping inactive objects and disabled
// renderables; let every Renderable append to the DrawList; sort by (layer, order, sequence); move items
// that overlap nothing in between next to others of the same texture and clip, across layers and orders
// too, as the order of two items shows only where they overlap; merge neighbours that share texture and
// clip into one batch and issue one SDL_RenderGeometry per batch. Nothing is drawn while neither
// Transform::Version() nor Renderable::DirtyVersion() moved and the output size stayed the same, nor when
// they moved but the draw list and the view came out as last drawn. All buffers are kept between frames,
// so a steady frame allocates nothing.
#include "engine/rendering/DrawList.h"

#include <SDL_render.h>
#include <compare>
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <vector>

namespace engine {

class Object;
class Camera;
struct DrawContext;

class Renderer {
public:
    /// Draws on `renderer` (not owned) and makes it the device textures are created on. Offscreen, frames
    /// are drawn into a texture of the window's size instead of the window (the offscreen video driver
    /// does not resize a window's surface), and Present only runs the queued commands.
    explicit Renderer(SDL_Renderer* renderer, bool offscreen = false);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The renderer the App made, or null.
    static Renderer* Main();

    /// Whether something changed since the last drawn frame.
    bool NeedsRedraw() const;
    /// Draws a frame into the back buffer when something changed that shows; true when it drew.
    bool Render();
    /// Makes the next Render draw even if nothing changed (the window system lost what was shown).
    void Invalidate() { invalidated = true; }
    /// Draws a frame into the back buffer unconditionally.
    void Draw();
    void Present();
    /// On the next frame, the atlas pages that are not on the screen give their GPU copies back (each is
    /// read again when next drawn): for when a scene has just shown and what came before it (the splash,
    /// the loading screen, the last scene) is gone.
    void ReleaseUndrawnAfterNextFrame() { releaseUndrawn = true; }
    /// Draws the current frame and saves it as a PNG. False, with an error line, when it can't.
    bool Screenshot(const std::string& path);

    /// Of the last frame drawn.
    int DrawCalls() const { return drawCalls; }
    std::size_t ItemCount() const { return list.items.size(); }
    /// Frames actually drawn since creation.
    std::uint64_t FramesDrawn() const { return framesDrawn; }
    glm::ivec2 OutputSize() const;
    SDL_Renderer* Sdl() const { return sdl; }

private:
    /// World units to output pixels, y down.
    struct View {
        float left = 0, top = 0, scale = 0;
        Color background;
        friend bool operator==(const View&, const View&) = default;
    };
    static View ViewOf(const Camera* camera, glm::vec2 output);
    void Collect();
    void Finish(glm::ivec2 size, const View& view);
    bool SameAsDrawn() const;
    void Walk(const Object& object, DrawContext ctx);
    void Flush(const View& view, glm::vec2 output);
    void Regroup(std::uint32_t begin, std::uint32_t end);
    void ReleaseUndrawn();

    SDL_Renderer* sdl;
    bool offscreen;
    bool releaseUndrawn = false;
    void (*flushGl)() = nullptr; // the GL driver's, where an offscreen renderer draws with GL
    SDL_Texture* target = nullptr;
    glm::ivec2 targetSize{0, 0};
    DrawList list;
    /// Sorts as (layer, order, sequence, index) does.
    struct OrderKey {
        std::int32_t layer, order;
        std::uint32_t sequence, index;
        friend auto operator<=>(const OrderKey&, const OrderKey&) = default;
    };
    /// Sorts as (depth, texture and clip, position in layer order) does.
    struct GroupKey {
        std::uint32_t depth, rank, position;
        friend auto operator<=>(const GroupKey&, const GroupKey&) = default;
    };
    std::vector<OrderKey> order;
    std::vector<std::uint32_t> sorted;
    // While regrouping, by position in the range regrouped.
    std::vector<float> lefts, bottoms, rights, tops; // world units
    std::vector<std::uint32_t> depths;
    std::vector<std::uint32_t> batchOf; // into `heads`
    std::vector<GroupKey> keys;
    std::vector<std::uint32_t> regrouped;
    // While regrouping, by batch: the first item of each, and its rank in texture and clip order.
    std::vector<std::uint32_t> heads, rankOfBatch, byRank;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> batch;
    std::uint32_t sequence = 0;
    int drawCalls = 0;
    std::uint64_t framesDrawn = 0;
    std::uint64_t drawnTransformVersion = 0, drawnDirtyVersion = 0;
    glm::ivec2 drawnSize{0, 0};
    // What the last frame drawn showed, to tell a change that shows from one that does not.
    std::vector<DrawItem> drawnItems;
    std::vector<int> drawnIndices;
    std::vector<DrawVertex> drawnVertices;
    View drawnView;
    bool invalidated = false;
    bool everDrawn = false;
};

} // namespace engine
