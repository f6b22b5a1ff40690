// The run's flight figures: one apex per flight from a kick to the next kick or to the ball leaving play, in
// view heights, and the summary line made of them.
#include "app/flight_log.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/ball_script.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody2d.h"

using namespace juggle;

namespace {

TEST(FlightLog, EachFlightEndsAtTheNextKickOrWhenTheBallLeavesPlay) {
  Engine engine;
  engine.AddSystem(std::make_unique<PhysicsSystem>()).SetGravity({0, 0});
  GameObject& o = CreateGameObject("ball");
  Rigidbody2D& rb = o.AddComponent<Rigidbody2D>();
  o.AddComponent<CircleCollider2D>(0.08f);
  BallScript& ball = o.AddComponent<BallScript>();
  ball.rb2D = Ref<Rigidbody2D>(rb);
  ball.kickCount = 4;  // kicks from before the log first saw the ball are no flights of it
  FlightLog log;
  auto at = [&](float y) {
    engine.Frame(1.0 / 60);
    rb.SetPosition({0, y});
    log.Watch();
  };
  at(-0.5f);
  at(0.9f);  // no kick yet: not a flight
  ball.kickCount = 5;
  at(-0.5f);
  at(0.5f);
  at(1.5f);  // 1.25 view heights: over the top
  at(0.f);
  ball.kickCount = 6;
  at(-0.6f);
  at(-0.2f);  // 0.4
  at(-0.9f);
  EXPECT_EQ(log.Flights(), 1u);
  o.SetActive(false);  // lost: the second flight ends
  log.Watch();
  EXPECT_EQ(log.Flights(), 2u);
  EXPECT_NEAR(log.ApexQuantile(0.5), 0.4, FlightLog::BIN);
  EXPECT_NEAR(log.ApexQuantile(0.9), 1.25, FlightLog::BIN);
  EXPECT_DOUBLE_EQ(log.OverTheTopShare(), 0.5);

  testing::internal::CaptureStdout();
  log.Print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "flights: 2, apex p50 0.40, p90 1.25, over the top 50.0%\n");
}

TEST(FlightLog, QuantilesOfManyFlightsAndAnEmptyRun) {
  FlightLog empty;
  testing::internal::CaptureStdout();
  empty.Print();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "flights: 0, apex p50 0.00, p90 0.00, over the top 0.0%\n");
  FlightLog log;
  for (int i = 1; i <= 100; ++i) log.AddApex(i * 0.0125);  // 0.0125 .. 1.25
  EXPECT_NEAR(log.ApexQuantile(0.5), 0.625, FlightLog::BIN);
  EXPECT_NEAR(log.ApexQuantile(0.9), 1.125, FlightLog::BIN);
  EXPECT_NEAR(log.OverTheTopShare(), 0.2, 1e-12);
  log.AddApex(40.0);  // far above: the last bin, the exact maximum kept
  EXPECT_EQ(log.ApexQuantile(1.0), 40.0);
}

}  // namespace
