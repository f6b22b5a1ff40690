#pragma once
// The physics demo (--demo physics): balls of the four kinds bounce between walls; a kinematic paddle follows
// the pointer; a label shows the frame rate and a button resets the balls. Scene name "PhysicsDemo".
namespace juggle {

void RegisterPhysicsDemo();

}  // namespace juggle
