/*
 * Scores kicks and keeps a round's figures in memory, while the stored best is touched only in
 * LoadHighScore and WriteHighScore. EndRound compares the score with the best in memory but
 * changes neither, so a new best has to go through SaveHighScore before WriteHighScore can store
 * it.
 */
#include "modes/arcade_round_rules.h"

#include <algorithm>
#include <climits>

#include "platform/storage/player_prefs.h"

namespace juggle {

void ArcadeRoundRules::LoadHighScore() {
  m_HighScore = PlayerPrefs::GetIntInRange(PLAYERPREF_HIGHSCORE, 0, 0, INT_MAX);
}

void ArcadeRoundRules::WriteHighScore() const { PlayerPrefs::SetInt(PLAYERPREF_HIGHSCORE, m_HighScore); }

void ArcadeRoundRules::GoBackToInitialState() {
  fishCollected = 0;
  m_PrevFootType = CommEnum::FootType::INVALID;
  combo = 1;
  score = 0;
}

std::int32_t ArcadeRoundRules::Kick(CommEnum::FootType foot, std::int32_t ballsInPlay) {
  // INVALID as the previous foot makes a round's first real foot count as a change. With 2 balls
  // in play, kicks by feet A, B, B give combos 2, 3, 1 and score 4, 6, 2.
  if (foot != m_PrevFootType) {
    m_PrevFootType = foot;
    if (combo < INT_MAX) ++combo;
  } else {
    combo = 1;
  }
  m_Round.bestCombo = std::max(m_Round.bestCombo, combo);
  // Saturating: an endless round cannot wrap the score around to a negative number.
  const std::int64_t added = static_cast<std::int64_t>(combo) * std::max(0, ballsInPlay);
  addedScore = static_cast<std::int32_t>(std::min<std::int64_t>(added, INT_MAX));
  score = static_cast<std::int32_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(score) + addedScore, INT_MAX));
  return addedScore;
}

void ArcadeRoundRules::NoteBallsInPlay(std::int32_t balls) {
  m_Round.mostBalls = std::max(m_Round.mostBalls, balls);
}

ArcadeRoundRules::RoundEnd ArcadeRoundRules::EndRound(bool bombDeath) {
  RoundEnd end{score, m_HighScore, m_HighScore < score};
  m_Round.bomb = bombDeath;
  m_Round.ended = true;
  ++m_RoundsEnded;
  return end;
}

}  // namespace juggle
