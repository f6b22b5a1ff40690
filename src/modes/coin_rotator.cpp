#include "modes/coin_rotator.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/time.h"

namespace juggle {

Quat CoinRotator::AngleAxis(float degrees, Vec3 axis) {
  const float len = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
  if (len <= 0) return Quat::Identity();
  const float half = degrees * 3.14159265358979f / 360.f;
  const float s = std::sin(half) / len;
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void CoinRotator::Awake() {
  m_InitialiRotation = transform().rotation();
  m_Rotation = m_InitialiRotation;
  m_BaseScale = transform().localScale();
  // World to local as a direction: the inverse of the world rotation.
  m_WorldAxis = m_InitialiRotation.Inverse().Rotate(_Axis);
}

void CoinRotator::Update() {
  const Quat step = AngleAxis(_AngularSpeed * Time::deltaTime(), m_WorldAxis);
  m_Rotation = m_Rotation * step;
  ApplyWidth();
}

void CoinRotator::GoBackToInitialState() {
  m_Rotation = m_InitialiRotation;
  ApplyWidth();
}

void CoinRotator::ApplyWidth() {
  // How wide the picture looks: the screen-plane length of its own x axis, relative to the resting one.
  const Vec3 now = m_Rotation.Rotate({1, 0, 0});
  const Vec3 rest = m_InitialiRotation.Rotate({1, 0, 0});
  const float restWidth = std::max(1e-3f, std::hypot(rest.x, rest.y));
  const float width = std::clamp(std::hypot(now.x, now.y) / restWidth, 0.08f, 1.f);
  transform().SetLocalScale({m_BaseScale.x * width, m_BaseScale.y, m_BaseScale.z});
}

}  // namespace juggle
