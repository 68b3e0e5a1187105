/*
 * Keeps a table of frequencies by key and answers both ways, from key to frequency and back. While
 * the table is untouched, the way back is a formula; a successful change clears the flag, and each
 * key is compared instead. Changes are made on a copy and stored once all new values pass, so a
 * refusal leaves table and flag alone.
 */
#include "Platform/MusicNotation/TuningSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ns {

namespace {

constexpr int a4 = 69;
constexpr double a4Frequency = 440.0;
// Half a semitone as a ratio of frequencies.
const double halfSemitone = std::exp2(1.0 / 24.0);

bool isFrequency(double f) { return std::isfinite(f) && f > 0; }

}  // namespace

TuningSystem::TuningSystem() {
  // Twelve keys double the frequency: key 81 gets 880 and key 57 gets 220.
  for (int k = 0; k < keyCount; ++k) frequencies_[k] = a4Frequency * std::exp2((k - a4) / 12.0);
}

const TuningSystem& TuningSystem::equalTempered() {
  static const TuningSystem system;
  return system;
}

std::optional<double> TuningSystem::frequencyOfKey(int key) const {
  if (key < 0 || key >= keyCount) return std::nullopt;
  return frequencies_[key];
}

std::optional<int> TuningSystem::keyOfFrequency(double frequency) const {
  if (!isFrequency(frequency)) return std::nullopt;
  int best = -1;
  if (equalTempered_) {
    best = static_cast<int>(std::lround(a4 + 12.0 * std::log2(frequency / a4Frequency)));
    // A far-off frequency lands on an end key here and is refused by the half-semitone test below.
    best = std::clamp(best, 0, keyCount - 1);
  } else {
    // A retuned system need not rise with the keys: look at every key.
    double bestRatio = std::numeric_limits<double>::infinity();
    for (int k = 0; k < keyCount; ++k) {
      const double f = frequencies_[k];
      const double ratio = f > frequency ? f / frequency : frequency / f;
      // On a tie the lower key stays.
      if (ratio < bestRatio) {
        bestRatio = ratio;
        best = k;
      }
    }
  }
  const double f = frequencies_[best];
  if ((f > frequency ? f / frequency : frequency / f) > halfSemitone) return std::nullopt;
  return best;
}

bool TuningSystem::setKeyFrequency(int key, double frequency) {
  if (key < 0 || key >= keyCount || !isFrequency(frequency)) return false;
  std::array<double, keyCount> changed = frequencies_;
  // Starts at the lowest key of the pitch class: 432 for key 69 gives key 57 216 and key 81 864.
  for (int k = key % 12; k < keyCount; k += 12) {
    changed[k] = frequency * std::exp2((k - key) / 12.0);
    if (!isFrequency(changed[k])) return false;
  }
  frequencies_ = changed;
  equalTempered_ = false;
  return true;
}

bool TuningSystem::transpose(double semitones) {
  if (!std::isfinite(semitones)) return false;
  const double factor = std::exp2(semitones / 12.0);
  std::array<double, keyCount> changed = frequencies_;
  for (double& f : changed) {
    f *= factor;
    if (!isFrequency(f)) return false;
  }
  frequencies_ = changed;
  equalTempered_ = false;
  return true;
}

double bendFrequency(double frequency, int bend, double semitones) {
  const int clamped = std::clamp(bend, 0, 16383);
  // A bend of 12288 is half the way up, so a sensitivity of 2 raises the frequency one semitone.
  return frequency * std::exp2((clamped - 8192) / 8192.0 * semitones / 12.0);
}

}  // namespace ns
