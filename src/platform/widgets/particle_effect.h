#pragma once
// A small particle effect (hits, sparkles, trails): a burst at Play and/or a steady emission, particles that
// fly out in a cone around their emission direction, fall with gravity, shrink and fade. Particles come
// from a fixed pool made when the effect is created (maxParticles); nothing is allocated once it plays.
//
// Units are the object's local units (world units with worldSpace, where emitted particles stay behind as
// the object moves: trails). startRotation is in radians; its z turns the particles and their emission
// direction (up by default) clockwise on the screen, so a start rotation taken from a contact normal as
// sign(normal.x) * angle(up, normal) sends the particles along the normal.
#include <cstdint>
#include <vector>

#include "platform/engine/math.h"
#include "platform/render/drawable.h"
#include "platform/render/texture.h"

namespace juggle {

class ParticleEffect : public Drawable {
 public:
  static constexpr int kReservedParticles = 64;
  ParticleEffect();

  // Emission.
  int maxParticles = 64;   // the pool (a larger value takes effect at the next Play)
  int burstCount = 16;     // emitted at once by Play
  float emissionRate = 0;  // particles per second while emitting
  float duration = 1.f;    // seconds of emission at emissionRate (unless loop); a burst alone ends with
                           // its particles
  bool loop = false;
  bool playOnEnable = false;
  bool worldSpace = false;
  // Particles.
  float startLifetime = 0.6f;
  float startSpeed = 300.f;     // units per second
  float speedVariation = 0.3f;  // fraction: speeds fall in startSpeed * (1 ± variation)
  float startSize = 24.f;
  float startSizeMultiplier = 1.f;
  Vec3 startRotation;  // radians
  Color startColor = Color::White();
  float gravity = 0;         // units per second squared, downwards
  float spreadAngle = 60.f;  // degrees: the full width of the emission cone
  float endSizeMultiplier = 0.3f;
  bool fadeOut = true;
  TextureHandle texture = kNoTexture;  // kNoTexture: a soft round dot
  bool useScaledTime = true;

  void Play();
  // Stops emitting; the particles in flight finish their lives unless clear is set.
  void Stop(bool clear = false);
  void Clear();
  bool isPlaying() const { return m_Playing; }
  bool isEmitting() const { return m_Emitting; }
  int particleCount() const { return m_Alive; }

  // Advances the effect by dt seconds (the frame hook does this with the frame step).
  void Simulate(float dt);

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void Draw(Canvas& canvas, const Color& inheritedTint) override;

 private:
  struct Particle {
    Vec3 position;
    Vec2 velocity;
    float age, lifetime, size, rotationDeg;
    bool alive;
  };
  void Emit(int count);
  void EnsurePool();
  float Random01();

  std::vector<Particle> m_Pool;
  int m_Alive = 0;
  bool m_Playing = false, m_Emitting = false;
  float m_EmitTime = 0, m_EmitDebt = 0;
  std::uint32_t m_Seed;
};

}  // namespace juggle
