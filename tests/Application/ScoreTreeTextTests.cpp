// The whole tree of an import compared with texts stored beside this file:
// every predicate with its class, name, tag, form and value (with the
// value's class and type code), then the score in the math notation.
// A change to how trees are built or shared must leave both texts as they
// are, and an archive round trip of the tree must give them back (but for
// the tags, which archives do not keep).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "Application/MSScoreReader.h"
#include "Application/ScoreFileReader.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/GenericForm.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/Unarchiver.h"
#include "Platform/MusicNotation/MusicScore.h"
#include "tests/Platform/MusicSequence/SmfBytes.h"

using namespace ns;

namespace {

std::string sourcePath(const std::string& relative) {
  const char* root = std::getenv("TQ_SOURCE_DIR");
  return std::string(root ? root : ".") + "/" + relative;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string valueText(const Object* v) {
  if (!v) return "nil";
  if (auto* n = as<Number>(v))
    return format("%s(%c) %s", n->className().c_str(), n->objCType(), n->description().c_str());
  return v->className() + " " + v->description();
}

void dump(const GenericPredicate& p, bool tags, int depth, std::string& out) {
  out.append(2 * depth, ' ');
  out += format("%s \"%s\" tag %lld form \"%s\"", p.className().c_str(), p.nameString(),
                static_cast<long long>(tags ? p.tag() : 0), p.form() ? p.form()->nameString() : "");
  if (auto* simple = as<SimplePredicate>(&p)) {
    out += " = " + valueText(simple->value()) + "\n";
    return;
  }
  out += "\n";
  for (std::uint32_t i = 0; i < p.count(); ++i)
    if (auto* child = as<GenericPredicate>(p.getValueAt(i))) dump(*child, tags, depth + 1, out);
}

std::string treeText(GenericPredicate& score, bool tags = true) {
  std::string out;
  dump(score, tags, 0, out);
  const Ref<String> notation = String::mutableWith("");
  score.appendToMathStringAndTabs(notation, 0);
  return out + notation->str() + "\n";
}

// Three tracks of format 1: a conductor track, a melody with note-offs of
// several release velocities, overlapping notes of one key and controllers,
// and a bass in running status on channel 10 with a system-exclusive event.
smf::Bytes multiTrackFile() {
  smf::Track conductor, melody, bass;
  conductor.meta(0, 0x03, {'S', 'y', 'n', 't', 'h'})
      .tempo(0, 600000)
      .meta(0, 0x58, {4, 2, 24, 8})
      .meta(0, 0x59, {0xFE, 0x01})
      .tempo(960, 400000)
      .end(960);
  melody.event(0, {0xC0, 5})
      .event(0, {0x90, 72, 90})
      .event(120, {0x90, 72, 70})
      .event(120, {0x80, 72, 30})
      .event(0, {0xB0, 64, 127})
      .event(120, {0x80, 72, 64})
      .event(0, {0x91, 76, 1})
      .event(480, {0x81, 76, 127})
      .event(0, {0x81, 77, 10})
      .meta(0, 0x05, {'l', 'a'})
      .event(240, {0x90, 79, 100})
      .end(120);
  bass.event(0, {0x99, 36, 110})
      .event(60, {38, 100})
      .event(60, {36, 0})
      .event(0, {38, 0})
      .event(0, {0xF0, 0x03, 0x7E, 0x09, 0xF7})
      .event(0, {0xE9, 0x00, 0x40})
      .meta(0, 0x7F, {0x00, 0x20, 0x29})
      .end();
  return smf::file(1, 480, {conductor, melody, bass});
}

struct Fixture {
  const char* what;
  std::function<Ref<CompoundPredicate>()> import;
  const char* stored;
};

Ref<CompoundPredicate> midiImport(const smf::Bytes& bytes) {
  MSScoreReader reader;
  return reader.makePredFromMusicSequenceDataWithName(bytes, nullptr);
}

std::vector<Fixture> fixtures() {
  const std::string minuet = readFile(sourcePath("examples/minuet-in-g.mid"));
  return {{"example score", [=] { return midiImport(smf::Bytes(minuet.begin(), minuet.end())); },
           "tests/Application/fixtures/minuet-in-g.tree.txt"},
          {"multi-track file", [] { return midiImport(multiTrackFile()); },
           "tests/Application/fixtures/multi-track.tree.txt"},
          {"example score file",
           [] {
             MusicScore score;
             score.readScorefile(sourcePath("examples/minuet-in-g.score"));
             return ScoreFileReader().makePredFromScoreWithName(score, nullptr);
           },
           "tests/Application/fixtures/minuet-in-g.score.tree.txt"}};
}

}  // namespace

TEST(ScoreTreeText, ImportsGiveTheStoredTextsAlsoAfterAnArchiveRoundTrip) {
  for (const Fixture& f : fixtures()) {
    SCOPED_TRACE(f.what);
    const Ref<CompoundPredicate> score = f.import();
    ASSERT_TRUE(score);
    const std::string text = treeText(*score);
    EXPECT_EQ(text, readFile(sourcePath(f.stored)));

    const Ref<Data> archive = Archiver::archivedDataWithRootObject(score);
    const Ref<CompoundPredicate> back =
        as<CompoundPredicate>(Unarchiver::unarchiveObjectWithData(*archive));
    ASSERT_TRUE(back);
    EXPECT_EQ(treeText(*back, false), treeText(*score, false));
  }
}
