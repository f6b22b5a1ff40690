#include "plugins/autoplay_brain.h"

#include <algorithm>
#include <cmath>

namespace juggle {

void AutoplayBrain::Reset() {
  const Config& c = m_Config;
  m_Feet[0] = FootState{{-c.footGap / 2, c.groundY}, {}, -1};
  m_Feet[1] = FootState{{c.footGap / 2, c.groundY}, {}, -1};
  m_NextFoot = 0;
  m_KicksStarted = 0;
}

float AutoplayBrain::TimeToHeight(const BallView& b, float y) const {
  // y(t) = y0 + vy t - g t^2 / 2; the later root is the falling crossing.
  float a = -0.5f * m_Config.gravity, bq = b.velocity.y, cq = b.position.y - y;
  float disc = bq * bq - 4 * a * cq;
  if (disc < 0) return -1;
  float s = std::sqrt(disc);
  float t1 = (-bq + s) / (2 * a), t2 = (-bq - s) / (2 * a);
  return std::max(t1, t2);
}

float AutoplayBrain::LandingX(const BallView& b, float t) const {
  // Straight flight reflected by the side walls at the edges of the reachable span (widened by the radius).
  float lo = m_Config.minX - m_Config.footHalfWidth, hi = m_Config.maxX + m_Config.footHalfWidth;
  float x = b.position.x + b.velocity.x * t;
  float span = hi - lo;
  if (span <= 0) return x;
  float u = std::fmod(x - lo, 2 * span);
  if (u < 0) u += 2 * span;
  return u <= span ? lo + u : hi - (u - span);
}

int AutoplayBrain::PickBall(const BallView* balls, int count, float& tContact) const {
  // The ball that comes down first (bombs are avoided, not kicked).
  int best = -1;
  float bestT = 1e9f;
  const float contactY = m_Config.groundY + m_Config.footHalfHeight;
  for (int i = 0; i < count && i < 8; ++i) {
    const BallView& b = balls[i];
    if (b.bomb) continue;
    float t = TimeToHeight(b, contactY + b.radius);
    if (t < 0) t = 0;                                      // already at or below the feet
    if (b.position.y < m_Config.groundY - 0.3f) continue;  // gone past the feet
    if (t < bestT) {
      bestT = t;
      best = i;
    }
  }
  tContact = bestT;
  return best;
}

void AutoplayBrain::Step(float dt, const BallView* balls, int count) {
  if (dt <= 0) return;
  const Config& c = m_Config;
  float tContact = 0;
  int target = PickBall(balls, count, tContact);

  float goalX[2] = {m_Feet[0].position.x, m_Feet[1].position.x};
  bool kickNow[2] = {false, false};
  if (target >= 0) {
    const BallView& b = balls[target];
    // Once the chosen ball rises again after a kick, the other foot takes the next one.
    bool rising = b.velocity.y > 0.5f;
    if (rising && !m_WasRising) m_NextFoot = 1 - m_NextFoot;
    m_WasRising = rising;

    float x = LandingX(b, tContact);
    float vxAtContact = b.velocity.x;
    // Hit the ball a little on the side away from the middle so it comes back towards it.
    float offset =
        std::clamp(c.steer * (x + 0.25f * vxAtContact), -0.6f * c.footHalfWidth, 0.6f * c.footHalfWidth);
    float kx = std::clamp(x + offset, c.minX, c.maxX);
    int k = m_NextFoot == 0 ? 0 : 1;
    // The feet may not cross: the left foot stays left of the right one.
    if (k == 0 && kx > c.maxX - c.footGap) k = 1;
    if (k == 1 && kx < c.minX + c.footGap) k = 0;
    const bool kickNowFlag = tContact <= c.kickLead && !rising;
    if (k == 0) {
      goalX[0] = kx;
      goalX[1] = std::min(c.maxX, kx + c.footGap);
      kickNow[0] = kickNowFlag;
    } else {
      goalX[1] = kx;
      goalX[0] = std::max(c.minX, kx - c.footGap);
      kickNow[1] = kickNowFlag;
    }
  }

  for (int i = 0; i < 2; ++i) {
    FootState& f = m_Feet[static_cast<std::size_t>(i)];
    // Sideways: walk towards the goal, fast but limited.
    float dx = goalX[i] - f.position.x;
    float vx = std::clamp(dx / std::max(dt, 0.05f), -c.walkSpeed, c.walkSpeed);
    if (f.kickTime >= 0) vx *= 0.3f;  // a rising foot hardly moves sideways
    // Up and down: a kick rises at kickSpeed to kickLift, then the foot drops back.
    float vy = 0;
    if (kickNow[i] && f.kickTime < 0) {
      f.kickTime = 0;
      ++m_KicksStarted;
    }
    if (f.kickTime >= 0) {
      f.kickTime += dt;
      float riseTime = c.kickLift / c.kickSpeed;
      if (f.kickTime < riseTime)
        vy = c.kickSpeed;
      else
        vy = -c.kickSpeed;
    }
    float y = f.position.y + vy * dt;
    if (f.kickTime > 0 && y <= c.groundY) {
      y = c.groundY;
      f.kickTime = -1;
      vy = 0;
    }
    f.velocity = {vx, vy};
    f.position = {std::clamp(f.position.x + vx * dt, c.minX, c.maxX), std::max(y, c.groundY)};
  }
  // Keep the feet apart even while walking.
  if (m_Feet[1].position.x - m_Feet[0].position.x < c.footGap * 0.8f) {
    float mid = (m_Feet[0].position.x + m_Feet[1].position.x) / 2;
    m_Feet[0].position.x = std::max(c.minX, mid - c.footGap * 0.4f);
    m_Feet[1].position.x = std::min(c.maxX, mid + c.footGap * 0.4f);
  }
}

}  // namespace juggle
