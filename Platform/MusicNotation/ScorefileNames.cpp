// ScorefileInterpreter: names, variables, pitch names and parameter names.
#include <cmath>
#include <utility>

#include "Platform/Foundation/CLocale.h"
#include "Platform/MusicNotation/MusicEnvelope.h"
#include "Platform/MusicNotation/MusicObjectValue.h"
#include "Platform/MusicNotation/MusicWaveTable.h"
#include "Platform/MusicNotation/ScorefileInterpreter.h"

namespace ns {

namespace {

// Each index here is the value itself: declareKeywords stores it in the name's entry, and the
// plain reading hands it on as an integer.
constexpr std::pair<const char*, int> constants[] = {
    {"NO", 0},
    {"YES", 1},
    // Channel modes, in the order the language lists them.
    {"resetControllers", 1},
    {"localControlModeOn", 2},
    {"localControlModeOff", 3},
    {"allNotesOff", 4},
    {"omniModeOff", 5},
    {"omniModeOn", 6},
    {"monoMode", 7},
    {"polyMode", 8},
    // System real-time messages, by their status bytes.
    {"sysClock", 0xF8},
    {"sysUndefined0xf9", 0xF9},
    {"sysStart", 0xFA},
    {"sysContinue", 0xFB},
    {"sysStop", 0xFC},
    {"sysUndefined0xfd", 0xFD},
    {"sysActiveSensing", 0xFE},
    {"sysReset", 0xFF},
};

// The key of a pitch name ("c4", "fs3", "bf00"; "c4k" for the key number),
// and whether it names the key number; none for any other name or a key
// outside 0-127.
std::optional<std::pair<int, bool>> pitchName(std::string_view name) {
  // Semitones above c. A octave starts at c, so a and b take 9 and 11, not negative steps.
  static constexpr int steps[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (name.size() < 2 || name[0] < 'a' || name[0] > 'g') return std::nullopt;
  int key = steps[name[0] - 'a'];
  std::size_t i = 1;
  // The accidental may cross the octave: "cf4" is 0 - 1 + 60 = 59, the key of "b3".
  if (name[i] == 's' || name[i] == 'f') key += name[i++] == 's' ? 1 : -1;
  int octave;
  // Tested before the single digit, or "c00" would read as octave 0 with a '0' left over and be
  // refused below. i is at most the name's size here, so substr cannot throw.
  if (name.substr(i, 2) == "00") {
    octave = -1;
    i += 2;
  } else if (i < name.size() && name[i] >= '0' && name[i] <= '9') {
    octave = name[i++] - '0';
  } else {
    return std::nullopt;
  }
  const bool keyNumber = i < name.size() && name[i] == 'k';
  if (keyNumber) ++i;
  // Anything left over makes it an ordinary name: "c10" and "c4x" remain free for variables.
  if (i != name.size()) return std::nullopt;
  // "c4" gives 0 + 12 * 5 = 60 and "c00" gives 0, while "cf00" comes to -1 and is no pitch.
  key += 12 * (octave + 1);
  if (key < 0 || key >= TuningSystem::keyCount) return std::nullopt;
  return std::pair{key, keyNumber};
}

// Indexed by a variable's Type cast to int, so the order must follow that enum.
const char* typeName(int type) {
  static constexpr const char* names[] = {"double", "int", "string", "var", "env", "wave", "obj"};
  return names[type];
}

}  // namespace

void ScorefileInterpreter::declareKeywords() {
  static constexpr const char* keywords[] = {
      "info",    "part",       "noteTagRange", "to",      "BEGIN",      "END",   "t",
      "ran",     "double",     "int",          "string",  "var",        "env",   "wave",
      "obj",     "envelope",   "waveTable",    "object",  "include",    "print", "tune",
      "comment", "endComment", "noteOn",       "noteOff", "noteUpdate", "mute",  "dB",
      "if",      "else",       "repeat",       "while",   "do",
  };
  // The index is the word's place in the list and is cast back to Keyword when read, so the list
  // and that enum must keep one order.
  for (std::size_t i = 0; i < std::size(keywords); ++i)
    names_.insert(keywords[i], Name{Name::Kind::Keyword, static_cast<std::int32_t>(i)});
  for (const auto& [name, value] : constants)
    names_.insert(name, Name{Name::Kind::Constant, value});
}

// Pitch names enter the table when first looked up: "fs3" becomes a pitch variable of key 5 + 1 +
// 48 = 54, and later lookups find it by its hash. Null means the name stands for nothing. The
// pointer holds only until the next insert, which may move the slots.
ScorefileInterpreter::Name* ScorefileInterpreter::findName(std::string_view name,
                                                           std::uint64_t hash) {
  if (Name* found = names_.find(name, hash)) return found;
  const auto pitch = pitchName(name);
  if (!pitch) return nullptr;
  return &names_.insert(
      name, Name{pitch->second ? Name::Kind::KeyNumber : Name::Kind::PitchVariable, pitch->first});
}

int ScorefileInterpreter::declareVariable(std::string_view name, Type type, std::size_t offset) {
  // The lookup also recognises pitch names, so a variable cannot be called "c4". Repeating a
  // declaration with the same type leaves the variable's value as it is.
  if (const Name* found = findName(name)) {
    // A declaration read again (in a loop) names the same variable.
    if (found->kind == Name::Kind::Variable &&
        variables_[static_cast<std::size_t>(found->index)].type == type)
      return found->index;
    fail(offset, std::string(name) + " is already declared");
  }
  const auto index = static_cast<std::int32_t>(variables_.size());
  // Numbers and texts start as 0 and the empty text; the others have no value yet.
  Variable made{std::string(name), type, true, MusicValue::integer(0)};
  if (type == Type::Double) made.value = MusicValue::real(0);
  if (type == Type::String) made.value = MusicValue::text(String::with(""));
  // The remaining types hold a placeholder 0, so readers must test set before using the value;
  // plainValue does.
  made.set = type == Type::Double || type == Type::Int || type == Type::String;
  variables_.push_back(std::move(made));
  names_.insert(name, Name{Name::Kind::Variable, index});
  return index;
}

// Converts or refuses the value before storing it, so a refused assignment leaves the variable
// unchanged. The cases go straight on after refuse, counting on fail to raise.
void ScorefileInterpreter::assign(int index, MusicValue value, std::size_t offset) {
  Variable& v = variables_[static_cast<std::size_t>(index)];
  const auto refuse = [&] {
    fail(offset, v.name + " is of the type " + typeName(static_cast<int>(v.type)) +
                     " and cannot take this value");
  };
  using K = MusicValue::Kind;
  switch (v.type) {
    case Type::Double:
      if (!value.isNumber()) refuse();
      // Stored in the variable's own kind, so 3 given to a double is kept as the real 3.0 and
      // later reads see a real.
      value = MusicValue::real(value.asReal());
      break;
    case Type::Int:
      if (!value.isNumber()) refuse();
      value = MusicValue::integer(value.asInt());
      break;
    case Type::String:
      // A text is kept as it is and a number is turned into its written form; envelopes, wave
      // tables and objects are refused.
      if (value.kind() != K::Text) {
        if (!value.isNumber()) refuse();
        value = text(value.asText()->str(), offset);
      }
      break;
    case Type::Env:
      if (value.kind() != K::Envelope) refuse();
      break;
    case Type::Wave:
      if (value.kind() != K::WaveTable) refuse();
      break;
    case Type::Obj:
      if (value.kind() != K::Object) refuse();
      break;
    case Type::Var:
      break;
  }
  v.value = std::move(value);
  v.set = true;
}

void ScorefileInterpreter::assignPitch(int key, MusicValue value, std::size_t offset) {
  // Kept by key, so "cs4" and "df4", both 61, share one value. Once assigned, a pitch no longer
  // takes its frequency from the tuning system.
  pitches_[static_cast<std::size_t>(key)] = numberOf(value, offset, "a pitch variable");
}

int ScorefileInterpreter::parameterNumber(const ScorefileToken& name) {
  // This table is also what readPlainNote consults: a parameter's first use has to come through
  // here before statements naming it can be read the plain way.
  if (const int* known = parameterNumbers_.find(name.name, name.hash)) return *known;
  const auto number = contents_.parameterNames.numberOf(name.name, limits_.parameterNames);
  if (!number)
    fail(name.offset, format("more than %zu names of parameters", limits_.parameterNames));
  parameterNumbers_.insert(name.name, *number);
  return *number;
}

}  // namespace ns
