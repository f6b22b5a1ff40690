#pragma once
// A small world for the physics tests: an engine with the physics system, and helpers for balls and boxes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/collision2d.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody2d.h"
#include "support/engine_frames.h"

namespace juggle::physics_test {

// Counts the contact hooks of its object and keeps what the last ones saw.
struct ContactLog : Behaviour {
  int enters = 0, stays = 0, exits = 0, triggerEnters = 0, triggerExits = 0;
  Collision2D lastEnter, lastStay;
  Vec2 velocityAtEnter;  // this object's body velocity inside the enter hook
  Collider2D* lastTrigger = nullptr;
  std::function<void(const Collision2D&)> onEnter;
  std::function<void(const Collision2D&)> onStay;

  void OnCollisionEnter2D(const Collision2D& c) override {
    ++enters;
    lastEnter = c;
    if (auto* rb = GetComponent<Rigidbody2D>()) velocityAtEnter = rb->velocity();
    if (onEnter) onEnter(c);
  }
  void OnCollisionStay2D(const Collision2D& c) override {
    ++stays;
    lastStay = c;
    if (onStay) onStay(c);
  }
  void OnCollisionExit2D(const Collision2D&) override { ++exits; }
  void OnTriggerEnter2D(Collider2D& other) override {
    ++triggerEnters;
    lastTrigger = &other;
  }
  void OnTriggerExit2D(Collider2D& other) override {
    ++triggerExits;
    lastTrigger = &other;
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() : physics(engine.AddSystem(std::make_unique<PhysicsSystem>())) {
    physics.SetGravity({0, -10});
  }

  void Frames(int n) { test::Frames(engine, n); }
  // Runs frames until the condition holds (at most max); returns whether it did.
  bool FramesUntil(const std::function<bool()>& done, int max = 600) {
    return test::FramesUntil(engine, done, max);
  }

  GameObject& Ball(Vec2 at, float radius = 0.25f, float bounciness = 0.f, Transform* parent = nullptr) {
    GameObject& o = CreateGameObject("ball", parent);
    o.transform().SetPosition({at.x, at.y, 0});
    o.SetTag("Ball");
    o.AddComponent<Rigidbody2D>();
    o.AddComponent<CircleCollider2D>(radius).SetBounciness(bounciness);
    o.AddComponent<ContactLog>();
    return o;
  }
  // A static box (no body) centred at the point.
  GameObject& Box(Vec2 at, Vec2 size, bool trigger = false) {
    GameObject& o = CreateGameObject(trigger ? "region" : "floor");
    o.transform().SetPosition({at.x, at.y, 0});
    o.AddComponent<BoxCollider2D>(size).SetIsTrigger(trigger);
    o.AddComponent<ContactLog>();
    return o;
  }
  static ContactLog& Log(GameObject& o) { return *o.GetComponent<ContactLog>(); }
  static Rigidbody2D& Body(GameObject& o) { return *o.GetComponent<Rigidbody2D>(); }

  Engine engine;
  PhysicsSystem& physics;
};

}  // namespace juggle::physics_test
