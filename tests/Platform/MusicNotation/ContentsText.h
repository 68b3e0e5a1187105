#pragma once
// All that a reading of a score file made, as one text: the info notes, the
// parts and every note with its type, tag, time, duration, name, tuning and
// parameters (numbers written exactly, with their kinds), the names of the
// score's own parameters and its tag range. Two readings made the same score
// when their texts are equal.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Foundation/Exception.h"
#include "Platform/MusicNotation/ScoreContents.h"
#include "Platform/MusicNotation/ScorefileInterpreter.h"

namespace contents_text {

inline std::string exact(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%a", v);
  return buffer;
}

// Tunings are written once each, and notes name theirs by its place.
class Writer {
 public:
  void value(const ns::MusicValue& v) {
    using Kind = ns::MusicValue::Kind;
    switch (v.kind()) {
      case Kind::Integer:
        out += "i" + std::to_string(v.integerValue());
        break;
      case Kind::Real:
        out += "r" + exact(v.realValue());
        break;
      default:
        out += "o" + std::to_string(static_cast<int>(v.kind())) + "\"" + v.asText()->str() + "\"";
    }
  }
  void tuning(const ns::TuningSystem& t) {
    std::size_t i = 0;
    while (i < tunings_.size() && !(tunings_[i] == t)) ++i;
    if (i == tunings_.size()) {
      tunings_.push_back(t);
      out += " new tuning";
      for (int key = 0; key < ns::TuningSystem::keyCount; ++key)
        out += " " + exact(t.frequencyOfKey(key).value_or(-1));
    }
    out += " tuning " + std::to_string(i);
  }
  void note(const ns::MusicNote& note) {
    out += std::to_string(note.noteType()) + " tag " + std::to_string(note.noteTag()) + " at " +
           exact(note.timeTag()) + " for " + exact(note.duration());
    if (note.objectName()) out += " named " + note.objectName()->str();
    tuning(note.tuning());
    for (const ns::MusicParameter& p : note.parameters()) {
      out += " " + std::to_string(p.number) + ":";
      value(p.value);
    }
    out += "\n";
  }

  std::string out;

 private:
  std::vector<ns::TuningSystem> tunings_;
};

inline std::string of(const ns::ScoreContents& contents) {
  Writer w;
  w.out = "info ";
  w.note(contents.info);
  w.out += "score";
  w.tuning(contents.tuning ? *contents.tuning : ns::TuningSystem::equalTempered());
  w.out += "\nown parameters";
  for (int n = ns::par::firstOwn; !contents.parameterNames.nameOf(n).empty(); ++n)
    w.out += " " + contents.parameterNames.nameOf(n);
  if (contents.noteTagRange)
    w.out += "\ntags " + std::to_string(contents.noteTagRange->first) + " to " +
             std::to_string(contents.noteTagRange->second);
  w.out += "\n";
  for (const ns::MusicPart& part : contents.parts) {
    w.out += "part " + part.objectName() + " info ";
    w.note(part.infoNote());
    for (std::size_t i = 0; i < part.noteCount(); ++i) w.note(part.noteAt(i));
  }
  return std::move(w.out);
}

// The text of what that reading makes of a score file's text, or its
// refusal with where it stands.
inline std::string ofReading(const std::string& text, const std::filesystem::path& folder,
                             const ns::ScorefileLimits& limits,
                             ns::ScorefileInterpreter::Reading how) {
  try {
    return of(ns::ScorefileInterpreter(limits, false, how).read(text, folder));
  } catch (const ns::Exception& e) {
    return "refused: " + e.reason();
  }
}

}  // namespace contents_text
