#pragma once
// The numbers of the parameters a score file names, and their names: the
// numbers the reader of scores relies on (freq 29, keyNum 18, velocity 16,
// midiChan 143, tempo 148 ...; docs/score-files.md has the table). Other
// names get numbers of their own above 159, in the order a score first
// meets them, kept by the score that met them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

namespace par {
inline constexpr int keyPressure = 1;
inline constexpr int afterTouch = 2;
inline constexpr int controlChange = 3;
inline constexpr int pitchBend = 4;
inline constexpr int programChange = 5;
inline constexpr int timeCodeQ = 6;
inline constexpr int songPosition = 7;
inline constexpr int songSelect = 8;
inline constexpr int tuneRequest = 9;
inline constexpr int sysExclusive = 10;
inline constexpr int chanMode = 11;
inline constexpr int sysRealTime = 12;
inline constexpr int basicChan = 13;
inline constexpr int controlVal = 14;
inline constexpr int monoChans = 15;
inline constexpr int velocity = 16;
inline constexpr int relVelocity = 17;
inline constexpr int keyNum = 18;
inline constexpr int freq = 29;
inline constexpr int amp = 30;
inline constexpr int midiChan = 143;
inline constexpr int track = 144;
inline constexpr int title = 145;
inline constexpr int tempo = 148;
inline constexpr int sequence = 150;
inline constexpr int text = 151;
inline constexpr int copyright = 152;
inline constexpr int lyric = 153;
inline constexpr int marker = 154;
inline constexpr int cuePoint = 155;
inline constexpr int smpteOffset = 156;
inline constexpr int timeSignature = 157;
inline constexpr int keySignature = 158;
inline constexpr int instrumentName = 159;
// The first number of a name outside the table.
inline constexpr int firstOwn = 160;
}  // namespace par

// The names of one score's parameters: the fixed table and the names met.
class MusicParameterNames {
 public:
  // The number of a fixed name; none for any other.
  static std::optional<int> fixedNumberOf(std::string_view name);
  // The number of a name, given one above 159 when it is new; none when the
  // score already holds limit names of its own.
  std::optional<int> numberOf(std::string_view name, std::size_t limit);
  // The name of a number; empty when no name has it.
  std::string nameOf(int number) const;

 private:
  std::vector<std::string> own_;
};

}  // namespace ns
