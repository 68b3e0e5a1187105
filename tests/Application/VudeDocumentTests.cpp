// The program's document reading imports: the example MIDI file, a broken
// one, and the types it offers for reading and writing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Application/VudeDocument.h"
#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

std::string example() { return std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g.mid"; }

TEST(VudeDocument, ReadsAndWritesItsTypes) {
  auto doc = ns::make<VudeDocument>();
  EXPECT_EQ(doc->readableTypes(), (std::vector<std::string>{"PrediBase", "PrediBasePlist", "Midi",
                                                            "Score", "NextStepPrediBase"}));
  EXPECT_EQ(doc->writableTypes(), std::vector<std::string>{"PrediBase"});
  for (const auto& type : doc->readableTypes())
    EXPECT_EQ(doc->isNativeType(type), type == "PrediBase") << type;
  EXPECT_TRUE(doc->useMSScoreReader);
}

TEST(VudeDocument, AMidiFileBecomesOneEditedScoreOfAPrediBase) {
  auto doc = ns::make<VudeDocument>();
  const std::size_t before = doc->scorePredicate()->count();
  ASSERT_TRUE(doc->initWithContentsOfFileOfType(example(), "Midi"));
  ASSERT_EQ(doc->scorePredicate()->count(), before + 1);
  ns::Object* score = doc->scorePredicate()->getValueAt(before);
  EXPECT_EQ(doc->selected(), score);
  EXPECT_TRUE(doc->isDocumentEdited());
  EXPECT_EQ(doc->fileType(), "PrediBase");
}

TEST(VudeDocument, ABrokenMidiFileRaisesItsReasonAndAddsNoScore) {
  TemporaryFolder folder;
  folder.write("broken.mid", std::string("MThd\0\0\0\6\0\1\0\2\1\xe0MTrk\0\0\1\0", 22));
  auto doc = ns::make<VudeDocument>();
  const std::size_t before = doc->scorePredicate()->count();
  std::vector<std::string> logged;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  try {
    doc->initWithContentsOfFileOfType(folder / "broken.mid", "Midi");
    ADD_FAILURE() << "no exception";
  } catch (const ns::Exception& e) {
    EXPECT_NE(std::string(e.reason()).find("byte offset"), std::string::npos) << e.reason();
  }
  EXPECT_EQ(doc->scorePredicate()->count(), before);
  EXPECT_FALSE(doc->isDocumentEdited());
  EXPECT_NE(std::find(logged.begin(), logged.end(),
                      "could not load midi file " + (folder / "broken.mid")),
            logged.end());
}

}  // namespace
