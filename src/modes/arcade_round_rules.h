#pragma once
// The arcade mode's round and score rules: every kick scores combo x balls in play (bombs do not count), the
// combo growing by one with each kick of the other foot and falling back to 1 with the same foot; a round's
// first kick makes combo 2. The best score is read once when the scene starts and kept in memory; a better
// round's score is written at the round's end (an equal score is no new best).
#include <cstdint>

#include "foundation/comm_enum.h"

namespace juggle {

class ArcadeRoundRules {
 public:
  static constexpr const char* PLAYERPREF_HIGHSCORE = "highScore";

  // Figures of the round running or ended last, for the run report.
  struct RoundStats {
    std::int32_t bestCombo = 0;
    std::int32_t mostBalls = 0;
    std::int32_t itemsCollected = 0;
    std::int32_t itemsSpawned = 0;
    bool bomb = false;
    bool ended = false;
  };
  // What a round's end reports.
  struct RoundEnd {
    std::int32_t score = 0;
    std::int32_t prevHighScore = 0;
    bool isHighScore = false;
  };

  CommEnum::FootType m_PrevFootType = CommEnum::FootType::INVALID;
  std::int32_t combo = 1;
  std::int32_t score = 0;
  std::int32_t addedScore = 0;
  std::int32_t fishCollected = 0;

  // Reads the stored best (a negative or non-numeric one is warned about and counts as 0).
  void LoadHighScore();
  std::int32_t GetHighScore() const { return m_HighScore; }
  // Keeps a new best in memory.
  void SaveHighScore(std::int32_t highScore) { m_HighScore = highScore; }
  // Writes the best kept (the caller flushes the stored settings).
  void WriteHighScore() const;

  // No previous foot, combo 1, no score, no fish: the state before a round (addedScore is kept).
  void GoBackToInitialState();
  // The figures of a new round start from nothing.
  void BeginRound() { m_Round = RoundStats{}; }
  // A kick with `foot` while `ballsInPlay` balls (no bombs) are in play: the points it scores.
  std::int32_t Kick(CommEnum::FootType foot, std::int32_t ballsInPlay);
  void NoteBallsInPlay(std::int32_t balls);
  void NoteItemSpawned() { ++m_Round.itemsSpawned; }
  void NoteItemCollected() { ++m_Round.itemsCollected; }
  void NoteFish() { ++fishCollected; }
  // The round ends (by a bomb or not): its figures against the best before it.
  RoundEnd EndRound(bool bombDeath);

  const RoundStats& roundStats() const { return m_Round; }
  std::int32_t RoundsEnded() const { return m_RoundsEnded; }

 private:
  std::int32_t m_HighScore = 0;
  RoundStats m_Round;
  std::int32_t m_RoundsEnded = 0;
};

}  // namespace juggle
