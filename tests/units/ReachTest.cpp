// A unit that aims at a point is pulled back from its own cell; the point lies DragSensitivity times the
// pull away. Every enemy cell must be reachable from every own cell by a pull that starts on the unit, ends
// on the screen of the match scene and is long enough to fire, on a wide and on a squarer screen.
#include "UnitsFixture.h"
#include "engine/assets/Assets.h"

using namespace unitstest;

namespace {

struct Screen {
    glm::vec2 min, max; // world units, the edge margin taken off
    bool Holds(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// The match scene's camera on a screen of `pixels`, less a finger's margin at each edge.
Screen MatchScreen(glm::vec2 pixels) {
    const auto scene = engine::Assets::LoadJson("scenes/GamePlay.json");
    EXPECT_TRUE(scene.has_value());
    for (const auto& object : (*scene)["objects"])
        if (object.value("name", "") == "Main Camera") {
            const glm::vec2 centre{object["position"][0].get<float>(), object["position"][1].get<float>()};
            const float size = object["components"][0]["size"].get<float>();
            constexpr float margin = 0.25f;
            const glm::vec2 half = engine::Camera::HalfExtents(size, pixels) - glm::vec2(margin);
            return {centre - half, centre + half};
        }
    ADD_FAILURE() << "no camera in the match scene";
    return {};
}

TEST(Reach, EveryEnemyCellFromEveryOwnCellByAPullThatStaysOnScreen) {
    Preferences::ResetForTests();
    UnitsScene scene;
    ASSERT_TRUE(scene.harness.Ready());
    ASSERT_TRUE(scene.Open({{"Mortar", 0, 0}}, {{"Trench", 0, 0}}));
    auto& mortar = dynamic_cast<Visual::MarkerUnit&>(UnitsScene::Scene(scene.players[0]));
    const auto& own = scene.match->LogicSimulation->GetGrid(Team::Player);
    const float cell = static_cast<float>(own.CellSize); // logic units to a world unit
    const int w = own.Width, h = own.Height;

    // Where in an enemy cell the pull may aim: the centre first, then a grid over the inside.
    std::vector<glm::vec2> offsets{{0, 0}};
    for (float dx : {-0.4f, -0.2f, 0.2f, 0.4f})
        for (float dy : {-0.4f, -0.2f, 0.0f, 0.2f, 0.4f})
            offsets.push_back({dx, dy});

    for (glm::vec2 pixels : {glm::vec2{1280, 720}, glm::vec2{1024, 768}}) {
        const Screen screen = MatchScreen(pixels);
        int unreachable = 0;
        std::string first;
        for (int ox = 0; ox < w; ++ox)
            for (int oy = 0; oy < h; ++oy) {
                const glm::vec2 from = scene.Cell(Team::Player, ox, oy);
                mortar.GetTransform().SetPosition(from);
                mortar.ShootPos = from;
                for (int ex = 0; ex < w; ++ex)
                    for (int ey = 0; ey < h; ++ey) {
                        const glm::vec2 centre = scene.Cell(Team::Opponent, ex, ey);
                        bool reached = false;
                        for (glm::vec2 offset : offsets) {
                            const glm::vec2 aim = centre + offset;
                            const glm::vec2 release = from - (aim - from) / GamePlayBalance::Instance().DragSensitivity;
                            const float pull = glm::length(release - from);
                            if (pull <= 0.5f || !screen.Holds(release)) continue;
                            const auto degrees = mortar.GetDegrees({release, pull});
                            const auto p = mortar.AimPoint(static_cast<int>(std::nearbyint(degrees[0])));
                            // The enemy board counts its cells from the middle out: compare with the centre.
                            const glm::vec2 off = glm::vec2(p.X, p.Y) / cell - centre;
                            if (std::abs(off.x) < 0.5f && std::abs(off.y) < 0.5f) {
                                reached = true;
                                break;
                            }
                        }
                        if (!reached && unreachable++ == 0)
                            first = "(" + std::to_string(ox) + ", " + std::to_string(oy) + ") to (" +
                                    std::to_string(ex) + ", " + std::to_string(ey) + ")";
                    }
            }
        EXPECT_EQ(unreachable, 0) << "on " << pixels.x << "x" << pixels.y << ", first " << first;
    }
}

} // namespace
