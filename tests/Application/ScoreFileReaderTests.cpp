// Scores of the music-notation framework turned into predicate trees: the
// note table case by case, the parts and the score, the example score file
// beside the example MIDI file, and a long score file with loops.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Application/MSScoreReader.h"
#include "Application/ScoreFileReader.h"
#include "Application/VudeDocument.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimplePredicate.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Number.h"
#include "Platform/MusicNotation/MusicParameters.h"
#include "Platform/MusicNotation/MusicScore.h"

using ns::MusicNote;
using ns::MusicValue;
namespace par = ns::par;

namespace {

// Anchoring the path at TQ_SOURCE_DIR makes the example files and fixtures open from whatever
// directory the tests run in.
std::string source(const std::string& relative) {
  return std::string(TQ_SOURCE_DIR) + "/" + relative;
}

// The children of a predicate as "name value tag", numbers by their text and
// type code.
std::vector<std::string> children(const GenericPredicate& p) {
  std::vector<std::string> out;
  for (std::uint32_t i = 0; i < p.count(); ++i) {
    // A child that is not simple has no single value to print, so only its name is listed. That is
    // why "Part Info" and "Note" stand bare in the expected lists below.
    auto* c = ns::as<SimplePredicate>(p.getValueAt(i));
    if (!c) {
      out.push_back(ns::as<GenericPredicate>(p.getValueAt(i))->nameString());
      continue;
    }
    // A value must be a String or a Number. Strings come out in quotes and numbers with their type
    // code appended, so an integer 60 reads 60i, a double 0.5 reads 0.5d and the text 100 reads
    // "100". A change of type alone therefore fails a comparison.
    const ns::Object* v = c->value();
    std::string text = ns::as<ns::String>(v) ? "\"" + ns::as<ns::String>(v)->str() + "\""
                                             : v->description() + ns::as<ns::Number>(v)->objCType();
    out.push_back(
        ns::format("%s %s %lld", c->nameString(), text.c_str(), static_cast<long long>(c->tag())));
  }
  return out;
}

// Parameters are set in the order given, but that order does not reach the predicate. The
// signature cases set the key signature first and still expect the time signature first.
MusicNote noteOf(int type, double time, std::initializer_list<std::pair<int, MusicValue>> pars) {
  MusicNote n(type, time);
  for (const auto& [number, value] : pars) n.setPar(number, value);
  return n;
}

MusicValue i(int v) { return MusicValue::integer(v); }
MusicValue r(double v) { return MusicValue::real(v); }
MusicValue s(const char* v) { return MusicValue::text(v); }

TEST(ScoreFileReader, EveryNoteBecomesItsPredicate) {
  MusicNote timed =
      noteOf(MusicNote::noteDur, 4,
             {{par::keyNum, i(60)}, {par::velocity, i(100)}, {par::relVelocity, i(64)}});
  // The duration is set apart from the parameter list. Times are divided by four on the way into
  // the tree, so the time 4 gives E 1 and the duration 2 gives D 0.5. C is the release velocity
  // less the velocity: 64 - 100 = -36.
  timed.setDuration(2);
  // The tag of E tells the type of note: 257 for noteDur, 258 for noteOn, 259 for noteOff, 260 for
  // noteUpdate and 261 for mute. A note whose time is noValue or endOfTime gets no E at all.
  const struct {
    const char* what;
    // A pitch bend is counted from its middle, 8192, and moves the key by a fraction: (12288 -
    // 8192) / 8192 = 0.5 makes 60 into 60.5. With a bend present H is a double even when nothing
    // moves, as 60d shows. A frequency alone gives the nearest key, 450 becoming 69, and stays as
    // a child of its own. At 20000 there is no such key and only the frequency remains.
    MusicNote note;
    // With no name passed in, the note's type decides the name, except that a mute with a tempo is
    // called "Tempo". Mono channels do not count as a tempo, so that note stays "Muted".
    const char* name;
    // The second number of a time signature is a power of two, and both may be hexadecimal: "3 2"
    // is 3/4, and "c 3" is 12 over 2 to the third, 12/8. A time signature that does not parse is
    // passed through as it stands, while a key signature of "8 0" gives an empty text. An integer
    // parameter of 3e10 is held at 2147483647, and a key of 200 is left out.
    std::vector<std::string> children;
  } cases[] = {
      {"a note with everything",
       timed,
       "Note",
       {"E 1d 257", "H 60i 18", "L \"100\" 16", "D 0.5d 257", "C -36d 17"}},
      {"a bend up",
       noteOf(MusicNote::noteUpdate, 0, {{par::keyNum, i(60)}, {par::pitchBend, i(12288)}}),
       "Note Update",
       {"E 0d 260", "H 60.5d 18"}},
      {"a bend in the middle",
       noteOf(MusicNote::noteOn, 0, {{par::keyNum, i(60)}, {par::pitchBend, i(8192)}}),
       "Note ON",
       {"E 0d 258", "H 60d 18"}},
      {"a frequency alone",
       noteOf(MusicNote::noteOff, 0, {{par::freq, r(450)}}),
       "Note OFF",
       {"E 0d 259", "H 69i 18", "Frequency [Hz] 450d 29"}},
      {"a tempo",
       noteOf(MusicNote::mute, 8, {{par::tempo, i(96)}}),
       "Tempo",
       {"E 2d 261", "BPM \"96\" 148"}},
      {"signatures",
       noteOf(MusicNote::mute, 0, {{par::keySignature, s("3 0")}, {par::timeSignature, s("3 2")}}),
       "Muted",
       {"E 0d 261", "Time Signature \"3/4\" 157", "Key Signature \"A\" 158"}},
      {"a minor key",
       noteOf(MusicNote::mute, 0, {{par::keySignature, s("3 1")}}),
       "Muted",
       {"E 0d 261", "Key Signature \"a\" 158"}},
      {"hexadecimal signatures",
       noteOf(MusicNote::mute, 0,
              {{par::keySignature, s(" -0x2 0")}, {par::timeSignature, s("c 3")}}),
       "Muted",
       {"E 0d 261", "Time Signature \"12/8\" 157", "Key Signature \"B\" 158"}},
      {"an amplitude",
       noteOf(MusicNote::mute, 0, {{par::amp, r(0.1)}}),
       "Muted",
       {"E 0d 261", "Amplitude [dB] \"0.1\" 30"}},
      {"no amplitude", noteOf(MusicNote::mute, 0, {{par::amp, s("NIL")}}), "Muted", {"E 0d 261"}},
      {"the MIDI table",
       noteOf(MusicNote::mute, 0,
              {{par::keyPressure, i(3)},
               {par::programChange, i(5)},
               {par::songPosition, i(7)},
               {par::midiChan, i(2)},
               {par::track, i(4)},
               {par::title, s("T")},
               {par::sequence, i(9)},
               {par::text, s("x")},
               {par::copyright, s("c")},
               {par::lyric, s("la")},
               {par::marker, s("m")},
               {par::instrumentName, s("Oboe")},
               {par::cuePoint, s("not shown")},
               {par::firstOwn, r(1)}}),
       "Muted",
       {"E 0d 261", "Key Pressure 3i 1", "Program Change 5i 5", "Pitch Bend 7i 7",
        "Midi Channel 2i 143", "Midi Track 4i 144", "Title \"T\" 145", "Midi Sequence 9i 150",
        "Text \"x\" 151", "Copyright Notice \"c\" 152", "Lyric \"la\" 153", "Marker \"m\" 154",
        "Instrument \"Oboe\" 159"}},
      // Mended: a refusal of the table's faults.
      {"a frequency beyond the keys",
       noteOf(MusicNote::noteDur, 0, {{par::freq, r(20000)}}),
       "Note",
       {"E 0d 257", "Frequency [Hz] 20000d 29"}},
      {"a bend without a key",
       noteOf(MusicNote::mute, 0, {{par::pitchBend, i(9000)}}),
       "Muted",
       {"E 0d 261", "Pitch Bend 9000i 4"}},
      {"after-touch and controllers move no key",
       noteOf(MusicNote::mute, 0,
              {{par::keyNum, i(60)}, {par::afterTouch, i(99)}, {par::controlChange, i(7)}}),
       "Muted",
       {"E 0d 261", "H 60i 18", "After Touch 99i 2", "Control Change 7i 3"}},
      {"mono channels are no tempo",
       noteOf(MusicNote::mute, 0, {{par::monoChans, i(4)}}),
       "Muted",
       {"E 0d 261", "Mono Channels 4i 15"}},
      {"signatures without two integers",
       noteOf(MusicNote::mute, 0, {{par::keySignature, s("8 0")}, {par::timeSignature, s("x")}}),
       "Muted",
       {"E 0d 261", "Time Signature \"x\" 157", "Key Signature \"\" 158"}},
      {"a key beyond the keys",
       noteOf(MusicNote::mute, 0, {{par::keyNum, i(200)}}),
       "Muted",
       {"E 0d 261"}},
      {"an integer beyond 32 bits",
       noteOf(MusicNote::mute, 0, {{par::midiChan, r(3e10)}}),
       "Muted",
       {"E 0d 261", "Midi Channel 2147483647i 143"}},
      {"a release without velocity",
       noteOf(MusicNote::mute, 0, {{par::relVelocity, i(40)}}),
       "Muted",
       {"E 0d 261", "C \"40\" 17"}},
      {"no time", noteOf(MusicNote::mute, MusicNote::noValue, {}), "Muted", {}},
      {"the end of time", noteOf(MusicNote::mute, MusicNote::endOfTime, {}), "Muted", {}},
  };
  // One reader serves all the cases, so anything it carried over from one note to the next would
  // show up in a later row.
  ScoreFileReader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The null name leaves the choice of name to the reader.
    const auto pred = reader.makePredFromNoteWithName(&c.note, nullptr);
    EXPECT_STREQ(pred->nameString(), c.name);
    // Whole lists are compared, so a child too many or out of order fails as surely as a wrong
    // value.
    EXPECT_EQ(children(*pred), c.children);
  }
  // A null note is accepted: it gives a predicate without children, called "Event" unless a name
  // is passed.
  EXPECT_STREQ(reader.makePredFromNoteWithName(nullptr, nullptr)->nameString(), "Event");
  EXPECT_EQ(reader.makePredFromNoteWithName(nullptr, "Part Info")->count(), 0u);
  // A name given stands before the tempo's.
  const MusicNote tempo = noteOf(MusicNote::mute, 0, {{par::tempo, i(60)}});
  EXPECT_STREQ(reader.makePredFromNoteWithName(&tempo, "Given")->nameString(), "Given");
}

TEST(ScoreFileReader, PartsAndScoresHoldTheirInfoFirst) {
  ns::MusicScore empty;
  // The text declares no part, which leaves the info list as the only child even though nothing
  // but a title was given.
  empty.readScorefileText("info title:\"Nothing\";");
  ScoreFileReader reader;
  auto score = reader.makePredFromScoreWithName(empty, nullptr);
  EXPECT_STREQ(score->nameString(), "Score");
  EXPECT_EQ(children(*score), std::vector<std::string>{"Score Info"});

  ns::MusicScore two;
  // Part b sounds first after BEGIN but a is declared first, and the tree keeps the order of
  // declaration. The noteOn and noteOff share the tag 1, which is what lets them be joined into
  // one note.
  two.readScorefileText(
      "part a, b; a midiChan:1; BEGIN; t 1; b (noteOn 1) keyNum:60; a (1); t 2; b (noteOff 1);");
  // Parts are had by position, so that a part without a name is numbered.
  score = reader.makePredFromScoreWithName(two, "Given");
  EXPECT_STREQ(score->nameString(), "Given");
  EXPECT_EQ(children(*score), (std::vector<std::string>{"Score Info", "a", "b"}));
  auto* b = ns::as<GenericPredicate>(score->getValueAt(2));
  // One "Note" and no "Note OFF": the pair became a single predicate. It starts at 1 / 4 = 0.25
  // and lasts (2 - 1) / 4 = 0.25. Without velocities it has neither L nor C.
  EXPECT_EQ(children(*b), (std::vector<std::string>{"Part Info", "Note"}));
  EXPECT_EQ(children(*ns::as<GenericPredicate>(b->getValueAt(1))),
            (std::vector<std::string>{"E 0.25d 257", "H 60i 18", "D 0.25d 257"}));
  ns::MusicPart unnamed;
  // The later note is added first. The expected list has the note at time 1 before the one at time
  // 2, so the result follows time and not the order of adding.
  unnamed.addNote(noteOf(MusicNote::mute, 2, {}));
  unnamed.addNote(noteOf(MusicNote::noteDur, 1, {}));
  auto part = reader.makePredFromPartWithName(unnamed, "Part 3");
  EXPECT_STREQ(part->nameString(), "Part 3");
  EXPECT_EQ(children(*part), (std::vector<std::string>{"Part Info", "Note", "Muted"}));
}

// The predicates named "Note" of a part list.
std::vector<GenericPredicate*> notePredicates(const GenericPredicate& part) {
  std::vector<GenericPredicate*> out;
  // The name must match exactly, so "Part Info", "Muted" and an unpaired "Note ON" are passed
  // over. The pointers collected are plain ones, and the tree must outlive them.
  for (std::uint32_t n = 0; n < part.count(); ++n)
    if (auto* note = ns::as<GenericPredicate>(part.getValueAt(n));
        std::string(note->nameString()) == "Note")
      out.push_back(note);
  return out;
}

// The notes of a part list, each as its children.
std::vector<std::vector<std::string>> notesOf(const GenericPredicate& part) {
  std::vector<std::vector<std::string>> out;
  // Index 0 is the first note, not the part's info. Within a note that has a pitch and a loudness,
  // index 1 is H and index 2 is L, which the last test relies on.
  for (GenericPredicate* note : notePredicates(part)) out.push_back(children(*note));
  return out;
}

// Expects a note whose children are all simple predicates. A name that is not found gives noValue,
// which callers recognise with isnan because it equals nothing, itself included.
double valueOf(const GenericPredicate& note, const char* name) {
  for (std::uint32_t i = 0; i < note.count(); ++i)
    if (auto* c = ns::as<SimplePredicate>(note.getValueAt(i)); std::string(c->nameString()) == name)
      return c->doubleValue();
  return MusicValue::noValue;
}

TEST(ScoreFileReader, TheExampleScoreFileHoldsTheExampleMidiFilesNotes) {
  ns::MusicScore score;
  score.readScorefile(source("examples/minuet-in-g.score"));
  const auto fromScore = ScoreFileReader().makePredFromScoreWithName(score, nullptr);
  // Binary mode keeps the MIDI bytes from being altered by line-end translation.
  std::ifstream in(source("examples/minuet-in-g.mid"), std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const auto fromMidi = MSScoreReader().makePredFromMusicSequenceDataWithName(bytes, nullptr);

  EXPECT_EQ(children(*fromScore),
            (std::vector<std::string>{"Score Info", "rightHand", "leftHand"}));
  EXPECT_EQ(children(*ns::as<GenericPredicate>(fromScore->getValueAt(0))),
            (std::vector<std::string>{"Title \"Minuet in G major, BWV Anh. 114\" 145",
                                      "BPM \"120\" 148", "Copyright Notice \"Public domain\" 152",
                                      "Time Signature \"3/4\" 157", "Key Signature \"G\" 158"}));
  for (std::uint32_t hand = 1; hand <= 2; ++hand) {
    SCOPED_TRACE(hand);
    const auto a = notePredicates(*ns::as<GenericPredicate>(fromScore->getValueAt(hand)));
    // The MIDI tree has one more entry ahead of the hands, so the right hand is at 1 in the score
    // tree and at 2 here.
    const auto b = notePredicates(*ns::as<GenericPredicate>(fromMidi->getValueAt(hand + 1)));
    // The loop indexes both lists with one counter, so unequal sizes must end the test here. The
    // next check keeps two empty lists from passing as equal.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_GT(a.size(), 30u);
    for (std::size_t n = 0; n < a.size(); ++n) {
      SCOPED_TRACE(n);
      for (const char* same : {"H", "C"}) {
        const double x = valueOf(*a[n], same), y = valueOf(*b[n], same);
        // A value missing on both sides counts as agreement, but two NaNs never compare equal and
        // need this branch.
        if (std::isnan(y))
          EXPECT_TRUE(std::isnan(x)) << same;
        else
          EXPECT_EQ(x, y) << same;
      }
      // L is stored as text, so it is compared through stringValueOf and not as a number.
      EXPECT_EQ(a[n]->stringValueOf("L"), b[n]->stringValueOf("L"));
      // The two readers use different units: a quarter note is 0.25 in the score tree and 1 in the
      // MIDI tree, hence the factor 4.
      EXPECT_DOUBLE_EQ(4 * valueOf(*a[n], "E"), valueOf(*b[n], "E"));
      EXPECT_DOUBLE_EQ(4 * valueOf(*a[n], "D"), valueOf(*b[n], "D"));
    }
  }
}

TEST(ScoreFileReader, ALongScoreFileWithLoopsOpensInTheProgramTheSameTwice) {
  const auto read = [] {
    auto doc = ns::make<VudeDocument>();
    EXPECT_TRUE(doc->initWithContentsOfFileOfType(source("tests/Application/fixtures/etude.score"),
                                                  "Score"));
    // The document is local to the lambda, so the score is returned in a Ref that keeps it alive
    // after the document is gone.
    return ns::Ref<GenericPredicate>(
        ns::as<GenericPredicate>(doc->scorePredicate()->getValueAt(0)));
  };
  const auto tree = read();
  EXPECT_EQ(children(*tree), (std::vector<std::string>{"Score Info", "upper", "lower", "pedal"}));
  // Expected notes of upper, lower and pedal in that order: 2408, 600 and 150.
  const std::size_t counts[] = {150 * 16 + 8, 150 * 4, 150};
  for (std::uint32_t p = 1; p <= 3; ++p) {
    SCOPED_TRACE(p);
    auto* part = ns::as<GenericPredicate>(tree->getValueAt(p));
    EXPECT_EQ(notesOf(*part).size(), counts[p - 1]);
    // The one extra child is the part's info. An unpaired noteOn or noteOff would be a further
    // child and break the sum.
    EXPECT_EQ(part->count(), counts[p - 1] + 1);  // every noteOn found its noteOff
    double last = 0;
    for (std::uint32_t n = 1; n < part->count(); ++n) {
      const double e = valueOf(*ns::as<GenericPredicate>(part->getValueAt(n)), "E");
      // Equal onsets are allowed, as in chords. A note without E yields NaN, which fails the
      // comparison too.
      EXPECT_GE(e, last);
      last = e;
    }
  }
  // The lower part's quarters, and the pedal by its frequency.
  auto* lower = ns::as<GenericPredicate>(tree->getValueAt(2));
  EXPECT_EQ(notesOf(*lower)[1],
            (std::vector<std::string>{"E 0.25d 257", "H 38i 18", "L \"70\" 16", "D 0.25d 257"}));
  auto* pedal = ns::as<GenericPredicate>(tree->getValueAt(3));
  // The second pedal note's H, an integer key derived from the frequency in the file.
  EXPECT_EQ(notesOf(*pedal)[1][1], "H 41i 18");
  // ran draws the same numbers for the same file.
  const auto again = read();
  auto* upper = ns::as<GenericPredicate>(tree->getValueAt(1));
  auto* upperAgain = ns::as<GenericPredicate>(again->getValueAt(1));
  EXPECT_EQ(notesOf(*upper), notesOf(*upperAgain));
  std::vector<std::string> loudness;
  for (const auto& n : notesOf(*upper)) loudness.push_back(n[2]);
  // unique drops only neighbouring duplicates, so the list is sorted first. More than 20 distinct
  // loudness values show that the draws really vary; with constant ones the comparison of the two
  // readings would prove little.
  std::sort(loudness.begin(), loudness.end());
  EXPECT_GT(std::unique(loudness.begin(), loudness.end()) - loudness.begin(), 20);
}

}  // namespace
