#include "platform/widgets/particle_effect.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/time.h"
#include "platform/render/canvas.h"

namespace juggle {
namespace {
std::uint32_t g_NextSeed = 0x9e3779b9u;
}  // namespace

ParticleEffect::ParticleEffect() : m_Seed(g_NextSeed += 0x6d2b79f5u) {
  if (m_Seed == 0) m_Seed = 1;
  // Room for the usual pool at creation: an effect kept inactive in an object pool sizes its pool only when
  // it is first shown, during play.
  m_Pool.reserve(kReservedParticles);
}

float ParticleEffect::Random01() {
  // xorshift32: the effects keep their own numbers, so visuals never change the game's random sequence.
  m_Seed ^= m_Seed << 13;
  m_Seed ^= m_Seed >> 17;
  m_Seed ^= m_Seed << 5;
  return static_cast<float>(m_Seed >> 8) / 16777216.f;
}

void ParticleEffect::EnsurePool() {
  const auto want = static_cast<std::size_t>(std::max(0, maxParticles));
  if (m_Pool.size() != want) {
    m_Pool.assign(want, Particle{});
    m_Alive = 0;
  }
}

void ParticleEffect::Awake() { EnsurePool(); }

void ParticleEffect::OnEnable() {
  if (playOnEnable) Play();
}

void ParticleEffect::Play() {
  EnsurePool();
  m_Playing = true;
  m_Emitting = emissionRate > 0;  // a burst alone is done once its particles are
  m_EmitTime = 0;
  m_EmitDebt = 0;
  Emit(burstCount);
}

void ParticleEffect::Stop(bool clear) {
  m_Playing = false;
  m_Emitting = false;
  if (clear) Clear();
}

void ParticleEffect::Clear() {
  for (Particle& p : m_Pool) p.alive = false;
  m_Alive = 0;
}

void ParticleEffect::Emit(int count) {
  if (count <= 0) return;
  const float rotationDeg = startRotation.z * kRad2Deg;
  const Transform& t = transform();
  const float turn = worldSpace ? t.rotation().AngleZDegrees() : 0.f;
  const Vec3 origin = worldSpace ? t.position() : Vec3{};
  const float scale = worldSpace ? std::fabs(t.lossyScale().y) : 1.f;
  for (Particle& p : m_Pool) {
    if (count <= 0) break;
    if (p.alive) continue;
    --count;
    // Up, turned clockwise by the start rotation, spread over the cone (angles counter-clockwise from +x).
    const float spread = (Random01() - 0.5f) * spreadAngle;
    const float angle = (90.f - rotationDeg + spread + turn) * kDeg2Rad;
    const float speed = startSpeed * (1.f + (Random01() * 2.f - 1.f) * speedVariation) * scale;
    p.position = origin;
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
    p.age = 0;
    p.lifetime = std::max(0.01f, startLifetime * (0.8f + 0.4f * Random01()));
    p.size = startSize * startSizeMultiplier * scale;
    p.rotationDeg = -rotationDeg + turn;
    p.alive = true;
    ++m_Alive;
  }
}

void ParticleEffect::Simulate(float dt) {
  if (dt <= 0) return;
  const float g = gravity * (worldSpace ? std::fabs(transform().lossyScale().y) : 1.f);
  for (Particle& p : m_Pool) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= p.lifetime) {
      p.alive = false;
      --m_Alive;
      continue;
    }
    p.velocity.y -= g * dt;
    p.position.x += p.velocity.x * dt;
    p.position.y += p.velocity.y * dt;
  }
  if (m_Emitting) {
    m_EmitTime += dt;
    if (emissionRate > 0) {
      m_EmitDebt += emissionRate * dt;
      const int n = static_cast<int>(m_EmitDebt);
      m_EmitDebt -= static_cast<float>(n);
      Emit(n);
    }
    if (!loop && m_EmitTime >= duration) m_Emitting = false;
  }
  if (m_Playing && !m_Emitting && m_Alive == 0) m_Playing = false;
}

void ParticleEffect::Update() { Simulate(useScaledTime ? Time::deltaTime() : Time::unscaledDeltaTime()); }

void ParticleEffect::Draw(Canvas& canvas, const Color& inheritedTint) {
  if (m_Alive == 0) return;
  const TextureHandle tex = texture != kNoTexture ? texture : Textures::SoftDot();
  const Transform& t = transform();
  const Vec3 scale = t.lossyScale();
  const float localScale = worldSpace ? 1.f : std::fabs(scale.y);
  const float turn = worldSpace ? 0.f : t.rotation().AngleZDegrees();
  const float ppu = canvas.mapping().pixelsPerUnit;
  const Color base = Multiply(startColor, inheritedTint);
  for (const Particle& p : m_Pool) {
    if (!p.alive) continue;
    const float f = p.age / p.lifetime;
    const float sizePx = p.size * Lerp(1.f, endSizeMultiplier, f) * localScale * ppu;
    const Vec3 world = worldSpace ? p.position : t.TransformPoint(p.position);
    const Vec2 c = canvas.mapping().WorldToScreen(world);
    Color col = base;
    if (fadeOut) col.a *= 1.f - f;
    // The round default dot looks the same at any angle: it is not turned (turning costs).
    canvas.DrawScreenQuad({c.x - sizePx / 2, c.y - sizePx / 2, sizePx, sizePx}, tex, Rect{}, col,
                          texture != kNoTexture ? p.rotationDeg + turn : 0.f);
  }
}

}  // namespace juggle
