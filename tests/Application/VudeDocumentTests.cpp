// The program's document reading imports: the example MIDI and score files,
// broken ones, and the types it offers for reading and writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Application/VudeDocument.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/MusicNotation/MusicScore.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

// The MIDI and the score example share one base name, so the extension alone picks between them.
std::string example(const char* extension = "mid") {
  return std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g." + extension;
}

// What every import leaves: one new score in "Scores", selected (the
// post-load actions started on it), the document edited and a "PrediBase".
void expectOneImportedScore(VudeDocument& doc, std::size_t before) {
  // A failed ASSERT leaves this helper only, not the calling test, but it does stop before the
  // index below could run past the end. The new score is the last one, so its index equals the
  // count from before the import.
  ASSERT_EQ(doc.scorePredicate()->count(), before + 1);
  ns::Object* score = doc.scorePredicate()->getValueAt(before);
  EXPECT_EQ(doc.selected(), score);
  EXPECT_TRUE(doc.isDocumentEdited());
  EXPECT_EQ(doc.fileType(), "PrediBase");
}

// A score's name in a document's list of scores, or "" when there is none.
std::string lastScoreName(VudeDocument& doc) {
  const std::uint32_t n = doc.scorePredicate()->count();
  // The count is unsigned, so an empty list must be caught before n - 1 wraps round.
  auto* score = n ? ns::as<GenericPredicate>(doc.scorePredicate()->getValueAt(n - 1)) : nullptr;
  return score ? score->name()->str() : "";
}

TEST(VudeDocument, ReadsAndWritesItsTypes) {
  auto doc = ns::make<VudeDocument>();
  EXPECT_EQ(doc->readableTypes(), (std::vector<std::string>{"PrediBase", "PrediBasePlist", "Midi",
                                                            "Score", "NextStepPrediBase"}));
  EXPECT_EQ(doc->writableTypes(), std::vector<std::string>{"PrediBase"});
  // Being readable does not make a type native: only "PrediBase", the one type that can be
  // written, is.
  for (const auto& type : doc->readableTypes())
    EXPECT_EQ(doc->isNativeType(type), type == "PrediBase") << type;
  EXPECT_TRUE(doc->useMSScoreReader);

  // One sample of each type opens (score files are read elsewhere).
  TemporaryFolder folder;
  ASSERT_TRUE(doc->initWithContentsOfFileOfType(example(), "Midi"));
  EXPECT_EQ(lastScoreName(*doc), "Score");
  ASSERT_TRUE(doc->saveToFileOfType(folder / "saved", "PrediBase"));
  // One saved file is opened under both type names, so each reader must accept what saving as
  // "PrediBase" writes.
  for (const char* type : {"PrediBase", "PrediBasePlist"}) {
    SCOPED_TRACE(type);
    auto again = ns::make<VudeDocument>();
    ASSERT_TRUE(again->initWithContentsOfFileOfType(folder / "saved", type));
    EXPECT_EQ(again->scorePredicate()->count(), doc->scorePredicate()->count());
    EXPECT_EQ(lastScoreName(*again), "Score");
  }
  folder.write("plain", "not a predicate base");  // a plain file reads as nothing
  // Unreadable content is reported here by a false result, whereas the broken score and MIDI files
  // further down raise an exception.
  EXPECT_FALSE(
      ns::make<VudeDocument>()->initWithContentsOfFileOfType(folder / "plain", "PrediBasePlist"));
  // The older system's archive: score, forms, predicate list, weights.
  auto list = [](const char* name) {
    auto l = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
    l->setNameString(name);
    return l;
  };
  auto archiver = ns::make<ns::Archiver>();
  // The roots are encoded one after another into the same archive, in the order the comment above
  // gives. A plain string stands in for the forms and an empty array for the weights, so opening
  // depends on neither having real content.
  for (const ns::Ref<ns::Object>& root :
       {ns::Ref<ns::Object>(list("Score")), ns::Ref<ns::Object>(ns::String::with("forms")),
        ns::Ref<ns::Object>(list("List")), ns::Ref<ns::Object>(ns::Array::mutableArray())})
    archiver->encodeRootObject(root.get());
  folder.write("old.nxpb", std::string(archiver->archiverData()->view()));
  auto old = ns::make<VudeDocument>();
  // The count is taken first because the check is for one score more than a new document already
  // has.
  const std::uint32_t scores = old->scorePredicate()->count();
  ASSERT_TRUE(old->initWithContentsOfFileOfType(folder / "old.nxpb", "NextStepPrediBase"));
  EXPECT_EQ(old->scorePredicate()->count(), scores + 1);
  EXPECT_EQ(lastScoreName(*old), "Score");
}

TEST(VudeDocument, AMidiFileBecomesOneEditedScoreOfAPrediBase) {
  auto doc = ns::make<VudeDocument>();
  // Taken before the import, this number serves both as the old count and as the index of the new
  // score.
  const std::size_t before = doc->scorePredicate()->count();
  ASSERT_TRUE(doc->initWithContentsOfFileOfType(example(), "Midi"));
  expectOneImportedScore(*doc, before);
}

TEST(VudeDocument, AScoreFileBecomesOneEditedScoreOfAPrediBase) {
  auto doc = ns::make<VudeDocument>();
  const std::size_t before = doc->scorePredicate()->count();
  ASSERT_TRUE(doc->initWithContentsOfFileOfType(example("score"), "Score"));
  expectOneImportedScore(*doc, before);
  auto* score = ns::as<GenericPredicate>(doc->scorePredicate()->getValueAt(before));
  EXPECT_EQ(score->count(), 3u);  // its info and the two hands
}

TEST(VudeDocument, WithoutMSScoreReaderAMidiFileGoesThroughTheFramework) {
  auto doc = ns::make<VudeDocument>();
  // The switch has to be set before the file is read, since the import consults it to choose its
  // reader.
  doc->useMSScoreReader = false;
  const std::size_t before = doc->scorePredicate()->count();
  ASSERT_TRUE(doc->initWithContentsOfFileOfType(example(), "Midi"));
  expectOneImportedScore(*doc, before);
  auto* score = ns::as<GenericPredicate>(doc->scorePredicate()->getValueAt(before));
  // Stops the test before the fixed index below if the tree has another shape. The info is at 0
  // and the tracks follow, so index 2 is the second track, named by its position as "Part 2".
  ASSERT_EQ(score->count(), 4u);  // its info and the three tracks
  auto* rightHand = ns::as<GenericPredicate>(score->getValueAt(2));
  EXPECT_STREQ(rightHand->nameString(), "Part 2");
  // The framework counts in beats without tempo evaluation; the tree in fours.
  auto* second = ns::as<GenericPredicate>(rightHand->getValueAt(4));
  EXPECT_STREQ(second->nameString(), "Note");
  // One beat divided by four.
  EXPECT_EQ(second->doubleValueOf("E"), 0.25);
  // The flag belongs to the MusicScore class and not to this document, so a value left changed
  // would affect later imports in the same process.
  EXPECT_TRUE(ns::MusicScore::midiTempoEvaluation());  // put back
}

TEST(VudeDocument, ABrokenScoreFileRaisesItsReasonAndPlaceAndAddsNoScore) {
  TemporaryFolder folder;
  folder.write("broken.score", "part p;\nBEGIN;\np (1) keyNum:60;\nq (1);\n");
  auto doc = ns::make<VudeDocument>();
  const std::size_t before = doc->scorePredicate()->count();
  try {
    doc->initWithContentsOfFileOfType(folder / "broken.score", "Score");
    // Without this line an import that raised nothing would pass unnoticed.
    ADD_FAILURE() << "no exception";
  } catch (const ns::Exception& e) {
    EXPECT_EQ(e.reason(), "unknown part q at line 4, column 1 (byte offset 32)");
  }
  EXPECT_EQ(doc->scorePredicate()->count(), before);
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_FALSE(doc->selected());
}

TEST(VudeDocument, ABrokenMidiFileRaisesItsReasonAndAddsNoScore) {
  TemporaryFolder folder;
  // The length 22 is given because the text contains zero bytes, at which a plain C string would
  // end. The header announces two tracks of format 1 with 480 ticks to the quarter. The first
  // track claims 256 bytes, but the data ends right after its length.
  folder.write("broken.mid", std::string("MThd\0\0\0\6\0\1\0\2\1\xe0MTrk\0\0\1\0", 22));
  auto doc = ns::make<VudeDocument>();
  const std::size_t before = doc->scorePredicate()->count();
  std::vector<std::string> logged;
  // In place before the import, so that it collects what is logged while the exception is on its
  // way. The count below needs the complete list to tell one message from two.
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  try {
    doc->initWithContentsOfFileOfType(folder / "broken.mid", "Midi");
    ADD_FAILURE() << "no exception";
  } catch (const ns::Exception& e) {
    // Only part of the reason is checked: it must name a byte offset, whatever the rest of its
    // wording.
    EXPECT_NE(std::string(e.reason()).find("byte offset"), std::string::npos) << e.reason();
  }
  EXPECT_EQ(doc->scorePredicate()->count(), before);
  EXPECT_FALSE(doc->isDocumentEdited());
  // Once, though the import raised through it.
  EXPECT_EQ(std::count(logged.begin(), logged.end(),
                       "could not load midi file " + (folder / "broken.mid")),
            1);
}

}  // namespace
