#pragma once
// The browser's camera (the browser build's "camera 0"): the page opens it with getUserMedia before the game
// starts (the rear camera of a phone, a desktop's webcam) and plays it into a video element; each new
// picture of that video is copied once into the game's picture path. Not available in a desktop build.
#include <memory>
#include <string>

#include "platform/camera/picture_reader.h"

namespace juggle {

// The page's camera as a picture reader; nullptr with `error` saying why (the player refused it, there is
// none, the browser has no camera access, or this is not the browser build).
std::unique_ptr<PictureReader> OpenBrowserCamera(std::string& error);

}  // namespace juggle
