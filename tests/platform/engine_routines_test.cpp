/*
 * Runs coroutine bodies and delayed calls on one component and checks, frame by frame, when they
 * run, stop and give back their memory. Runner's routines write what they did, mostly with the
 * frame number, into a log or a counter. Each test starts them by name, advances the engine a
 * fixed number of frames and compares the record. StartCoroutine runs a body at once up to its
 * first wait, so entries appear before any frame has run. The last two tests look at the pool that
 * coroutine frames come from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/debug_log.h"
#include "platform/engine/engine.h"

using namespace juggle;

namespace {

struct Runner : Behaviour {
  std::vector<std::string> log;
  int ticks = 0;

  Runner() {
    // Invoke finds its target by this registered string, so the name must match the one the tests
    // pass.
    RegisterMethod("StartVision", [this](const std::string&) { log.push_back("StartVision@" + Now()); });
  }
  std::string Now() const { return std::to_string(Time::frameCount()); }

  Routine DoingWait(float seconds) {
    log.push_back("begin@" + Now());
    co_await WaitForSeconds{seconds};
    log.push_back("end@" + Now());
  }
  Routine DoingTick() {
    // The loop has no exit of its own: the routine lasts until it is stopped or its object is
    // deactivated or destroyed.
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Routine DoingStopSelf() {
    log.push_back("before");
    // The stop comes while this body is still executing, so control returns here and runs on to
    // the next co_await, where the routine ends. The name must be the one it was started under.
    StopCoroutine("DoingStopSelf");
    co_await NextFrame{};
    log.push_back("after");  // never reached
  }
  Routine DoingChild() {
    co_await WaitForSeconds{0.05f};
    log.push_back("child@" + Now());
  }
  Routine DoingParent() {
    // The local lives in the parent's coroutine frame, so the child stays alive for as long as the
    // parent waits on it.
    Routine child = DoingChild();
    co_await child;
    log.push_back("parent@" + Now());
  }
  Routine DoingWithString() {
    std::string label = "named-first";  // named before the wait, not a temporary inside co_await
    co_await WaitForSeconds{0.02f};
    log.push_back(label);
  }
};

class Routines : public ::testing::Test {
 protected:
  // Members are initialised in declaration order: the engine has to exist before the runner's
  // object is created below it.
  Engine engine;
  Runner& r = CreateGameObject("runner").AddComponent<Runner>();
};

TEST_F(Routines, WaitForSecondsUsesScaledTime) {
  r.StartCoroutine("DoingWait", r.DoingWait(0.1f));
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin@0"}));
  engine.RunFrames(5);
  EXPECT_EQ(r.log.size(), 1u);
  engine.RunFrames(1);  // 6 frames of 1/60 s = 0.1 s
  EXPECT_EQ(r.log.back(), "end@6");
  r.log.clear();
  r.StartCoroutine("DoingWait", r.DoingWait(0.1f));
  Time::SetTimeScale(0);
  // With the scale at 0 these 30 frames add nothing to the wait, which still needs its full 6
  // frames afterwards.
  engine.RunFrames(30);
  EXPECT_EQ(r.log.size(), 1u);
  Time::SetTimeScale(1);
  engine.RunFrames(6);
  EXPECT_EQ(r.log.size(), 2u);
}

TEST_F(Routines, NextFrameResumesOncePerFrame) {
  r.StartCoroutine("DoingTick", r.DoingTick());
  // The first tick comes from StartCoroutine itself, hence 11 after ten frames.
  EXPECT_EQ(r.ticks, 1);
  engine.RunFrames(10);
  EXPECT_EQ(r.ticks, 11);
}

TEST_F(Routines, RestartingByNameStopsTheRunningOne) {
  r.StartCoroutine("DoingWait", r.DoingWait(0.5f));
  r.StartCoroutine("DoingWait", r.DoingWait(0.05f));
  EXPECT_EQ(r.RoutineCount(), 1u);
  // 60 frames outlast the first wait, which would have ended at frame 30, so a single "end" at
  // frame 3 (0.05 s * 60) shows that the first routine was stopped.
  engine.RunFrames(60);
  EXPECT_EQ(r.log, (std::vector<std::string>{"begin@0", "begin@0", "end@3"}));
}

TEST_F(Routines, StopByNameAndStopAll) {
  r.StartCoroutine("DoingTick", r.DoingTick());
  r.StartCoroutine("DoingWait", r.DoingWait(0.05f));
  r.StopCoroutine("DoingTick");
  EXPECT_FALSE(r.IsRunning("DoingTick"));
  EXPECT_TRUE(r.IsRunning("DoingWait"));
  r.StopAllCoroutines();
  engine.RunFrames(10);
  EXPECT_EQ(r.ticks, 1);
  EXPECT_EQ(r.log.size(), 1u);
}

TEST_F(Routines, ARoutineStoppedFromInsideItselfEndsAtItsWait) {
  r.StartCoroutine("DoingStopSelf", r.DoingStopSelf());
  engine.RunFrames(3);
  EXPECT_EQ(r.log, (std::vector<std::string>{"before"}));
  EXPECT_EQ(r.RoutineCount(), 0u);
}

TEST_F(Routines, DeactivationEndsRoutines) {
  r.StartCoroutine("DoingTick", r.DoingTick());
  r.gameObject().SetActive(false);
  // Activating the object again does not revive the routine; the count stays at the tick made on
  // starting.
  r.gameObject().SetActive(true);
  engine.RunFrames(5);
  EXPECT_EQ(r.ticks, 1);
  EXPECT_EQ(r.RoutineCount(), 0u);
}

TEST_F(Routines, ARoutineWaitsForANamedChild) {
  r.StartCoroutine("DoingParent", r.DoingParent());
  engine.RunFrames(10);
  // The parent resumes in the same frame in which its child finishes.
  EXPECT_EQ(r.log, (std::vector<std::string>{"child@3", "parent@3"}));
  r.log.clear();
  r.StartCoroutine("DoingWithString", r.DoingWithString());
  engine.RunFrames(3);
  EXPECT_EQ(r.log, (std::vector<std::string>{"named-first"}));
}

TEST_F(Routines, DestroyingTheOwnerMidWaitFreesTheRoutine) {
  r.StartCoroutine("DoingParent", r.DoingParent());
  // Two coroutine frames are alive here: the parent suspended on its child, and the child inside
  // its own wait.
  Destroy(&r.gameObject());
  engine.RunFrames(10);  // under AddressSanitizer this would show a leak or double free
  SUCCEED();
}

TEST_F(Routines, DelayedCallsByNameAndTheirCancellation) {
  r.Invoke("StartVision", 1.5f);
  EXPECT_TRUE(r.IsInvoking("StartVision"));
  // 1.5 s is 90 frames, so the call is still pending after 89.
  engine.RunFrames(89);
  EXPECT_TRUE(r.log.empty());
  engine.RunFrames(1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"StartVision@90"}));
  r.log.clear();
  r.Invoke("StartVision", 0.1f);
  r.CancelInvoke("StartVision");
  engine.RunFrames(20);
  EXPECT_TRUE(r.log.empty());
  LogCapture cap;
  // An unknown name is reported by the call itself; no frame runs before the check.
  r.Invoke("NoSuchMethod", 0.1f);
  EXPECT_EQ(cap.Errors(), 1);
}

TEST_F(Routines, RestartedRoutinesReuseTheirFrames) {
  // The argument is built before StartCoroutine stops the running routine, so two frames overlap
  // briefly. This loop leaves a spare in the pool; in the next one each start takes one frame and
  // returns one.
  for (int i = 0; i < 10; ++i) r.StartCoroutine("DoingWait", r.DoingWait(1.f));
  std::size_t pooled = Routine::PooledFrames();
  for (int i = 0; i < 10; ++i) r.StartCoroutine("DoingWait", r.DoingWait(1.f));
  EXPECT_EQ(Routine::PooledFrames(), pooled);
}

// More frames alive at once than ever before (a pooled object's routines started for the first time in a
// round) are carved from the pool's chunks: each frame its own memory, and making the same number again after
// they ended takes no new chunk.
TEST_F(Routines, ManyFramesAliveAtOnceShareChunksWithoutOverlap) {
  auto make = [&] {
    std::vector<Routine::Handle> held;
    for (int i = 0; i < 700; ++i) {
      // Release gives up ownership, so each handle must later be ended with DestroyChain.
      held.push_back(r.DoingWithString().Release());
      held.push_back(r.DoingParent().Release());
    }
    return held;
  };
  std::vector<Routine::Handle> held = make();
  std::vector<char*> frames;
  for (Routine::Handle h : held) frames.push_back(static_cast<char*>(h.address()));
  std::sort(frames.begin(), frames.end());
  // Sorting puts equal addresses side by side, so finding no equal neighbours means that all 1400
  // are distinct.
  EXPECT_EQ(std::adjacent_find(frames.begin(), frames.end()), frames.end());
  // Every routine starts and suspends in its own frame (a string of the one is not overwritten by the next).
  for (Routine::Handle h : held) Routine::Step(h);
  engine.RunFrames(1);
  for (Routine::Handle h : held) Routine::DestroyChain(h);
  const std::size_t chunks = Routine::FramePoolChunks();
  const std::size_t pooled = Routine::PooledFrames();
  EXPECT_GE(chunks, 1u);
  EXPECT_GE(pooled, held.size());
  held = make();
  EXPECT_EQ(Routine::FramePoolChunks(), chunks);
  // The new routines are not stepped, so no parent has made its child yet and exactly one pooled
  // frame is taken per handle.
  EXPECT_EQ(Routine::PooledFrames(), pooled - held.size());
  for (Routine::Handle h : held) Routine::DestroyChain(h);
  EXPECT_EQ(Routine::PooledFrames(), pooled);
}

}  // namespace
