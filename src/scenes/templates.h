#pragma once
// The templates of the gameplay scenes (what an editor would keep as prefabs): the four ball kinds, the foot
// marks of the four shoe skins, the effects and the finder icon. Each builds its object under the parent.
#include "foundation/comm_enum.h"
#include "platform/engine/game_object.h"

namespace juggle::templates {

Template Ball(CommEnum::BallType type);
Template Mark(CommEnum::ShoesType shoes, CommEnum::FootType foot);
Template HitEffect();
Template ScoreEffectTemplate();
Template ExplosionEffect();
Template BlockBrokenEffect();
Template FinderIcon();
// An arcade item showing the named icon (its kind is the pool it is put in).
Template ArcadeItem(const char* image, bool avoidByPlayer = false, int playerRank = 1);

// The scene's "Main Camera", built at once: it shows the camera picture, and its vision camera hands the
// frames to the plug-in.
GameObject& CameraPictureCamera();

}  // namespace juggle::templates
