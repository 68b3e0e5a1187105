// Predicate bases of the older system read into the program's document:
// names get their "_1" keys, later entries of one key replace earlier ones,
// and an archive that cannot be read whole stores nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Application/VudeDocument.h"
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

// A registered class that no predicate base holds.
class ForeignThing : public ns::Object {
  NS_CLASS(ForeignThing)
 public:
  void encodeWithCoder(ns::Coder&) const override {}
};

}  // namespace

NS_REGISTER_CLASS(ForeignThing, ns::Object, 0)

namespace {

ns::Ref<GenericPredicate> predicateNamed(const std::string& name, int value = 0) {
  auto p = SimpleForm::valueForm()->makePredicate();
  p->setNameString(name.c_str());
  p->setIntValue(value);
  return p;
}

ns::Ref<CompoundPredicate> listOf(const std::string& name,
                                  std::initializer_list<ns::Ref<GenericPredicate>> children) {
  auto list = ns::Ref<CompoundPredicate>(
      ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate().get()));
  list->setNameString(name.c_str());
  for (const auto& c : children) list->addValue(c.get());
  return list;
}

ns::Ref<Weight> weightBy(const char* creator, const char* name) {
  auto w = ns::make<Weight>();
  if (creator) w->setOmbretteName(creator);
  w->setNameString(name);
  return w;
}

std::string archiveOf(std::initializer_list<ns::Ref<ns::Object>> roots) {
  auto archiver = ns::make<ns::Archiver>();
  for (const auto& r : roots) archiver->encodeRootObject(r.get());
  auto data = archiver->archiverData();
  return std::string(reinterpret_cast<const char*>(data->data()), data->length());
}

ns::Ref<ns::Array> weights(std::initializer_list<ns::Ref<ns::Object>> items) {
  auto a = ns::Array::mutableArray();
  for (const auto& i : items) a->addObject(i);
  return a;
}

class OldPrediBase : public ::testing::Test {
 protected:
  ns::Ref<VudeDocument> doc = ns::make<VudeDocument>();
  TemporaryFolder folder;
};

TEST_F(OldPrediBase, PredicatesAndWeightsGetTheirKeysAndTheScoreJoinsScores) {
  // A form that forbids renaming keeps its predicate's name.
  auto fixed = ns::make<CompoundForm>();
  fixed->setNameString("Fixed");
  fixed->setAllowsToChangeName(false);
  auto locked = fixed->makePredicate();
  locked->setName0(ns::String::with("Locked"));
  const auto score = listOf("Score", {predicateNamed("E", 1)});
  folder.write(
      "old.nxpb",
      archiveOf({score, ns::String::with("dropped"),
                 listOf("List", {predicateNamed("Melody", 1), predicateNamed("Twin", 1),
                                 predicateNamed("Twin", 2), predicateNamed("A/B", 3), locked}),
                 weights({weightBy("Harmo", "first"), weightBy("Harmo", "second"),
                          weightBy(nullptr, "nobody"), weightBy("Motif", "m")})}));
  const std::size_t before = doc->scorePredicate()->count();
  ASSERT_TRUE(doc->initWithContentsOfFileOfType(folder / "old.nxpb", "NextStepPrediBase"));

  ASSERT_EQ(doc->scorePredicate()->count(), before + 1);
  auto* imported = ns::as<GenericPredicate>(doc->scorePredicate()->getValueAt(before));
  ASSERT_TRUE(imported);
  EXPECT_EQ(imported->name()->str(), "Score");
  EXPECT_TRUE(doc->isDocumentEdited());
  EXPECT_EQ(doc->fileType(), "PrediBase");

  auto* melody = ns::as<GenericPredicate>(doc->predicateForKey("Melody_1"));
  ASSERT_TRUE(melody);
  EXPECT_EQ(melody->name()->str(), "Melody_1");
  auto* twin = ns::as<GenericPredicate>(doc->predicateForKey("Twin_1"));
  ASSERT_TRUE(twin);
  EXPECT_EQ(twin->intValue(), 2);  // the later one of one name replaces the earlier
  auto* kept = ns::as<GenericPredicate>(doc->predicateForKey("Locked_1"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name()->str(), "Locked");

  auto* harmo = ns::as<Weight>(doc->weightForKey("Harmo_1"));
  ASSERT_TRUE(harmo);
  EXPECT_STREQ(harmo->nameString(), "second");
  EXPECT_TRUE(doc->weightForKey("Motif_1"));
  EXPECT_FALSE(doc->weightForKey("_1"));

  // A name holding "/" is saved as one escaped file inside "Predicates".
  const std::string saved = folder / "saved.prediBase";
  ASSERT_TRUE(doc->saveToFileOfType(saved, "PrediBase"));
  std::size_t slashed = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(saved)) {
    const std::string name = entry.path().filename().string();
    if (name.find("A") == 0 && name.find("B_1") != std::string::npos) {
      ++slashed;
      EXPECT_EQ(entry.path().parent_path().filename(), "Predicates");
    }
  }
  EXPECT_EQ(slashed, 1u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2);
}

TEST_F(OldPrediBase, AnArchiveThatIsNotWholeStoresNothingAndSaysWhere) {
  const auto score = listOf("Score", {});
  const auto list = listOf("List", {predicateNamed("Melody")});
  const auto good = weights({weightBy("Harmo", "w")});
  const std::string whole = archiveOf({score, ns::String::with("x"), list, good});
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"no archive", "hello, world"},
      {"three objects", archiveOf({score, ns::String::with("x"), list})},
      {"cut short", whole.substr(0, whole.size() - 7)},
      {"list of the wrong kind", archiveOf({score, ns::String::with("x"), good, good})},
      {"no score", archiveOf({ns::String::with("Score"), ns::String::with("x"), list, good})},
      {"weights holding other things",
       archiveOf({score, ns::String::with("x"), list, weights({ns::String::with("w")})})},
      {"a class no base holds", archiveOf({score, ns::make<ForeignThing>(), list, good})},
  };
  // The file is named in the log once, by the opening action, never by the
  // loader.
  std::vector<std::string> logged;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto d = ns::make<VudeDocument>();
    folder.write("bad", c.bytes);
    const std::size_t before = d->scorePredicate()->count();
    try {
      d->loadOldPrediBase(folder / "bad");
      ADD_FAILURE() << "read";
    } catch (const ns::Exception& e) {
      EXPECT_NE(e.reason().find("byte offset"), std::string::npos) << e.reason();
    }
    EXPECT_EQ(d->scorePredicate()->count(), before);
    EXPECT_FALSE(d->predicateForKey("Melody_1"));
    EXPECT_FALSE(d->weightForKey("Harmo_1"));
    EXPECT_THROW(d->initWithContentsOfFileOfType(folder / "bad", "NextStepPrediBase"),
                 ns::Exception);
    EXPECT_FALSE(d->isDocumentEdited());
  }
  EXPECT_THROW(doc->loadOldPrediBase(folder / "missing"), ns::Exception);
  for (const std::string& line : logged)
    EXPECT_EQ(line.find(folder.path().string()), std::string::npos) << line;
}

}  // namespace
