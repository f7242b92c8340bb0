/*
 * Small conversions between teams, sides, colours, angles and mirrored positions, plus a countdown
 * formatter. Team helpers build on the local player's preferences: GetColor and GetColorID for a
 * team go through GetColorChoice, then to the overload for a colour. Two handles at the top are
 * shared state: Camera refills its own on demand, while the canvas is whatever
 * SetDontDestroyCanvas last stored.
 */
#include "foundation/Extensions.h"

#include "engine/rendering/Camera.h"
#include "engine/rigs/Rig.h"
#include "engine/widgets/Canvas.h"
#include "foundation/ColorManager.h"
#include "foundation/GamePlayBalance.h"
#include "foundation/Icons.h"
#include "foundation/Localization.h"

#include <algorithm>
#include <cmath>

namespace Extensions {

namespace {

engine::Handle<engine::Camera> camera;
engine::Handle<engine::Canvas> dontDestroyCanvas;

constexpr float kRadToDeg = 57.29578f;
constexpr float kDegToRad = 0.017453292f;

// nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5 gives
// 2 and 3.5 gives 4.
int RoundHalfEven(float v) { return static_cast<int>(std::nearbyint(v)); }

} // namespace

void AimToTarget(engine::Rig& skeleton, glm::vec2 target) { skeleton.AimAt(target); }

engine::Camera* Camera() {
    // An empty handle triggers a new lookup on each call, so the result is null for as long as
    // there is no main camera.
    if (!camera)
        if (auto* main = engine::Camera::Main()) camera = main->GetHandle<engine::Camera>();
    return camera.Get();
}

engine::Canvas* DontDestroyCanvas() { return dontDestroyCanvas.Get(); }
void SetDontDestroyCanvas(engine::Canvas* canvas) {
    // Passing null clears the stored canvas.
    dontDestroyCanvas = canvas ? canvas->GetHandle<engine::Canvas>() : engine::Handle<engine::Canvas>();
}

Team GetOppositeTeam(Team team) { return team == Team::Player ? Team::Opponent : Team::Player; }
Side GetOpposite(Side side) { return side == Side::Left ? Side::Right : Side::Left; }
Preferences::Color GetOpposite(Preferences::Color color) {
    return color == Preferences::Color::Blue ? Preferences::Color::Red : Preferences::Color::Blue;
}

int GetDirection(Team team) {
    // With the player on the left, the player faces +1 and the opponent −1; on the right the signs
    // swap.
    const int player = Preferences::Side() == Side::Left ? 1 : -1;
    return team == Team::Player ? player : -player;
}

Preferences::Color GetColorChoice(Team team) {
    const auto mine = Preferences::ColorTeam();
    return team == Team::Player ? mine : GetOpposite(mine);
}
engine::Color GetColor(Team team) { return GetColor(GetColorChoice(team)); }
engine::Color GetColor(Preferences::Color color) {
    const auto& colours = ColorManager::Instance();
    return color == Preferences::Color::Blue ? colours.blueColor : colours.redColor;
}
std::string GetColorID(Team team) { return GetColorID(GetColorChoice(team)); }
std::string GetColorID(Preferences::Color color) { return color == Preferences::Color::Blue ? "Blue" : "Red"; }

// The result lies between −180 and 180.
float GetAngle(glm::vec2 d) { return std::atan2(d.y, d.x) * kRadToDeg; }
int GetAngleInt(glm::vec2 d) { return RoundHalfEven(GetAngle(d)); }
glm::vec2 DegreeToVector2(float degree) { return {std::cos(degree * kDegToRad), std::sin(degree * kDegToRad)}; }
glm::vec2 DegreeToVector2(int degree) { return DegreeToVector2(static_cast<float>(degree)); }
glm::vec2 RadianToVector2(float radian) { return {std::cos(radian), std::sin(radian)}; }
glm::vec2 RadianToVector2(int radian) { return RadianToVector2(static_cast<float>(radian)); }

SerializeVector2Int Rotate(SerializeVector2Int point, glm::ivec2 origin, float degree) {
    return Rotation(degree)(point, origin);
}

Rotation::Rotation(float degree) : s(std::sin(degree * kDegToRad)), c(std::cos(degree * kDegToRad)) {}

SerializeVector2Int Rotation::operator()(SerializeVector2Int point, glm::ivec2 origin) const {
    const auto dx = static_cast<float>(point.X - origin.x);
    const auto dy = static_cast<float>(point.Y - origin.y);
    // A clockwise turn: at 90 degrees s is 1 and c about 0, so an offset of (10, 0) becomes (0,
    // −10).
    const float rx = c * dx + s * dy;
    const float ry = c * dy - s * dx;
    // Only the turned offset is rounded; the origin is added as an integer and stays exact.
    return {origin.x + RoundHalfEven(rx), origin.y + RoundHalfEven(ry)};
}

// Mirrors a heading left to right: 30 becomes 150. The result isn't wrapped, so −90 gives 270.
float DegreeViseVersa(float degree) { return 180 - degree; }
int DegreeViseVersa(int degree) { return 180 - degree; }
// Mirroring twice returns the starting point: about 500, x 200 goes to 800 and back.
SerializeVector2Int PositionViseVersa(SerializeVector2Int p, int middleX) { return {2 * middleX - p.X, p.Y}; }
glm::ivec2 PositionViseVersa(glm::ivec2 p, int middleX) { return {2 * middleX - p.x, p.y}; }
glm::vec2 PositionViseVersa(glm::vec2 p, float middleX) { return {2 * middleX - p.x, p.y}; }
GridCoordination PositionViseVersa(GridCoordination cell, int middleX) {
    // Integer division drops any part of a cell: a middle of 1000 with a grid of 30 gives 33, so
    // cell 10 maps to 56.
    const int cells = middleX / GamePlayBalance::Instance().logicGridSize;
    return {2 * cells - cell.x, cell.y};
}

std::string ToTimer(float seconds, std::string_view format) {
    std::string f(format);
    // Reversal swaps the order of the fields, not the digits inside each number: "mm':'ss" at 65
    // seconds writes "05:01".
    if (Localization::LocalizationManager::Instance().CurrentLanguage == Localization::Language::FA)
        std::reverse(f.begin(), f.end());
    // NaN and infinities count as zero, which keeps the integer conversion below defined for them.
    const double clamped = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0;
    // Rounds to milliseconds before whole seconds are cut off, so 59.9996 counts as 60 seconds
    // while 59.9 still shows 59.
    const auto ms = static_cast<long long>(std::llround(clamped * 1000.0));
    const long long total = ms / 1000;
    // Days are not wrapped but the smaller units are: 90061 seconds gives 1, 1, 1, 1, and 25 hours
    // under "hh" alone shows "01".
    const long long parts[] = {total / 86400, total / 3600 % 24, total / 60 % 60, total % 60};
    std::string out;
    for (std::size_t i = 0; i < f.size();) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            const auto close = f.find(c, i + 1);
            // An unclosed quote copies the rest of the format, and the index then passes the end
            // and stops the loop.
            const auto end = close == std::string::npos ? f.size() : close;
            out.append(f, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const auto letter = std::string_view("dhms").find(c);
        if (letter == std::string_view::npos) {
            out += c;
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        std::string digits = std::to_string(parts[letter]);
        // The run length is a minimum width: 5 under "hh" gives "05", while 12 under "d" stays
        // "12".
        if (digits.size() < run) digits.insert(0, run - digits.size(), '0');
        out += digits;
        i += run;
    }
    return out;
}

IconSystem::IconID ToIconID(int rewardKind) { return static_cast<IconSystem::IconID>(rewardKind + 100); }

} // namespace Extensions
