#pragma once
// The frequencies of the 128 key numbers (0-127, 60 the middle C), at first
// equal-tempered with a4 (key 69) at 440 Hz. A score file's tune statements
// change them; every frequency stays positive and finite.

#include <array>
#include <optional>

namespace ns {

class TuningSystem {
 public:
  static constexpr int keyCount = 128;

  TuningSystem();
  // The equal-tempered system every score starts with.
  static const TuningSystem& equalTempered();

  // The frequency of a key number; none outside 0-127.
  std::optional<double> frequencyOfKey(int key) const;
  // The key whose frequency lies nearest (by their ratio); none when the
  // frequency is not positive or lies more than half a semitone beyond the
  // frequencies of the lowest and highest keys.
  std::optional<int> keyOfFrequency(double frequency) const;

  // Gives the key the frequency and every key of its pitch class the
  // frequency octaves away. False, changing nothing, when a frequency would
  // not be positive and finite or the key lies outside 0-127.
  bool setKeyFrequency(int key, double frequency);
  // Moves every frequency by that many semitones; false, changing nothing,
  // when a frequency would leave the positive and finite numbers.
  bool transpose(double semitones);

  bool operator==(const TuningSystem&) const = default;

 private:
  std::array<double, keyCount> frequencies_;
  bool equalTempered_ = true;
};

// A frequency bent by a MIDI pitch-bend value (0-16383, 8192 the centre;
// values beyond are taken as the nearest end) with a sensitivity in
// semitones: the full bend up or down moves it by the sensitivity.
double bendFrequency(double frequency, int bend, double semitones);

}  // namespace ns
