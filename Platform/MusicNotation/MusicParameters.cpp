/*
 * Turns parameter names into numbers and numbers back into names. Each lookup tries the constant
 * table first and then own_, the names this score has met, where a name's number is its place in
 * the list plus par::firstOwn. Names are only added at the end of own_, so a number once given
 * keeps its name.
 */
#include "Platform/MusicNotation/MusicParameters.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ns {

namespace {

// The size is written out and must match the entries: with a larger one, the places left over
// would hold an empty name with the number 0, which the lookups below would find.
constexpr std::array<std::pair<std::string_view, int>, 34> fixedNames{{
    {"keyPressure", par::keyPressure},
    {"afterTouch", par::afterTouch},
    {"controlChange", par::controlChange},
    {"pitchBend", par::pitchBend},
    {"programChange", par::programChange},
    {"timeCodeQ", par::timeCodeQ},
    {"songPosition", par::songPosition},
    {"songSelect", par::songSelect},
    {"tuneRequest", par::tuneRequest},
    {"sysExclusive", par::sysExclusive},
    {"chanMode", par::chanMode},
    {"sysRealTime", par::sysRealTime},
    {"basicChan", par::basicChan},
    {"controlVal", par::controlVal},
    {"monoChans", par::monoChans},
    {"velocity", par::velocity},
    {"relVelocity", par::relVelocity},
    {"keyNum", par::keyNum},
    {"freq", par::freq},
    {"amp", par::amp},
    {"midiChan", par::midiChan},
    {"track", par::track},
    {"title", par::title},
    {"tempo", par::tempo},
    {"sequence", par::sequence},
    {"text", par::text},
    {"copyright", par::copyright},
    {"lyric", par::lyric},
    {"marker", par::marker},
    {"cuePoint", par::cuePoint},
    {"smpteOffset", par::smpteOffset},
    {"timeSignature", par::timeSignature},
    {"keySignature", par::keySignature},
    {"instrumentName", par::instrumentName},
}};

}  // namespace

std::optional<int> MusicParameterNames::fixedNumberOf(std::string_view name) {
  for (const auto& [n, number] : fixedNames)
    if (n == name) return number;
  return std::nullopt;
}

std::optional<int> MusicParameterNames::numberOf(std::string_view name, std::size_t limit) {
  if (const auto fixed = fixedNumberOf(name)) return fixed;
  const auto found = std::find(own_.begin(), own_.end(), name);
  // The third name a score adds stands at index 2 and so has the number 162.
  if (found != own_.end()) return par::firstOwn + static_cast<int>(found - own_.begin());
  // Tested after the search, so a full list still gives the numbers of names it has.
  if (own_.size() >= limit) return std::nullopt;
  own_.emplace_back(name);
  return par::firstOwn + static_cast<int>(own_.size() - 1);
}

std::string MusicParameterNames::nameOf(int number) const {
  for (const auto& [n, fixed] : fixedNames)
    if (fixed == number) return std::string(n);
  // 161 gives 1, the second own name; a number the table skips, such as 20, gives a negative index
  // and so an empty name.
  const int own = number - par::firstOwn;
  return own >= 0 && own < static_cast<int>(own_.size()) ? own_[static_cast<std::size_t>(own)]
                                                         : std::string();
}

}  // namespace ns
