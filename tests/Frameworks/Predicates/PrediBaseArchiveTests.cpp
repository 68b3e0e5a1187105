#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frameworks/Predicates/PredicatePropertyList.h"
#include "Frameworks/Predicates/TqPrediBase.h"
#include "OlderArchives.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Unarchiver.h"
#include "PredicateTrees.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

using ns::Array;
using ns::Dictionary;
using ns::Ref;

// Answers formList as the form manager does: the two shared forms.
class FormListHolder : public ns::Object {
  NS_CLASS(FormListHolder)
 public:
  GenericPredicate* formList() const { return forms.get(); }
  Ref<CompoundPredicate> forms =
      listPredicate("Forms", {SimpleForm::valueForm(), CompoundForm::listForm()});
};

}  // namespace

NS_REGISTER_CLASS_WITH(FormListHolder, ns::Object, 0,
                       [](ns::Class& c) { NS_OPERATION(c, "formList", &FormListHolder::formList); })

namespace {

std::string math(const GenericPredicate* p) {
  if (!p) return "nothing";
  auto out = ns::String::mutableWith("");
  const_cast<GenericPredicate*>(p)->appendToMathStringAndTabs(out, 0);
  return out->str();
}

struct LogLines {
  std::vector<std::string> errors, debug;
  ns::log::ScopedSink sink{[this](ns::log::Level level, std::string_view m) {
    (level == ns::log::Level::Debug ? debug : errors).emplace_back(m);
  }};
};

Dictionary* dict(ns::Object* o) { return ns::as<Dictionary>(o); }
Array* array(ns::Object* o) { return ns::as<Array>(o); }

class PrediBaseArchive : public ::testing::Test {
 protected:
  void SetUp() override { TqPrediBase::setFormManager(manager.get()); }
  void TearDown() override { TqPrediBase::setFormManager(nullptr); }

  // A base of all four lists: the scores, the shared forms, plug-in data and weights.
  Ref<TqPrediBase> fullBase() {
    auto base = ns::make<TqPrediBase>();
    base->setPredicateList(listPredicate("Scores", {note(0.5, 60).get(), note(1, 62).get()}));
    base->setFormList(manager->forms.get());
    base->setOmbretteList(listPredicate("Plugins", {textPredicate("Key", "C").get()}));
    base->setWeightList(Array::with({ns::Number::withInt(7)}, true));
    return base;
  }

  Ref<FormListHolder> manager = ns::make<FormListHolder>();
  TemporaryFolder folder;
};

TEST_F(PrediBaseArchive, SharedLayoutWritesEachPredicateAndFormOnce) {
  Ref<CompoundPredicate> shared = note(0, 60);
  auto base = ns::make<TqPrediBase>();
  base->setPredicateList(listPredicate("Scores", {shared.get(), shared.get()}));
  LogLines log;
  base->predsToPlist();
  Dictionary* plist = base->propertyList();
  Array* vals = array(dict(plist->objectForKey("PredicateList"))->objectForKey("vals"));
  ASSERT_EQ(vals->count(), 2u);
  Dictionary* first = dict(vals->objectAtIndex(0));
  Dictionary* second = dict(vals->objectAtIndex(1));
  EXPECT_EQ(first->description(),
            "{att = Note; form = ListForm; vals = ({att = E; form = ValueForm; val = 0; ref = E; "
            "}, {att = H; form = ValueForm; val = 60; ref = H; }); ref = Note; }");
  EXPECT_EQ(second->description(), "{ref = Note; }");
  Dictionary* forms = dict(plist->objectForKey("ReferencedFormList"));
  EXPECT_EQ(ns::PropertyList::write(forms->allKeys().get(), ns::PropertyListFormat::OpenStep),
            "(\n    ListForm,\n    ValueForm\n)\n");
  EXPECT_FALSE(plist->objectForKey("FormList"));
  EXPECT_FALSE(plist->objectForKey("WeightList"));
  // The trace names every predicate written in full, in the debug log only.
  EXPECT_TRUE(log.errors.empty());
  EXPECT_EQ(log.debug.size(), 6u);  // Scores, Note, ListForm, E, ValueForm, H
}

TEST_F(PrediBaseArchive, PropertyListFileComesBackThroughTheFormManager) {
  Ref<TqPrediBase> base = fullBase();
  base->predsToPlist();
  Dictionary* plist = base->propertyList();
  EXPECT_EQ(plist->allKeys()->description(),
            "(FormList, PredicateList, OmbretteList, WeightList, ReferencedFormList)");
  EXPECT_EQ(array(plist->objectForKey("WeightList"))->count(), 0u);
  EXPECT_FALSE(dict(plist->objectForKey("FormList"))->objectForKey("ref"));
  const std::string path = folder / "base.plist";
  base->writePlist(path);

  auto back = ns::make<TqPrediBase>();
  ASSERT_TRUE(back->readPlist(path));
  LogLines log;
  back->plistToPreds();
  EXPECT_TRUE(log.errors.empty());
  EXPECT_EQ(math(back->predicateList()), math(base->predicateList()));
  EXPECT_EQ(math(back->ombretteList()), math(base->ombretteList()));
  // A form's entry comes back as a predicate of the form it names.
  auto* forms = back->formList();
  ASSERT_TRUE(forms);
  EXPECT_EQ(forms->count(), 2u);
  EXPECT_EQ(forms->getValueAt(0)->className(), "SimplePredicate");
  EXPECT_EQ(forms->getValueAt(1)->className(), "CompoundPredicate");
  EXPECT_EQ(back->weigthList()->count(), 0u);
  // Values come back as texts.
  auto* pitch = back->predicateList()->getFirstPredicateOfNameString("H");
  EXPECT_TRUE(ns::as<ns::String>(pitch->getStringValue()));
  EXPECT_EQ(pitch->stringValue()->str(), "60");
}

TEST_F(PrediBaseArchive, UnresolvedAndWrongEntriesAreSkipped) {
  Ref<TqPrediBase> base = fullBase();
  base->predsToPlist();
  TqPrediBase::setFormManager(nullptr);
  {
    LogLines log;
    base->plistToPreds();
    const std::string missing = "Make Predicate from PLIST: Cannont find Form ListForm";
    EXPECT_EQ(log.errors, (std::vector<std::string>{missing, missing, missing}));
    EXPECT_FALSE(base->formList());
    EXPECT_FALSE(base->predicateList());
    EXPECT_FALSE(base->ombretteList());
    EXPECT_EQ(base->weigthList()->count(), 0u);
  }
  TqPrediBase::setFormManager(manager.get());
  const char* text =
      "{PredicateList = {att = Scores; form = ListForm; vals = ("
      "{att = A; form = ValueForm; val = 1;}, "
      "text, {att = B; form = Unknown;}, {ref = Shared;}, (nested), "
      "{att = C; form = ValueForm; val = {deep = 1;};}, "
      "{att = D; form = (ValueForm);}, {att = (E); form = ValueForm; val = 2;}, "
      "{att = F; form = ListForm; vals = notAList;});};}";
  ASSERT_TRUE(base->readPlistData(text));
  LogLines log;
  base->plistToPreds();
  // A value of a wrong kind is no value; a name of a wrong kind is the empty name.
  EXPECT_EQ(math(base->predicateList()),
            "\npredLIST[\"Scores\",\"ListForm\",\n\tpredSTRING[\"A\",\"ValueForm\",\"1\"],\n"
            "\tpredSTRING[\"C\",\"ValueForm\",\"NIL\"],\n\tpredSTRING[\"\",\"ValueForm\",\"2\"],\n"
            "\tpredLIST[\"F\",\"ListForm\",]]");
  // Not dictionaries (2), an unknown form, an entry of "ref" alone, a form name that is no text.
  EXPECT_EQ(log.errors.size(), 5u);
}

TEST_F(PrediBaseArchive, FailedPropertyListReadsKeepTheOldOne) {
  auto base = ns::make<TqPrediBase>();
  ASSERT_TRUE(base->readPlistData("{kept = yes;}"));
  LogLines log;
  EXPECT_FALSE(base->readPlist(folder / "missing.plist"));
  EXPECT_FALSE(base->readPlistData("{broken"));
  EXPECT_FALSE(base->readPlistData("(a, list)"));
  EXPECT_EQ(base->propertyList()->description(), "{kept = yes; }");
  EXPECT_EQ(log.errors.size(), 3u);
  auto empty = ns::make<TqPrediBase>();
  empty->writePlist(folder / "never.plist");
  EXPECT_FALSE(std::filesystem::exists(folder / "never.plist"));
}

TEST_F(PrediBaseArchive, ArchiveIsOneRootListOfTheFourLists) {
  Ref<TqPrediBase> base = fullBase();
  const std::string path = folder / "base.pred";
  base->writePred(path);
  Ref<Array> root = ns::as<Array>(
      ns::Unarchiver::unarchiveObjectWithData(*ns::Data::with(folder.read("base.pred"))));
  ASSERT_TRUE(root);
  ASSERT_EQ(root->count(), 4u);
  EXPECT_EQ(math(ns::as<GenericPredicate>(root->objectAtIndex(0))), math(base->predicateList()));
  EXPECT_STREQ(ns::as<GenericPredicate>(root->objectAtIndex(2))->nameString(), "Plugins");

  auto back = ns::make<TqPrediBase>();
  ASSERT_TRUE(back->readPred(path));
  EXPECT_EQ(math(back->predicateList()), math(base->predicateList()));
  EXPECT_EQ(math(back->formList()), math(base->formList()));
  EXPECT_EQ(math(back->ombretteList()), math(base->ombretteList()));
  EXPECT_EQ(back->weigthList()->description(), "(7)");

  // The list ends before the first missing list; no predicate list, no lists.
  base->setOmbretteList(nullptr);
  EXPECT_EQ(ns::as<Array>(ns::Unarchiver::unarchiveObjectWithData(*base->predData()))->count(), 2u);
  base->setPredicateList(nullptr);
  EXPECT_EQ(ns::as<Array>(ns::Unarchiver::unarchiveObjectWithData(*base->predData()))->count(), 0u);
}

TEST_F(PrediBaseArchive, OlderArchiveOfFourSuccessiveObjectsIsRead) {
  Ref<TqPrediBase> base = fullBase();
  auto archiver = ns::make<ns::Archiver>();
  archiver->encodeRootObject(base->predicateList());
  archiver->encodeRootObject(base->formList());
  archiver->encodeRootObject(nullptr);
  archiver->encodeRootObject(base->weigthList());
  auto back = ns::make<TqPrediBase>();
  ASSERT_TRUE(back->readPredData(*archiver->archiverData()));
  EXPECT_EQ(math(back->predicateList()), math(base->predicateList()));
  EXPECT_EQ(math(back->formList()), math(base->formList()));
  EXPECT_FALSE(back->ombretteList());
  EXPECT_EQ(back->weigthList()->description(), "(7)");
}

TEST_F(PrediBaseArchive, OlderSystemsArchiveWithItsListIsRead) {
  // A simple predicate E = 60, no form list, no plug-in data and an empty
  // "List" of weights, as the older system wrote them.
  const std::string bytes = kNeXTSimplePredicate + " " +
                            "92 85 92 85 "
                            "92 84 84 84 04 'List' 01 95 84 01 'i' 00 86";
  auto base = ns::make<TqPrediBase>();
  ASSERT_TRUE(base->readPredData(*archivetest::streamData(bytes)));
  ASSERT_TRUE(base->predicateList());
  EXPECT_EQ(base->predicateList()->stringValue()->str(), "60");
  EXPECT_FALSE(base->formList());
  ASSERT_TRUE(base->weigthList());
  EXPECT_EQ(base->weigthList()->count(), 0u);
}

TEST_F(PrediBaseArchive, FailedArchiveReadsKeepTheOldLists) {
  Ref<TqPrediBase> base = fullBase();
  const std::string before = math(base->predicateList());
  auto foreign = ns::make<ns::Archiver>();
  foreign->encodeRootObject(base.get());  // a class no predicate base holds
  auto wrongKinds = ns::make<ns::Archiver>();
  wrongKinds->encodeRootObject(ns::String::with("not a predicate").get());
  auto tooMany = Array::with({note(0, 1), note(0, 1), note(0, 1), note(0, 1), note(0, 1)});
  auto weightsNoList = Array::with({note(0, 1), note(0, 1), note(0, 1), ns::Number::withInt(1)});
  const Ref<ns::Data> cases[] = {
      foreign->archiverData(),
      wrongKinds->archiverData(),
      ns::Archiver::archivedDataWithRootObject(tooMany.get()),
      ns::Archiver::archivedDataWithRootObject(weightsNoList.get()),
      ns::Data::with("no archive at all"),
      ns::Data::with(std::string_view("\x04\x0bstreamtyped\x81\xe8\x03\x84", 16)),
  };
  for (const Ref<ns::Data>& data : cases) {
    LogLines log;
    EXPECT_FALSE(base->readPredData(*data));
    EXPECT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(math(base->predicateList()), before);
    EXPECT_TRUE(base->ombretteList());
  }
  LogLines log;
  EXPECT_FALSE(base->readPred(folder / "missing.pred"));
  EXPECT_EQ(math(base->predicateList()), before);
}

TEST_F(PrediBaseArchive, PlainLayoutWritesAListInsideItselfOnce) {
  Ref<CompoundPredicate> loop = listPredicate("Loop", {valuePredicate("E", 1).get()});
  loop->addValue(loop.get());
  Ref<Dictionary> entry = loop->tqToPropertyList();
  EXPECT_EQ(array(entry->objectForKey("vals"))->count(), 1u);
  auto addresses = ns::make<TQAddressDictionary>();
  auto forms = Dictionary::mutableDictionary();
  LogLines log;
  Ref<Dictionary> shared = loop->tqToPropertyListWithDicts({addresses.get(), forms.get()});
  EXPECT_EQ(dict(array(shared->objectForKey("vals"))->objectAtIndex(1))->description(),
            "{ref = Loop; }");
  loop->removeValue(loop.get());
}

}  // namespace
