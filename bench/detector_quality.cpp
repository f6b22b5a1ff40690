// The webcam detector's quality on the synthetic camera sequences of tests/plugins/leg_sequences.h (legs,
// shoes with known boxes, floors, lights, shadows, shake, blur, a foot out of view or too close).
//
// Each picture goes through the shipped detector settings (data/streaming/de_model.tflite) and the result
// text goes through the game's own detection filter (the detection pool, in detection pixels). A box the
// filter accepts is a hit when it overlaps a shoe by IoU >= 0.5; recall counts the shoes the filter could
// take (in view, not too close). Printed per sequence and overall: precision, recall, the median error of
// the box's bottom edge and centre (detection pixels), frames with a false "too close" or "too high"
// warning, frames warned as too dark, pictures with the player in them that were learned as the empty floor
// ("learned-in"), and the time per detection on this thread.
//
//   detector_quality                 all sequences
//   detector_quality --write DIR     also writes each sequence as DIR/<name>/NNNN.ppm with truth.txt
//   detector_quality --settings F    another settings file
//   detector_quality --random N      also N sequences drawn at random (--random-only: only those)
//   detector_quality --factors N     instead: N training sequences and N / 2 held-out ones with every
//                                    factor drawn at random (leg_sequences.h, FactorSet), a table per factor
//                                    of the held-out ones and the held-out overall line (the one that
//                                    counts);
//                                    --train-only: only the training set (for tuning: never look at the
//                                    held-out set while tuning); --factors 200 (200 training and 100
//                                    held-out sequences) takes about 2.5 minutes on six threads;
//                                    --why: also why the training set's shoes were missed (the detector's
//                                    own best box too tall, too small, filtered..., or no box) and where the
//                                    boxes' edges lie against the shoes', per factor, and how the pixel
//                                    stage classed the pixels of shoes, legs, floor and crossers (the
//                                    generator's per-pixel truth)
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "leg_sequences.h"
#include "plugins/model_file.h"
#include "plugins/shoe_detector.h"
#include "plugins/webcam_vision.h"
#include "vision/vision_data_pool.h"

using namespace juggle;
using juggle::testing::LegSequence;
using juggle::testing::SequenceFrame;
using juggle::testing::ShoeTruth;
using Clock = std::chrono::steady_clock;

namespace {

// Why a counted shoe was missed: a box of the detector's own fitted it (IoU >= 0.5) but scored under the
// game's threshold or was refused by the filter; the detector's best box on it was too big (both too tall and
// too wide: both shoes, or a shoe and what is beside it, grown), too tall (leg), too wide (shoe and floor),
// too small (part of the shoe) or shifted; or no box touched it, with the
// shoe's pixels mostly foreground (seen, not boxed) or mostly floor and shadow (not seen).
enum Miss {
  kFitLowScore,
  kFitFlat,
  kFitFiltered,
  kTooBig,
  kTooTall,
  kTooWide,
  kTooShort,
  kTooNarrow,
  kTooSmall,
  kShifted,
  kSeenNotBoxed,
  kNotSeen,
  kMissKinds
};
constexpr const char* kMissNames[kMissKinds] = {
    "fits, score < 0.4", "fits, h <= 40",  "fits, dropped", "box too big", "box too tall", "box too wide",
    "box too short",     "box too narrow", "box too small", "box shifted", "seen, no box", "not seen"};
// A false box: on a shoe but IoU 0.1-0.5 (a miss too), a second box on a shoe, or on no shoe.
enum False { kOnShoe, kSecond, kOnNothing, kFalseKinds };
constexpr const char* kFalseNames[kFalseKinds] = {"on a shoe, IoU < 0.5", "second box on a shoe",
                                                  "on no shoe"};

struct Figures {
  long frames = 0, shoes = 0, hits = 0, boxes = 0, falseBoxes = 0;
  long falseClose = 0, falseHigh = 0, trueClose = 0, closeFrames = 0, dark = 0;
  long learnedIn = 0;  // pictures with the player in them that were learned as the empty floor
  // Why a counted shoe was missed, and what a false box was (--why).
  std::array<long, kMissKinds> missed{};
  std::array<long, kFalseKinds> wrong{};
  std::vector<float> bottom, centre;
  std::vector<float> dx0, dx1, dy0, dy1;  // the best box's edges less the shoe's (left, right, top, bottom)
  std::vector<double> us;
  // Pixels of the pictures searched (--why): what each shows (the generator's truth: floor, shoe, leg,
  // crosser) against the detector's class (floor, shadow, foreground, shoe).
  std::array<std::array<long, 4>, 4> pixels{};
  double Precision() const { return boxes ? static_cast<double>(boxes - falseBoxes) / boxes : 1.0; }
  double Recall() const { return shoes ? static_cast<double>(hits) / shoes : 1.0; }
  void Add(const Figures& o) {
    frames += o.frames, shoes += o.shoes, hits += o.hits, boxes += o.boxes, falseBoxes += o.falseBoxes;
    falseClose += o.falseClose, falseHigh += o.falseHigh, trueClose += o.trueClose;
    closeFrames += o.closeFrames, dark += o.dark, learnedIn += o.learnedIn;
    for (int k = 0; k < kMissKinds; ++k)
      missed[static_cast<std::size_t>(k)] += o.missed[static_cast<std::size_t>(k)];
    for (int k = 0; k < kFalseKinds; ++k)
      wrong[static_cast<std::size_t>(k)] += o.wrong[static_cast<std::size_t>(k)];
    bottom.insert(bottom.end(), o.bottom.begin(), o.bottom.end());
    centre.insert(centre.end(), o.centre.begin(), o.centre.end());
    dx0.insert(dx0.end(), o.dx0.begin(), o.dx0.end()), dx1.insert(dx1.end(), o.dx1.begin(), o.dx1.end());
    dy0.insert(dy0.end(), o.dy0.begin(), o.dy0.end()), dy1.insert(dy1.end(), o.dy1.begin(), o.dy1.end());
    us.insert(us.end(), o.us.begin(), o.us.end());
    for (std::size_t a = 0; a < 4; ++a)
      for (std::size_t b = 0; b < 4; ++b) pixels[a][b] += o.pixels[a][b];
  }
};

template <typename T>
double Quantile(std::vector<T> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return static_cast<double>(v[std::min(v.size() - 1, static_cast<std::size_t>(q * v.size()))]);
}

float IoU(const Rect& a, const ShoeTruth& t) {
  const float x0 = std::max(a.x, t.x), y0 = std::max(a.y, t.y);
  const float x1 = std::min(a.x + a.width, t.x + t.w), y1 = std::min(a.y + a.height, t.y + t.h);
  const float inter = std::max(0.f, x1 - x0) * std::max(0.f, y1 - y0);
  const float uni = a.width * a.height + t.w * t.h - inter;
  return uni > 0 ? inter / uni : 0;
}

void WritePpm(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << LegSequence::kWidth << " " << LegSequence::kHeight << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

void Print(const char* name, const Figures& f) {
  std::printf(
      "%-32s %4ld %5ld  prec %.3f  rec %.3f  bottom %4.1f  centre %4.1f  close %4.1f%%  high %4.1f%%  dark "
      "%5.1f%%  learned-in %3ld  %.2f ms (p99 %.2f)\n",
      name, f.frames, f.shoes, f.Precision(), f.Recall(), Quantile(f.bottom, 0.5), Quantile(f.centre, 0.5),
      100.0 * f.falseClose / std::max(1L, f.frames), 100.0 * f.falseHigh / std::max(1L, f.frames),
      100.0 * f.dark / std::max(1L, f.frames), f.learnedIn, Quantile(f.us, 0.5) / 1000,
      Quantile(f.us, 0.99) / 1000);
}

// The picture and the detector's classes side by side (floor dark, shadow blue, foreground grey, shoe
// yellow), truth boxes green, found boxes red (scored above 0.4) or purple.
void Dump(const std::string& root, const std::string& name, int i, const SequenceFrame& frame,
          const ShoeDetector& detector, const std::vector<FootBox>& boxes) {
  constexpr int W = LegSequence::kWidth, H = LegSequence::kHeight;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(2 * W) * H * 3, 0);
  const auto px = [&](int x, int y) { return &out[(static_cast<std::size_t>(y) * 2 * W + x) * 3]; };
  const auto cls = detector.classes();
  const int ww = detector.workWidth(), wh = detector.workHeight();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      std::copy_n(&frame.rgb[(static_cast<std::size_t>(y) * W + x) * 3], 3, px(x, y));
      std::uint8_t c[3] = {20, 20, 20};
      if (!cls.empty() && x / 2 < ww && y / 2 < wh) {
        switch (cls[static_cast<std::size_t>(y / 2) * ww + x / 2]) {
          case 1:
            c[2] = 160;
            break;
          case 2:
            c[0] = c[1] = c[2] = 140;
            break;
          case 3:
            c[0] = 240, c[1] = 220, c[2] = 40;
            break;
          default:
            break;
        }
      }
      std::copy_n(c, 3, px(W + x, y));
    }
  const auto rect = [&](float fx, float fy, float fw, float fh, std::uint8_t r, std::uint8_t g,
                        std::uint8_t b) {
    for (int side = 0; side < 2; ++side) {
      const int x0 = static_cast<int>(fx) + side * W, x1 = static_cast<int>(fx + fw) - 1 + side * W;
      const int y0 = static_cast<int>(fy), y1 = static_cast<int>(fy + fh) - 1;
      for (int x = x0; x <= x1; ++x)
        for (int y : {y0, y1})
          if (x >= side * W && x < (side + 1) * W && y >= 0 && y < H)
            px(x, y)[0] = r, px(x, y)[1] = g, px(x, y)[2] = b;
      for (int y = y0; y <= y1; ++y)
        for (int x : {x0, x1})
          if (x >= side * W && x < (side + 1) * W && y >= 0 && y < H)
            px(x, y)[0] = r, px(x, y)[1] = g, px(x, y)[2] = b;
    }
  };
  for (const ShoeTruth& t : frame.shoes)
    if (t.visible) rect(t.x, t.y, t.w, t.h, 0, 255, 0);
  for (const FootBox& b : boxes)
    rect(b.x, b.y, b.w, b.h, b.score > 0.4f ? 255 : 160, 0, b.score > 0.4f ? 0 : 200);
  const std::filesystem::path dir = std::filesystem::path(root) / name;
  std::filesystem::create_directories(dir);
  char file[32];
  std::snprintf(file, sizeof(file), "%04d.ppm", i);
  std::ofstream o(dir / file, std::ios::binary);
  o << "P6\n" << 2 * W << " " << H << "\n255\n";
  o.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}

Miss WhyMissed(const ShoeTruth& t, const std::vector<FootBox>& boxes, const ShoeDetector& detector) {
  const FootBox* best = nullptr;
  float bestIoU = 0;
  for (const FootBox& b : boxes) {
    const float iou = IoU(Rect{b.x, b.y, b.w, b.h}, t);
    if (iou > bestIoU) bestIoU = iou, best = &b;
  }
  if (best && bestIoU >= 0.5f)
    return best->score < 0.4f ? kFitLowScore : best->h <= 40 ? kFitFlat : kFitFiltered;
  if (best && bestIoU >= 0.1f) {
    if (best->h > 1.4f * t.h) return best->w > 1.4f * t.w ? kTooBig : kTooTall;
    if (best->w > 1.4f * t.w) return kTooWide;
    if (best->w * best->h < 0.6f * t.w * t.h)
      return best->w >= 0.75f * t.w ? kTooShort : best->h >= 0.75f * t.h ? kTooNarrow : kTooSmall;
    return kShifted;
  }
  const auto cls = detector.classes();
  const int ww = detector.workWidth(), wh = detector.workHeight();
  long in = 0, fg = 0;
  for (int y = static_cast<int>(t.y) / 2; y < static_cast<int>(t.y + t.h) / 2 && y < wh; ++y)
    for (int x = static_cast<int>(t.x) / 2; x < static_cast<int>(t.x + t.w) / 2 && x < ww; ++x) {
      if (x < 0 || y < 0 || cls.empty()) continue;
      ++in;
      const std::uint8_t c = cls[static_cast<std::size_t>(y) * ww + x];
      fg += c == 2 || c == 3;
    }
  return in > 0 && fg * 2 >= in ? kSeenNotBoxed : kNotSeen;
}

void PrintWhy(const Figures& f) {
  const long misses = f.shoes - f.hits;
  std::printf("  missed shoes %ld:", misses);
  for (int k = 0; k < kMissKinds; ++k)
    std::printf("  %s %.1f%%", kMissNames[k],
                100.0 * f.missed[static_cast<std::size_t>(k)] / std::max(1L, misses));
  std::printf(
      "\n  box edges less the shoe's (IoU > 0.3), quartiles: left %.0f/%.0f/%.0f right %.0f/%.0f/%.0f top "
      "%.0f/%.0f/%.0f bottom %.0f/%.0f/%.0f",
      Quantile(f.dx0, 0.25), Quantile(f.dx0, 0.5), Quantile(f.dx0, 0.75), Quantile(f.dx1, 0.25),
      Quantile(f.dx1, 0.5), Quantile(f.dx1, 0.75), Quantile(f.dy0, 0.25), Quantile(f.dy0, 0.5),
      Quantile(f.dy0, 0.75), Quantile(f.dy1, 0.25), Quantile(f.dy1, 0.5), Quantile(f.dy1, 0.75));
  // The pixel stage on its own: how the truth's pixels were classed.
  const auto share = [&](testing::PixelTruth truth, std::initializer_list<int> classes) {
    const auto& row = f.pixels[static_cast<std::size_t>(truth)];
    long all = 0, some = 0;
    for (long v : row) all += v;
    for (int c : classes) some += row[static_cast<std::size_t>(c)];
    return 100.0 * static_cast<double>(some) / static_cast<double>(std::max(1L, all));
  };
  using testing::PixelTruth;
  std::printf(
      "\n  pixels: shoe as shoe %.1f%%, as foreground %.1f%%, as floor/shadow %.1f%%; leg as shoe %.1f%%; "
      "floor as foreground %.1f%%, as shoe %.1f%%; crosser as shoe %.1f%%",
      share(PixelTruth::Shoe, {3}), share(PixelTruth::Shoe, {2}), share(PixelTruth::Shoe, {0, 1}),
      share(PixelTruth::Leg, {3}), share(PixelTruth::Floor, {2}), share(PixelTruth::Floor, {3}),
      share(PixelTruth::Crosser, {3}));
  std::printf("\n  false boxes %ld:", f.falseBoxes);
  for (int k = 0; k < kFalseKinds; ++k)
    std::printf("  %s %.1f%%", kFalseNames[k],
                100.0 * f.wrong[static_cast<std::size_t>(k)] / std::max(1L, f.falseBoxes));
  std::printf("\n");
}

// Runs one sequence through the detector and the game's filter: rendered on the way (sequence given) or
// from frames rendered before.
Figures Evaluate(const testing::SequenceSpec& spec, const ShoeDetectorSettings& settings,
                 const std::string& writeDir, const std::string& dumpDir, LegSequence* sequence,
                 const std::vector<SequenceFrame>& frames) {
  VisionDataPool& pool = *VisionDataPool::Instance();
  std::vector<FootBox> boxes;
  std::string text;
  SequenceFrame own;
  ShoeDetector detector(settings);
  pool.ClearVisionData();
  Figures f;
  std::filesystem::path dir;
  std::ofstream truth;
  if (!writeDir.empty()) {
    dir = std::filesystem::path(writeDir) / spec.name;
    std::filesystem::create_directories(dir);
    truth.open(dir / "truth.txt");
    truth << "# frame, then per shoe: x y w h counted too_close\n";
  }
  const int count = sequence ? sequence->frames() : static_cast<int>(frames.size());
  for (int i = 0; i < count; ++i) {
    if (sequence) sequence->Render(i, own);
    const SequenceFrame& frame = sequence ? own : frames[static_cast<std::size_t>(i)];
    if (!dir.empty()) {
      char name[32];
      std::snprintf(name, sizeof(name), "%04d.ppm", i);
      WritePpm(dir / name, frame.rgb);
      truth << i;
      for (const ShoeTruth& t : frame.shoes)
        truth << "  " << t.x << " " << t.y << " " << t.w << " " << t.h << " " << t.counted << " "
              << t.tooClose;
      truth << "\n";
    }
    const FootImage image{frame.rgb.data(), LegSequence::kWidth, LegSequence::kHeight, TextureFormat::RGB8};
    const auto t0 = Clock::now();
    const ShoeDetector::Status status = detector.Detect(image, boxes);
    f.us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    WebcamVision::WriteResult(boxes, "Footwear", text, status == ShoeDetector::Status::Calibrating,
                              WebcamVision::WarningOf(detector.notes()));
    pool.OnNativeVision(text);
    if (!dumpDir.empty()) Dump(dumpDir, spec.name, i, frame, detector, boxes);
    if (!frame.labels.empty() && status == ShoeDetector::Status::Found) {
      const auto cls = detector.classes();
      const int ww = detector.workWidth(), wh = detector.workHeight();
      for (int y = 0; y < LegSequence::kHeight && y / 2 < wh; ++y)
        for (int x = 0; x < LegSequence::kWidth && x / 2 < ww; ++x) {
          const std::uint8_t c = cls[static_cast<std::size_t>(y / 2) * ww + x / 2];
          const int group = c == 4 ? 1 : std::min<int>(c, 3);
          ++f.pixels[frame.labels[static_cast<std::size_t>(y) * LegSequence::kWidth + x]]
                    [static_cast<std::size_t>(group)];
        }
    }
    ++f.frames;
    if (status == ShoeDetector::Status::Calibrating && frame.playerIn) ++f.learnedIn;
    if (detector.notes().dark) ++f.dark;
    const bool close = frame.TooClose();
    if (close) ++f.closeFrames;
    if (pool.lastWarning == VisionDataPool::Warning::TooClose) {
      if (close)
        ++f.trueClose;
      else if (!frame.NearlyTooClose())
        ++f.falseClose;
    }
    if (pool.lastWarning == VisionDataPool::Warning::TooHigh && !frame.TooHigh()) ++f.falseHigh;
    // Only the boxes of this result (not the ones the pool re-adds from its memory).
    bool used[2] = {false, false};
    for (const ShoeTruth& t : frame.shoes) f.shoes += t.counted ? 1 : 0;
    for (const VisionData& d : pool.visionData) {
      if (d.lifetime != pool.framesToPersist) continue;
      ++f.boxes;
      int best = -1;
      float bestIoU = 0;
      for (int k = 0; k < 2; ++k) {
        const ShoeTruth& t = frame.shoes[static_cast<std::size_t>(k)];
        if (!t.visible) continue;
        const float iou = IoU(d.rect, t);
        if (iou > bestIoU) bestIoU = iou, best = k;
      }
      if (best < 0 || bestIoU < 0.5f) {
        // A box on a shoe the filter could not take fairly (mostly out of view) is neither right nor wrong.
        if (best >= 0 && bestIoU >= 0.3f && !frame.shoes[static_cast<std::size_t>(best)].counted) {
          --f.boxes;
        } else {
          ++f.falseBoxes;
          ++f.wrong[bestIoU >= 0.1f ? kOnShoe : kOnNothing];
        }
        continue;
      }
      const ShoeTruth& t = frame.shoes[static_cast<std::size_t>(best)];
      if (!t.counted) {
        --f.boxes;
        continue;
      }
      if (used[best]) {
        ++f.falseBoxes;  // a second box on the same shoe
        ++f.wrong[kSecond];
        continue;
      }
      used[best] = true;
      ++f.hits;
      f.bottom.push_back(std::abs(d.rect.y + d.rect.height - (t.y + t.h)));
      const float dx = d.rect.x + d.rect.width / 2 - (t.x + t.w / 2);
      const float dy = d.rect.y + d.rect.height / 2 - (t.y + t.h / 2);
      f.centre.push_back(std::sqrt(dx * dx + dy * dy));
    }
    for (int k = 0; k < 2; ++k) {
      const ShoeTruth& t = frame.shoes[static_cast<std::size_t>(k)];
      if (t.counted && !used[k]) ++f.missed[WhyMissed(t, boxes, detector)];
      if (!t.counted) continue;
      const FootBox* near = nullptr;
      float nearIoU = 0.3f;
      for (const FootBox& b : boxes)
        if (b.score > 0.4f && IoU(Rect{b.x, b.y, b.w, b.h}, t) > nearIoU)
          nearIoU = IoU(Rect{b.x, b.y, b.w, b.h}, t), near = &b;
      if (near) {
        f.dx0.push_back(near->x - t.x), f.dx1.push_back(near->x + near->w - t.x - t.w);
        f.dy0.push_back(near->y - t.y), f.dy1.push_back(near->y + near->h - t.y - t.h);
      }
    }
  }
  return f;
}

// The seeds of the two sets: sequences of the one never appear in the other.
constexpr std::uint32_t kTrainingSeed = 1001, kHeldOutSeed = 770077;

// Renders the sets on worker threads (the generator is the slow part) and detects on this thread, in order.
std::vector<Figures> EvaluateSet(const std::vector<testing::SequenceSpec>& specs,
                                 const ShoeDetectorSettings& settings, const char* label,
                                 const std::string& dumpDir = {}, bool labels = false) {
  std::vector<Figures> figures;
  const unsigned workers = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
  for (std::size_t first = 0; first < specs.size(); first += workers) {
    const std::size_t n = std::min<std::size_t>(workers, specs.size() - first);
    std::vector<std::vector<SequenceFrame>> rendered(n);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < n; ++k)
      threads.emplace_back([&, k] {
        LegSequence sequence(specs[first + k]);
        sequence.SetLabels(labels);
        rendered[k].resize(static_cast<std::size_t>(sequence.frames()));
        for (int i = 0; i < sequence.frames(); ++i)
          sequence.Render(i, rendered[k][static_cast<std::size_t>(i)]);
      });
    for (std::thread& t : threads) t.join();
    for (std::size_t k = 0; k < n; ++k)
      figures.push_back(Evaluate(specs[first + k], settings, {}, dumpDir, nullptr, rendered[k]));
    std::fprintf(stderr, "%s: %zu of %zu sequences\r", label, first + n, specs.size());
  }
  std::fprintf(stderr, "\n");
  return figures;
}

void PrintFactorTable(const std::vector<testing::SequenceSpec>& specs, const std::vector<Figures>& figures) {
  std::map<std::string, std::map<std::string, Figures>> table;
  for (std::size_t i = 0; i < specs.size(); ++i)
    for (const auto& [factor, value] : specs[i].tags) table[factor][value].Add(figures[i]);
  std::printf("%-20s %-18s %5s %6s  %6s %6s\n", "factor", "value", "seqs", "shoes", "prec", "rec");
  for (const auto& [factor, values] : table)
    for (const auto& [value, f] : values) {
      int n = 0;
      for (const testing::SequenceSpec& spec : specs)
        for (const auto& tag : spec.tags) n += tag.first == factor && tag.second == value ? 1 : 0;
      std::printf("%-20s %-18s %5d %6ld  %6.3f %6.3f%s\n", factor.c_str(), value.c_str(), n, f.shoes,
                  f.Precision(), f.Recall(), f.Recall() < 0.85 ? "  < 0.85" : "");
    }
}

int RunFactors(const ShoeDetectorSettings& settings, int count, bool trainOnly, const std::string& only,
               const std::string& dumpDir, bool why) {
  std::vector<testing::SequenceSpec> training = testing::FactorSet(count, kTrainingSeed);
  if (!only.empty()) {
    // One training sequence, to look at (with --dump): never a held-out one.
    std::erase_if(training, [&](const testing::SequenceSpec& spec) { return spec.name != only; });
    trainOnly = true;
  }
  const std::vector<Figures> trained = EvaluateSet(training, settings, "training", dumpDir, why);
  for (std::size_t i = 0; i < training.size(); ++i) {
    Print(training[i].name.c_str(), trained[i]);
    std::string tags = "   ";
    for (const auto& [factor, value] : training[i].tags) tags += " " + factor + ": " + value + ";";
    std::printf("%s\n", tags.c_str());
  }
  Figures train;
  for (const Figures& f : trained) train.Add(f);
  std::printf("training set (%d sequences, seed %u), per factor:\n", count, kTrainingSeed);
  PrintFactorTable(training, trained);
  Print("training overall", train);
  if (why) {
    std::printf("training set, why shoes were missed, per factor:\n");
    std::map<std::string, Figures> byTag;
    for (std::size_t i = 0; i < training.size(); ++i)
      for (const auto& [factor, value] : training[i].tags) byTag[factor + ": " + value].Add(trained[i]);
    for (const auto& [tag, f] : byTag) {
      std::printf("%s (R %.3f)\n", tag.c_str(), f.Recall());
      PrintWhy(f);
    }
    std::printf("training overall\n");
    PrintWhy(train);
  }
  if (trainOnly) return 0;
  const int heldCount = std::max(1, count / 2);
  const std::vector<testing::SequenceSpec> heldOut = testing::FactorSet(heldCount, kHeldOutSeed);
  const std::vector<Figures> held = EvaluateSet(heldOut, settings, "held out");
  Figures all;
  for (const Figures& f : held) all.Add(f);
  std::printf("\nheld-out set (%d sequences, seed %u), per factor:\n", heldCount, kHeldOutSeed);
  PrintFactorTable(heldOut, held);
  Print("held-out overall", all);
  std::printf("held-out overall: precision %.3f, recall %.3f over %ld shoes (goal P >= 0.97, R >= 0.93)\n",
              all.Precision(), all.Recall(), all.shoes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string writeDir;
  std::string settingsPath = std::string(JUGGLE_SOURCE_DIR) + "/data/streaming/de_model.tflite";
  std::string only;
  std::string dumpDir;  // pictures of what the detector saw, for looking at a failure
  int randomCount = 0;  // sequences drawn at random after the evaluation set (measured, not tuned on)
  bool randomOnly = false;
  std::uint32_t randomSeed = 2026;
  int factorCount = 0;
  bool trainOnly = false;
  bool why = false;  // with --factors: why the training set's shoes were missed
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--write" && i + 1 < argc)
      writeDir = argv[++i];
    else if (a == "--settings" && i + 1 < argc)
      settingsPath = argv[++i];
    else if (a == "--only" && i + 1 < argc)
      only = argv[++i];
    else if (a == "--random" && i + 1 < argc)
      randomCount = std::atoi(argv[++i]);
    else if (a == "--random-seed" && i + 1 < argc)
      randomSeed = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--random-only")
      randomOnly = true;
    else if (a == "--dump" && i + 1 < argc)
      dumpDir = argv[++i];
    else if (a == "--factors" && i + 1 < argc)
      factorCount = std::atoi(argv[++i]);
    else if (a == "--train-only")
      trainOnly = true;
    else if (a == "--why")
      why = true;
    else {
      std::fprintf(stderr,
                   "usage: detector_quality [--write DIR] [--settings FILE] [--only NAME] [--random N] "
                   "[--random-seed S] [--random-only] [--dump DIR] [--factors N [--train-only] [--why]]\n");
      return 2;
    }
  }
  ShoeDetectorSettings settings;
  ModelFile file;
  if (ModelFile::Load(settingsPath, file)) {
    settings = ShoeDetectorSettings::FromModel(file);
    std::printf("settings: %s\n", settingsPath.c_str());
  } else {
    std::printf("settings: built-in (%s could not be read)\n", settingsPath.c_str());
  }

  VisionDataPool& pool = *VisionDataPool::Instance();
  pool.SetDetectionRatio(Vec2{1, 1});
  pool.ratio = 1;

  if (factorCount > 0 && !writeDir.empty()) {
    // A look at the training world: one picture with the player in of each training sequence.
    std::filesystem::create_directories(writeDir);
    SequenceFrame picture;
    for (const testing::SequenceSpec& spec : testing::FactorSet(factorCount, kTrainingSeed)) {
      LegSequence sequence(spec);
      for (int i = 0; i <= 70; ++i) sequence.Render(i, picture);
      WritePpm(std::filesystem::path(writeDir) / (spec.name + ".ppm"), picture.rgb);
    }
    return 0;
  }
  if (factorCount > 0) return RunFactors(settings, factorCount, trainOnly, only, dumpDir, why);

  std::printf(
      "%-32s %4s %5s  (IoU >= 0.5 after the game's filter; errors in detection pixels; warnings are "
      "false ones)\n",
      "sequence", "frms", "shoes");
  Figures all, seen;  // seen: without a dim sequence that was warned as too dark
  double worstPrecision = 1, worstRecall = 1;
  std::string worstName;
  bool dimOk = true;
  SequenceFrame frame;
  std::vector<FootBox> boxes;
  std::string text;
  std::vector<testing::SequenceSpec> specs =
      randomOnly ? std::vector<testing::SequenceSpec>{} : testing::EvaluationSet();
  if (randomCount > 0) {
    const std::vector<testing::SequenceSpec> extra = testing::RandomSet(randomCount, randomSeed);
    specs.insert(specs.end(), extra.begin(), extra.end());
  }
  for (const testing::SequenceSpec& spec : specs) {
    if (!only.empty() && spec.name != only) continue;
    LegSequence sequence(spec);
    std::vector<SequenceFrame> rendered;
    const Figures f = Evaluate(spec, settings, writeDir, dumpDir, &sequence, rendered);
    Print(spec.name.c_str(), f);
    if (f.closeFrames > 0)
      std::printf("%-32s foot too close in %ld frames, warned in %ld\n", "", f.closeFrames, f.trueClose);
    if (spec.light < 0.3f) {
      const bool found = f.Recall() >= 0.9;
      const bool warned = f.dark >= 0.9 * f.frames;
      dimOk = dimOk && (found || warned);
    }
    if (!(spec.light < 0.3f && f.dark >= 0.9 * f.frames)) {
      if (f.Precision() < worstPrecision || f.Recall() < worstRecall) worstName = spec.name;
      worstPrecision = std::min(worstPrecision, f.Precision());
      worstRecall = std::min(worstRecall, f.Recall());
    }
    all.Add(f);
    if (!(spec.light < 0.3f && f.dark >= 0.9 * f.frames)) seen.Add(f);
  }
  Print("overall", all);
  Print("overall, too-dark sequence left out", seen);
  const double closeShare = 100.0 * all.falseClose / std::max(1L, all.frames);
  const double highShare = 100.0 * all.falseHigh / std::max(1L, all.frames);
  const bool ok = seen.Precision() >= 0.95 && seen.Recall() >= 0.9 && worstPrecision >= 0.8 &&
                  worstRecall >= 0.8 && Quantile(all.bottom, 0.5) <= 3 && Quantile(all.centre, 0.5) <= 3 &&
                  closeShare < 1 && highShare < 1 && dimOk && Quantile(all.us, 0.5) <= 3000;
  std::printf(
      "lowest sequence precision %.3f, recall %.3f (%s; a dim sequence warned as too dark left out); dim "
      "sequence found or warned: %s; goals %s\n",
      worstPrecision, worstRecall, worstName.c_str(), dimOk ? "yes" : "no", ok ? "met" : "NOT met");
  return 0;
}
