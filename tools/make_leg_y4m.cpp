// Writes one of the synthetic camera sequences of a player's legs and shoes (the detector's own test
// sequences) as a YUV4MPEG2 video, for a browser's fake camera:
//   make_leg_y4m OUT.y4m [SEED] [FRAMES]
//   make_leg_y4m DIR/ [SEED] [FRAMES]     the same pictures as DIR/frameN.ppm (224 x 400), for `juggle
//   detect`
// The sequence is drawn at random from SEED (floor, colours, light, noise, shake, stance, kicks), always a
// juggling player who comes in after 20 pictures of the empty floor. 30 pictures a second, 448 x 800 (the
// detection picture at twice its size: portrait, as a phone on the floor sees the feet), C420jpeg.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/leg_sequences.h"

namespace {

using juggle::testing::LegSequence;

constexpr int kScale = 2;
constexpr int kW = LegSequence::kWidth * kScale, kH = LegSequence::kHeight * kScale;

std::uint8_t Clamp(float v) { return static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.f, 255.f)); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_leg_y4m OUT.y4m [SEED] [FRAMES]\n");
    return 2;
  }
  const std::uint32_t seed = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  const int frames = argc > 3 ? std::max(21, std::atoi(argv[3])) : 300;
  juggle::testing::SequenceSpec spec = juggle::testing::RandomSet(1, seed).front();
  spec.scenario = juggle::testing::Scenario::Juggle;
  spec.emptyFrames = 20;
  spec.frames = frames;
  LegSequence sequence(spec);
  const std::string out = argv[1];
  if (!out.empty() && out.back() == '/') {
    juggle::testing::SequenceFrame picture;
    for (int i = 0; i < frames; ++i) {
      sequence.Render(i, picture);
      const std::string name = out + "frame" + std::to_string(i) + ".ppm";
      std::FILE* p = std::fopen(name.c_str(), "wb");
      if (!p) {
        std::perror(name.c_str());
        return 1;
      }
      std::fprintf(p, "P6\n%d %d\n255\n", LegSequence::kWidth, LegSequence::kHeight);
      std::fwrite(picture.rgb.data(), 1, picture.rgb.size(), p);
      std::fclose(p);
    }
    std::printf("make_leg_y4m: %d pictures in %s\n", frames, out.c_str());
    return 0;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "YUV4MPEG2 W%d H%d F30:1 Ip A1:1 C420jpeg\n", kW, kH);
  std::vector<std::uint8_t> y(static_cast<std::size_t>(kW) * kH), u(y.size() / 4), v(y.size() / 4);
  juggle::testing::SequenceFrame frame;
  for (int i = 0; i < frames; ++i) {
    sequence.Render(i, frame);
    for (int py = 0; py < kH; ++py)
      for (int px = 0; px < kW; ++px) {
        const std::uint8_t* p =
            &frame.rgb[(static_cast<std::size_t>(py / kScale) * LegSequence::kWidth + px / kScale) * 3];
        y[static_cast<std::size_t>(py) * kW + px] = Clamp(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]);
      }
    // Chroma at half size: one detection pixel per chroma sample.
    for (int py = 0; py < kH / 2; ++py)
      for (int px = 0; px < kW / 2; ++px) {
        const std::uint8_t* p = &frame.rgb[(static_cast<std::size_t>(py) * LegSequence::kWidth + px) * 3];
        const std::size_t i2 = static_cast<std::size_t>(py) * (kW / 2) + px;
        u[i2] = Clamp(128 - 0.168736f * p[0] - 0.331264f * p[1] + 0.5f * p[2]);
        v[i2] = Clamp(128 + 0.5f * p[0] - 0.418688f * p[1] - 0.081312f * p[2]);
      }
    std::fputs("FRAME\n", f);
    std::fwrite(y.data(), 1, y.size(), f);
    std::fwrite(u.data(), 1, u.size(), f);
    std::fwrite(v.data(), 1, v.size(), f);
  }
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("make_leg_y4m: %s: %d pictures %d x %d (sequence %s, seed %u)\n", argv[1], frames, kW, kH,
              spec.name.c_str(), seed);
  return 0;
}
