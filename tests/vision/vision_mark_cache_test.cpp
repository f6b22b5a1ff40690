// A foot mark keeps the UI camera for the frame and its own body once found: within one frame, a camera
// resized, switched off, replaced or destroyed, and a body destroyed, are seen by the next placing.
#include <gtest/gtest.h>

#include "platform/engine/camera.h"
#include "platform/physics/rigidbody2d.h"
#include "vision/vision_fixture.h"
#include "vision/vision_mark_ui.h"

namespace juggle {
namespace {

using testing::MarkBox;

// The mark's width in parent units (its local x scale x 100) for the same box.
float WidthAfterSet(VisionMarkUI& mark) {
  mark.Set(MarkBox({100, 600, 240, 480}, {30, -40}));
  return mark.transform().localScale().x * 100.f;
}

TEST(VisionMarkCache, TheUiCameraKeptForTheFrameFollowsItsChanges) {
  testing::VisionWorld world;
  VisionMarkUI& mark = testing::MakeMark(&world.root->transform(), "Mark", CommEnum::FootType::RIGHT);
  mark.gameObject().SetActive(true);
  Camera* ui = Camera::FirstWithRole(Camera::Role::Ui);
  ASSERT_NE(ui, nullptr);
  const float width = WidthAfterSet(mark);
  ASSERT_GT(width, 10.f);
  EXPECT_EQ(WidthAfterSet(mark), width) << "the same camera, the same size";

  // Resized: the same box covers twice the world.
  ui->orthographicSize = 2.f;
  EXPECT_NEAR(WidthAfterSet(mark), 2 * width, 1.f);

  // Switched off, with another UI camera of half the size: the other one is used at once.
  GameObject& other = CreateGameObject("OtherUICamera", &world.root->transform());
  Camera& second = other.AddComponent<Camera>();
  second.role = Camera::Role::Ui;
  second.orthographicSize = 0.5f;
  ui->SetEnabled(false);
  EXPECT_NEAR(WidthAfterSet(mark), 0.5f * width, 1.f);

  // The first one back (it comes first) but given another role: still the second.
  ui->SetEnabled(true);
  ui->role = Camera::Role::Scene;
  EXPECT_NEAR(WidthAfterSet(mark), 0.5f * width, 1.f);

  // The second destroyed and the first a UI camera again, resized back.
  ui->role = Camera::Role::Ui;
  ui->orthographicSize = 1.f;
  Destroy(&other);
  EXPECT_EQ(WidthAfterSet(mark), width);

  // No UI camera left: the mark keeps its size for another box.
  Destroy(&ui->gameObject());
  mark.Set(MarkBox({100, 600, 60, 120}));
  EXPECT_EQ(mark.transform().localScale().x * 100.f, width);
}

TEST(VisionMarkCache, ABodyDestroyedIsLookedUpAgain) {
  testing::VisionWorld world;
  VisionMarkUI& mark = testing::MakeMark(&world.root->transform(), "Mark", CommEnum::FootType::RIGHT);
  mark.gameObject().SetActive(true);
  Rigidbody2D& body = mark.gameObject().AddComponent<Rigidbody2D>();
  body.SetBodyType(RigidbodyType2D::Kinematic);
  mark.Set(MarkBox({100, 600, 240, 480}, {30, -40}));
  Destroy(&body);
  // Placed again without the body (nothing to drive), then with a new one.
  mark.Set(MarkBox({300, 600, 240, 480}, {30, -40}));
  Rigidbody2D& again = mark.gameObject().AddComponent<Rigidbody2D>();
  again.SetBodyType(RigidbodyType2D::Kinematic);
  mark.Set(MarkBox({200, 600, 240, 480}, {30, -40}));
  EXPECT_NE(mark.GetVelocity(), Vec2{});
}

}  // namespace
}  // namespace juggle
