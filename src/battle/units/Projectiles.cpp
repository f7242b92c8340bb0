/*
 * Carries resolved shots across the scene and shows their impact. Shoot stores the shot and hides
 * the object, Fly fixes the path points and hands over to the subclass's OnShoot, and Die ends the
 * flight. An arc advances itself in OnMove on each Move call, whereas a straight shot is driven by
 * a tween and its OnMove only reports. Both set IsDead in the shared step record before calling
 * Die, and Flight::Move falls back on that record once the bullet handle is empty.
 */
#include "battle/units/Projectiles.h"

#include "battle/logic/Bullet.h"
#include "battle/logic/MatchData.h"
#include "battle/logic/Unit.h"
#include "battle/match/VisualUnit.h"
#include "engine/assets/AssetLoader.h"
#include "engine/assets/LoadContext.h"
#include "engine/assets/ObjectFiles.h"
#include "engine/core/Time.h"
#include "engine/scene/Object.h"
#include "engine/tasks/Scheduler.h"
#include "engine/tweens/Tweens.h"
#include "foundation/AssetManager.h"
#include "foundation/GamePlayBalance.h"

#include <cmath>
#include <glm/geometric.hpp>

namespace Visual {

namespace {
constexpr float RadToDeg = 57.29578f;

// A vector no longer than 1e-5 gives (0, 0), so a shot whose start and end coincide has no
// direction instead of a NaN one.
glm::vec2 Normalised(glm::vec2 v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec2(0, 0);
}
} // namespace

Bullet::Bullet() : state(std::make_shared<MoveData>()) {}

void Bullet::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    hasExplosion = ctx.Get<bool>(data, "hasExplosion", hasExplosion);
    radius = ctx.Get<float>(data, "radius", radius);
}

void Bullet::Shoot(std::shared_ptr<Logic::Bullet> bullet, float speed, float delay, float explosionRadius) {
    if (explosionRadius != -1) radius = explosionRadius;
    LogicBullet = std::move(bullet);
    // Cleared first, so that a bullet without a logic shooter takes its start from the logic
    // bullet in Fly.
    shooterData = nullptr;
    if (LogicBullet && LogicBullet->ShooterUnit)
        shooterData = LogicBullet->ShooterUnit->Match().GetUnitData(LogicBullet->ShooterUnit->EntityID);
    GetObject().SetActive(false);
    if (delay <= 0) return Fly(speed);
    // Handle, speed and wait are parameters, not captures: a coroutine keeps its parameters, while
    // this temporary lambda is gone after the statement. The bullet may be destroyed during the
    // wait, hence the test.
    StartTask([](engine::Handle<Bullet> self, float s, float wait) -> engine::Task<> {
        co_await engine::WaitForSeconds(wait);
        if (self) self->Fly(s);
    }(GetHandle<Bullet>(), speed, delay));
}

// Needs LogicBullet to be set. Speed and the three points are written before OnShoot, because the
// subclasses work out direction and pace from them.
void Bullet::Fly(float speed) {
    GetObject().SetActive(true);
    isExecuting = true;
    Speed = speed == -1 ? GamePlayBalance::Instance().bulletSpeed : speed;
    StartPosition = shooterData && shooterData->VisualUnit ? shooterData->VisualUnit->ShootPosition()
                                                           : LogicBullet->VisualStartPosition();
    EndPosition = LogicBullet->VisualEndPosition();
    DestroyPosition = LogicBullet->VisualDestroyPosition();
    GetTransform().SetPosition(StartPosition);
    OnShootEvent.Invoke(ItemSpawnData(StartPosition));
    OnShoot(*LogicBullet);
}

Bullet::MoveData Bullet::Move() {
    // Once dead, OnMove is not called again, which keeps an arc from running Die twice.
    if (!isExecuting || state->IsDead) return *state;
    return OnMove();
}

// The explosion goes to EndPosition, which for a straight shot may differ from where the object
// stopped; OnDestroyEvent reports the object's own position, so it is raised before the object is
// destroyed.
void Bullet::Die() {
    OnDie();
    if (hasExplosion) AssetManager::Instance().MakeExplosion(EndPosition, radius);
    OnDestroyEvent.Invoke(ItemSpawnData(glm::vec2(GetTransform().Position())));
    engine::Object::Destroy(&GetObject());
}

// ---- Arc ----

void DestinationalBullet::Load(const nlohmann::json& data, engine::LoadContext& ctx) {
    Bullet::Load(data, ctx);
    ctx.Ref(data, "shadow", shadow);
    ctx.Ref(data, "shape", shape);
}

void DestinationalBullet::OnShoot(Logic::Bullet&) {
    const glm::vec2 s = StartPosition, e = EndPosition;
    GetTransform().SetPosition(s);
    dir = Normalised(e - s);
    t = s;
    // This is the control point of a quadratic curve, not a point on it: the drawn arc peaks at
    // half of airShotHeight above the middle of the ground line.
    midPoint = {(s.x + e.x) / 2, (s.y + e.y) / 2 + GamePlayBalance::Instance().airShotHeight};
    // With 6 units to cross the factor is 0.5, so at Speed 24 the ground point moves 12 units a
    // second and lands after 0.5 s.
    speedMult = glm::length(s - e) / 12;
}

float DestinationalBullet::Progress() const {
    // Measured along the ground line, so that an arc straight up or down (start and end at one x) lands
    // too; for any other arc this is the share of the way across in x.
    const float length = glm::length(EndPosition - StartPosition);
    // Reporting arrival here also protects OnMove, which returns at 1 before it divides by the
    // squared length.
    if (length <= 1e-5f) return 1;
    return glm::dot(t - StartPosition, EndPosition - StartPosition) / (length * length);
}

Bullet::MoveData DestinationalBullet::OnMove() {
    // Progress is read before this frame's step, so a step past the end is noticed on the next
    // call.
    const float p = Progress();
    if (p >= 1) {
        state->IsDead = true;
        Die();
        return *state;
    }
    const glm::vec2 s = StartPosition, e = EndPosition;
    dir = Normalised(e - s);
    const float step = Speed * speedMult * engine::Time::DeltaTime();
    t += dir * step;
    const float length = glm::length(e - s);
    const float p1 = std::clamp(p, 0.0f, 1.0f);
    // Looking 0.01 s ahead of the moved point gives the two curve points that set the shape's
    // angle, even in a frame of zero duration.
    const glm::vec2 ahead = t + dir * (Speed * speedMult * 0.01f);
    const float p2 = std::clamp(glm::dot(ahead - s, e - s) / (length * length), 0.0f, 1.0f);
    const auto bezier = [&](float q) {
        const glm::vec2 a = s + q * (midPoint - s);
        const glm::vec2 b = midPoint + q * (e - midPoint);
        return a + q * (b - a);
    };
    const glm::vec2 b1 = bezier(p1), b2 = bezier(p2);
    const float angle = std::atan2(b2.y - b1.y, b2.x - b1.x) * RadToDeg;
    GetTransform().SetPosition(t);
    if (shape) {
        shape->transform.SetPosition(b1);
        shape->transform.SetRotation(angle);
    }
    state->IsDead = false;
    return *state;
}

void DestinationalBullet::OnDie() {
    if (shadow) engine::Object::Destroy(shadow.Get());
}

// ---- Straight ----

void DirectionalBullet::OnShoot(Logic::Bullet&) {
    GetTransform().SetPosition(StartPosition);
    // The sprite faces EndPosition, while the tween below runs to DestroyPosition.
    dir = Normalised(EndPosition - StartPosition);
    GetTransform().SetRotation(std::atan2(dir.y, dir.x) * RadToDeg);
    const float distance = glm::length(DestroyPosition - StartPosition);
    const float duration = Speed > 0 ? distance / Speed : 0;
    engine::Handle<Bullet> self = GetHandle<Bullet>();
    // The callback shares the record, so the arrival can be written without touching the bullet,
    // which is tested separately.
    std::shared_ptr<MoveData> record = state;
    engine::Tweens::Move(GetObject(), DestroyPosition, duration)
        .SetEase(engine::Ease::Linear)
        .OnComplete([self, record] {
            record->IsDead = true;
            if (self) self->Die();
        });
}

// ---- Explosion ----

engine::Object* ExplosionAnimationController::MakeExplosion(const engine::AssetRef& explosion, glm::vec2 position,
                                                            float radius, float delay) {
    if (explosion.Empty()) return nullptr;
    engine::Object* made = engine::ObjectFiles::Instantiate(explosion.path, nullptr);
    if (!made) return nullptr;
    made->transform.SetPosition(position);
    // A null position keeps the one just set. Only the controller times the removal; without one
    // the object is returned with no end scheduled here.
    if (auto* controller = made->GetComponent<ExplosionAnimationController>())
        controller->PlayExplosionAnimation(nullptr, delay);
    made->transform.SetLocalScale({radius, radius});
    return made;
}

void ExplosionAnimationController::PlayExplosionAnimation(const glm::vec2* position, float delay) {
    if (position) GetTransform().SetPosition(*position);
    GetObject().SetActive(true);
    StartTask([](engine::Handle<engine::Object> self, float wait) -> engine::Task<> {
        co_await engine::WaitForSeconds(wait);
        // StopExplosionAnimation may have destroyed the object before the wait ended.
        if (self) engine::Object::Destroy(self.Get());
    }(GetObject().GetHandle(), delay));
}

void ExplosionAnimationController::StopExplosionAnimation() { engine::Object::Destroy(&GetObject()); }

// ---- Flight ----

bool Flight::Move() {
    if (bullet) return bullet->Move().IsDead;
    return state && state->IsDead;
}

} // namespace Visual
