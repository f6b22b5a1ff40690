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
  m_AimX = 0;
  m_AimIndex = -1;
  m_WantedApex = kNoApex;
  m_KickScale = 1;
  m_Dodges = 0;
  m_Dodging = false;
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
  const Config& c = m_Config;
  if (c.wallX <= 0) {
    // No walls known: straight flight reflected at the edges of the reachable span.
    float lo = c.minX - c.footHalfWidth, hi = c.maxX + c.footHalfWidth;
    float x = b.position.x + b.velocity.x * t;
    float span = hi - lo;
    if (span <= 0) return x;
    float u = std::fmod(x - lo, 2 * span);
    if (u < 0) u += 2 * span;
    return u <= span ? lo + u : hi - (u - span);
  }
  // The ball's edge meets a wall when its centre is a radius from it; each bounce gives back part of the
  // sideways speed.
  const float hi = std::max(0.f, c.wallX - b.radius), lo = -hi;
  float x = std::clamp(b.position.x, lo, hi), vx = b.velocity.x, left = std::max(0.f, t);
  for (int bounce = 0; bounce < 8 && left > 0; ++bounce) {
    const float next = x + vx * left;
    if (next >= lo && next <= hi) return next;
    const float wall = next > hi ? hi : lo;
    const float tWall = vx != 0 ? (wall - x) / vx : left;
    left -= std::max(0.f, tWall);
    x = wall;
    vx = -vx * c.wallBounce;
  }
  return std::clamp(x + vx * left, lo, hi);
}

bool AutoplayBrain::BombComing(const BallView* balls, int count, float x, float& bombX) const {
  const Config& c = m_Config;
  const float footBottom = c.groundY - c.footHalfHeight;
  bool found = false;
  for (int i = 0; i < count && i < 8; ++i) {
    const BallView& b = balls[i];
    if (!b.bomb || b.position.y + b.radius < footBottom) continue;
    float t = TimeToHeight(b, c.groundY);
    if (t < 0) t = 0;
    if (t > c.bombHorizon + 0.5f) continue;
    const float xb = LandingX(b, t);
    if (!found || std::fabs(xb - x) < std::fabs(bombX - x)) bombX = xb;
    found = true;
  }
  return found;
}

float AutoplayBrain::AwayFrom(float x, float bombX) const {
  return std::clamp(x + (x < bombX ? -0.15f : 0.15f), m_Config.minX, m_Config.maxX);
}

float AutoplayBrain::SafeAim(const BallView* balls, int count, float x) const {
  float bombX = 0;
  return BombComing(balls, count, x, bombX) ? AwayFrom(x, bombX) : 0.f;
}

bool AutoplayBrain::UnderBomb(const BallView* balls, int count, float t, float x, float radius) const {
  const Config& c = m_Config;
  const float contactY = c.groundY + c.footHalfHeight;
  for (int i = 0; i < count && i < 8; ++i) {
    const BallView& b = balls[i];
    if (!b.bomb) continue;
    const float y = b.position.y + b.velocity.y * t - 0.5f * c.gravity * t * t;
    const float vy = b.velocity.y - c.gravity * t;
    if (vy > 0 || y < contactY || y > contactY + c.bombAboveRange) continue;
    if (std::fabs(LandingX(b, t) - x) < b.radius + radius + c.bombBallGap) return true;
  }
  return false;
}

int AutoplayBrain::PickBall(const BallView* balls, int count, float& tContact) const {
  // The ball that comes down first (bombs are avoided, not kicked, and so is a ball with a bomb above it).
  int best = -1;
  float bestT = 1e9f;
  const float contactY = m_Config.groundY + m_Config.footHalfHeight;
  for (int i = 0; i < count && i < 8; ++i) {
    const BallView& b = balls[i];
    if (b.bomb) continue;
    float t = TimeToHeight(b, contactY + b.radius);
    if (t < 0) t = 0;                                      // already at or below the feet
    if (b.position.y < m_Config.groundY - 0.3f) continue;  // gone past the feet
    if (UnderBomb(balls, count, t, LandingX(b, t), b.radius)) continue;
    if (t < bestT) {
      bestT = t;
      best = i;
    }
  }
  tContact = bestT;
  return best;
}

void AutoplayBrain::LearnFromApex(float apexY) {
  const Config& c = m_Config;
  const float base = c.groundY + c.footHalfHeight;
  if (m_WantedApex == kNoApex) {
    m_KickScale += (1.f - m_KickScale) * 0.3f;  // nothing to aim at: back to the usual kick
    return;
  }
  if (std::fabs(apexY - m_WantedApex) < c.apexTolerance) return;
  const float wanted = std::max(0.1f, m_WantedApex - base), got = std::max(0.1f, apexY - base);
  const float ratio = std::clamp(std::sqrt(wanted / got), 0.7f, 1.3f);
  m_KickScale = std::clamp(m_KickScale * ratio, c.minKickScale, c.maxKickScale);
}

float AutoplayBrain::ChooseAim(float ballX, const TargetView* targets, int count) {
  // The best ranked target, the nearest one among equals; with none, the middle of the view.
  m_AimIndex = -1;
  if (!targets || count <= 0) return 0.f;
  int best = -1;
  float bestCost = 1e9f;
  for (int i = 0; i < count && i < 16; ++i) {
    const TargetView& t = targets[i];
    if (t.avoid) continue;
    const float cost = static_cast<float>(t.rank) * 10.f + std::fabs(t.position.x - ballX);
    if (cost < bestCost) {
      bestCost = cost;
      best = i;
    }
  }
  m_AimIndex = best;
  if (best < 0) return 0.f;
  return std::clamp(targets[best].position.x, m_Config.minX, m_Config.maxX);
}

float AutoplayBrain::AvoidAim(float x, float aim, float radius, const TargetView* targets, int count) const {
  const Config& c = m_Config;
  if (!targets) return aim;
  const float contactY = c.groundY + c.footHalfHeight;
  for (int i = 0; i < count && i < 16; ++i) {
    const TargetView& t = targets[i];
    if (!t.avoid || t.position.y > contactY + c.avoidHeight) continue;
    const float reach = radius + t.radius + c.avoidGap;
    if (t.position.x < std::min(x, aim) - reach || t.position.x > std::max(x, aim) + reach) continue;
    // Pass it on the ball's side; from right below it, on the side with more room.
    bool passLeft = x < t.position.x;
    if (std::fabs(x - t.position.x) < reach) passLeft = t.position.x > 0;
    aim = passLeft ? t.position.x - 2 * reach : t.position.x + 2 * reach;
    return std::clamp(aim, c.minX, c.maxX);
  }
  return aim;
}

bool AutoplayBrain::PredictKnock(const BallView& bomb, const BallView* balls, int count,
                                 BallView& after) const {
  const Config& c = m_Config;
  const float footBottom = c.groundY - c.footHalfHeight;
  const auto at = [&](const BallView& b, float t) {
    return Vec2{LandingX(b, t), b.position.y + b.velocity.y * t - 0.5f * c.gravity * t * t};
  };
  constexpr float kStep = 1.f / 120.f;
  for (float t = 0; t <= c.knockHorizon; t += kStep) {
    const Vec2 pb = at(bomb, t);
    if (pb.y + bomb.radius < footBottom) return false;  // past the feet first
    for (int i = 0; i < count && i < 8; ++i) {
      const BallView& o = balls[i];
      if (o.bomb) continue;
      const Vec2 po = at(o, t);
      const Vec2 d = pb - po;
      const float dist = std::sqrt(d.x * d.x + d.y * d.y);
      if (dist >= bomb.radius + o.radius || dist <= 1e-4f) continue;
      const Vec2 n = d * (1.f / dist);
      // Velocities at the meeting (the sideways ones as they are then, past any wall).
      const float dt = 1e-3f;
      const Vec2 vb{(LandingX(bomb, t + dt) - pb.x) / dt, bomb.velocity.y - c.gravity * t};
      const Vec2 vo{(LandingX(o, t + dt) - po.x) / dt, o.velocity.y - c.gravity * t};
      const float closing = (vb.x - vo.x) * n.x + (vb.y - vo.y) * n.y;
      if (closing >= 0) continue;  // moving apart already
      after = bomb;
      after.position = pb;
      after.velocity = vb - n * (0.5f * (1 + c.knockBounce) * closing);
      return true;
    }
  }
  return false;
}

void AutoplayBrain::DodgeBombs(const BallView* balls, int count, float goalX[2], bool kickNow[2]) {
  const Config& c = m_Config;
  const float contactY = c.groundY + c.footHalfHeight;
  const float footBottom = c.groundY - c.footHalfHeight;
  bool dodging = false;
  for (int i = 0; i < count && i < 16; ++i) {
    const BallView& b = balls[i];
    if (!b.bomb) continue;
    if (b.position.y + b.radius < footBottom - 0.05f) continue;  // gone past the feet
    // From the height a rising foot reaches down past the feet, the bomb sweeps across [x0, x1]; a foot keeps
    // its clearance from that stretch.
    const float top = contactY + c.kickLift + b.radius;
    float t = TimeToHeight(b, top);
    if (t < 0) t = 0;
    if (t > c.bombHorizon) continue;
    const float x0 = b.position.y <= top ? b.position.x : LandingX(b, t);
    const float x1 = LandingX(b, std::max(0.f, TimeToHeight(b, footBottom - b.radius)));
    const float clear = c.footHalfWidth + b.radius + c.bombClearance;
    const float lo = std::min(x0, x1) - clear, hi = std::max(x0, x1) + clear;
    // The left foot goes to the left of it and the right foot to the right when both sides have room for a
    // foot; otherwise both go to the side with room. A foot on the other side crosses under the bomb only
    // while it is high enough for the foot to be through in time; else it keeps to its side.
    const float middle = 0.5f * (lo + hi);
    const bool roomLeft = lo >= c.minX, roomRight = hi <= c.maxX;
    bool left[2] = {true, false};
    if (!roomLeft || !roomRight) left[0] = left[1] = !roomRight || lo - c.footGap >= c.minX;
    // A foot on the ground passes under the bomb until the bomb comes down to its top.
    const float tGround = TimeToHeight(b, contactY + b.radius + 0.05f);
    for (int k = 0; k < 2; ++k) {
      const float x = m_Feet[static_cast<std::size_t>(k)].position.x;
      const bool onLeft = x < middle;
      if (left[k] == onLeft) continue;
      const float edge = left[k] ? lo : hi;
      if (tGround <= std::fabs(edge - x) / c.walkSpeed + c.crossMargin) left[k] = onLeft;
    }
    // With both feet on one side, the one nearer the bomb stands at the edge of the clearance and the other
    // a foot gap beyond it.
    for (int k = 0; k < 2; ++k) {
      float& g = goalX[k];
      const float before = g;
      if (left[k]) {
        g = std::min(g, lo);
        if (left[1 - k] && k == 0) g = std::min(g, std::min(goalX[1], lo) - c.footGap);
      } else {
        g = std::max(g, hi);
        if (!left[1 - k] && k == 1) g = std::max(g, std::max(goalX[0], hi) + c.footGap);
      }
      g = std::clamp(g, c.minX, c.maxX);
      if (g != before) dodging = true;
      // A foot in or near the bomb's stretch must not rise into it.
      const float x = m_Feet[static_cast<std::size_t>(k)].position.x;
      if (x > lo && x < hi) {
        kickNow[k] = false;
        dodging = true;
      }
    }
  }
  if (dodging && !m_Dodging) ++m_Dodges;
  m_Dodging = dodging;
}

void AutoplayBrain::Step(float dt, const BallView* balls, int count, const TargetView* targets,
                         int targetCount) {
  if (dt <= 0) return;
  const Config& c = m_Config;
  float tContact = 0;
  int target = PickBall(balls, count, tContact);
  // With no ball in play (between rounds) the player forgets how hard the last targets wanted the kicks:
  // the next round starts with the usual kick.
  bool anyBall = false;
  for (int i = 0; i < count && i < 8; ++i) anyBall = anyBall || !balls[i].bomb;
  if (!anyBall) {
    m_KickScale = 1;
    m_WantedApex = kNoApex;
  }

  float goalX[2] = {m_Feet[0].position.x, m_Feet[1].position.x};
  bool kickNow[2] = {false, false};
  int chosenFoot = -1;
  if (target >= 0) {
    const BallView& b = balls[target];
    // Once the chosen ball rises again after a kick, the other foot takes the next one.
    bool rising = b.velocity.y > 0.5f;
    if (rising && !m_WasRising) m_NextFoot = 1 - m_NextFoot;
    // At the top of a kicked ball's flight the player judges how hard the kick was for the height wanted,
    // and kicks the next one harder or softer.
    if (!rising && m_WasRising) LearnFromApex(b.position.y);
    m_WasRising = rising;

    float x = LandingX(b, tContact);
    float vxAtContact = b.velocity.x;
    // Hit the ball a little on the side away from the aim so that it flies towards it: the middle of the
    // view, or the target the player wants the ball to pass through.
    // While a bomb comes down, no target is worth it: the ball goes up away from the bomb.
    float bombX = 0;
    if (BombComing(balls, count, x, bombX)) {
      m_AimIndex = -1;
      m_AimX = AwayFrom(x, bombX);
    } else {
      m_AimX = ChooseAim(x, targets, targetCount);
      const float avoided = AvoidAim(x, m_AimX, b.radius, targets, targetCount);
      if (avoided != m_AimX) {
        m_AimIndex = -1;
        m_AimX = avoided;
      }
    }
    if (m_AimIndex >= 0) {
      const TargetView& t = targets[m_AimIndex];
      m_WantedApex = t.position.y + t.apexAbove - (t.apexAbove < 0 ? b.radius : 0.f);
    } else {
      m_WantedApex = kNoApex;
    }
    float offset = std::clamp(c.steer * (x - m_AimX + 0.25f * vxAtContact), -0.6f * c.footHalfWidth,
                              0.6f * c.footHalfWidth);
    float kx = std::clamp(x + offset, c.minX, c.maxX);
    int k = m_NextFoot == 0 ? 0 : 1;
    // The feet may not cross: the left foot stays left of the right one.
    if (k == 0 && kx > c.maxX - c.footGap) k = 1;
    if (k == 1 && kx < c.minX + c.footGap) k = 0;
    chosenFoot = k;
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

  // With a second ball coming down, the other foot goes under it when it is on that foot's side (a player
  // juggling two balls keeps one foot for each).
  if (chosenFoot >= 0) {
    const int k = chosenFoot;
    const int other = 1 - k;
    const float contactY = c.groundY + c.footHalfHeight;
    int second = -1;
    float tSecond = 1e9f;
    for (int i = 0; i < count && i < 8; ++i) {
      const BallView& b = balls[i];
      if (i == target || b.bomb || b.position.y < c.groundY - 0.3f) continue;
      float t = TimeToHeight(b, contactY + b.radius);
      if (t < 0) t = 0;
      if (UnderBomb(balls, count, t, LandingX(b, t), b.radius)) continue;
      if (t < tSecond) {
        tSecond = t;
        second = i;
      }
    }
    if (second >= 0) {
      const BallView& b = balls[second];
      const float x = LandingX(b, tSecond);
      const float offset = std::clamp(c.steer * (x - SafeAim(balls, count, x) + 0.25f * b.velocity.x),
                                      -0.6f * c.footHalfWidth, 0.6f * c.footHalfWidth);
      const float ox = std::clamp(x + offset, c.minX, c.maxX);
      const bool onItsSide =
          other == 1 ? ox >= goalX[k] + c.footGap * 0.8f : ox <= goalX[k] - c.footGap * 0.8f;
      if (onItsSide) {
        goalX[other] = ox;
        kickNow[other] = tSecond <= c.kickLead && b.velocity.y <= 0.5f;
      }
    }
  }

  // A bomb about to be knocked by another ball is dodged where the knock will send it, as well as where it
  // goes now.
  std::array<BallView, 16> bombs{};
  int bombCount = 0;
  for (int i = 0; i < count && i < 8; ++i) {
    if (!balls[i].bomb) continue;
    bombs[static_cast<std::size_t>(bombCount++)] = balls[i];
    BallView after;
    if (PredictKnock(balls[i], balls, count, after)) bombs[static_cast<std::size_t>(bombCount++)] = after;
  }
  DodgeBombs(bombs.data(), bombCount, goalX, kickNow);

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
      const float speed = c.kickSpeed * m_KickScale;
      float riseTime = c.kickLift / speed;
      if (f.kickTime < riseTime)
        vy = speed;
      else
        vy = -speed;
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
  // Keep the feet apart even while walking: two boxes that overlap in the camera's picture would be taken for
  // one foot.
  const float apart = std::max(c.footGap * 0.8f, 2 * c.footHalfWidth + 0.02f);
  if (m_Feet[1].position.x - m_Feet[0].position.x < apart) {
    // A standing foot makes way for a kicking one (moving a rising foot would change its kick); with both
    // standing or both kicking, each moves half the way.
    float& x0 = m_Feet[0].position.x;
    float& x1 = m_Feet[1].position.x;
    const bool kick0 = m_Feet[0].kickTime >= 0, kick1 = m_Feet[1].kickTime >= 0;
    if (kick0 != kick1) {
      if (kick0)
        x1 = x0 + apart;
      else
        x0 = x1 - apart;
    } else {
      const float mid = (x0 + x1) / 2;
      x0 = mid - apart / 2;
      x1 = mid + apart / 2;
    }
    // At a wall the other foot gives way too.
    if (x0 < c.minX) {
      x0 = c.minX;
      x1 = std::max(x1, x0 + apart);
    }
    if (x1 > c.maxX) {
      x1 = c.maxX;
      x0 = std::min(x0, x1 - apart);
    }
  }
}

}  // namespace juggle
