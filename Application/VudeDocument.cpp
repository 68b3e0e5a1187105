/*
 * Turns files of foreign types into predicates of this document. readFromFileOfType picks a loader
 * by the type's name and leaves the other types to the base class. The MIDI and score loaders
 * build one score predicate, append it, select it and start the post-load chain; the loader of old
 * archives stores predicates and weights by key as well and starts no chain. They read their file
 * before they change the document, so an exception while reading leaves it untouched.
 */
#include "Application/VudeDocument.h"

#include "Application/MSScoreReader.h"
#include "Application/OldPrediBaseArchive.h"
#include "Application/PostLoadChain.h"
#include "Application/ScoreFileReader.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/MusicNotation/MusicScore.h"

namespace {
// The chain's operations by name; an enumerator carries its document.
ns::Ref<ns::Dictionary> ombretteLoadScripts(VudeDocument&) {
  return PostLoadChain::ombretteLoadScripts();
}
void scheduleTimerWithEnumerator(VudeDocument&, PostLoadEnumerator& enumerator) {
  PostLoadChain::scheduleTimerWithEnumerator(enumerator);
}
void timedPerformPostLoadActions(VudeDocument&, PostLoadEnumerator& enumerator) {
  PostLoadChain::timedPerformPostLoadActions(enumerator);
}
}  // namespace

// Three of the four names lead to the free functions above, which ignore the document they are
// sent to; only performPostLoadActions: runs a method of it.
NS_REGISTER_CLASS_WITH(VudeDocument, PrediBaseDocument, 0, [](ns::Class& c) {
  NS_OPERATION(c, "ombretteLoadScripts", &ombretteLoadScripts);
  NS_OPERATION(c, "performPostLoadActions:", &VudeDocument::performPostLoadActions);
  NS_OPERATION(c, "scheduleTimerWithEnumerator:", &scheduleTimerWithEnumerator);
  NS_OPERATION(c, "timedPerformPostLoadActions:", &timedPerformPostLoadActions);
})

VudeDocument::VudeDocument() = default;

const std::vector<std::string>& VudeDocument::readableTypesOfClass() {
  static const std::vector<std::string> types{"PrediBase", "PrediBasePlist", "Midi", "Score",
                                              "NextStepPrediBase"};
  return types;
}

bool VudeDocument::initWithContentsOfFileOfType(const std::string& path, const std::string& type) {
  const bool read = PrediBaseDocument::initWithContentsOfFileOfType(path, type);
  // Set after the read and whatever type was read, even when the answer is false: an imported MIDI
  // file is a "PrediBase" from here on. An exception skips this line.
  setFileType("PrediBase");
  return read;
}

bool VudeDocument::readFromFileOfType(const std::string& path, const std::string& type) {
  bool loaded = false;
  if (type == "PrediBasePlist")
    loaded = loadPListFile(path);
  else if (type == "Midi")
    loaded = loadMidiFile(path);
  else if (type == "Score")
    loaded = loadScoreFile(path);
  else if (type == "NextStepPrediBase")
    loaded = loadOldPrediBase(path);
  // Only an import is marked as a change here, as its content came from a foreign file. A loader
  // that answers false, as loadMidiFile does for an empty path, goes on to the base class with the
  // same type.
  if (loaded) {
    updateChangeCount(ChangeDone);
    return true;
  }
  return PrediBaseDocument::readFromFileOfType(path, type);
}

bool VudeDocument::loadPListFile(const std::string&) { return false; }

bool VudeDocument::loadMidiFile(const std::string& path) {
  if (path.empty()) return false;
  if (!useMSScoreReader) return loadMidiFileThroughScore(path);
  // Declared outside the block so that the guard, which holds it by reference, can still test it
  // when the block ends: it is null there after an exception as well as after a null result.
  ns::Ref<CompoundPredicate> score;
  {
    // Said once, whether the import raised or made no score.
    const auto unmade = ns::scopeExit([&] {
      if (!score) ns::log::error("could not load midi file " + path);
    });
    const std::string bytes = ns::AtomicFile::contentsOf(path);
    score = MSScoreReader().makePredFromMusicSequenceDataWithName(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, nullptr);
  }
  if (!score) return false;
  appendScoreAndStart(score.get());
  return true;
}

void VudeDocument::appendScore(GenericPredicate* score) {
  // A compound score predicate gains the score as a further child; any other kind has its value
  // set to it.
  if (auto* scores = ns::as<CompoundPredicate>(scorePredicate()))
    scores->addValue(score);
  else
    scorePredicate()->setValue(score);
}

bool VudeDocument::loadOldPrediBase(const std::string& path) {
  // Read whole before anything is stored.
  const OldPrediBaseArchive archive =
      OldPrediBaseArchive::read(*ns::Data::with(ns::AtomicFile::contentsOf(path)));
  // With "_" as the separator, a predicate named "Foo" is stored under "Foo_1".
  const std::string suffix = Distributor::ombretteIndexSeparator() + "1";
  appendScore(archive.score.get());
  for (std::uint32_t i = 0; i < archive.predicates->count(); ++i) {
    ns::Ref<ns::Object> child(archive.predicates->getValueAt(i));
    auto* predicate = ns::as<GenericPredicate>(child.get());
    if (!predicate) continue;
    // Worked out before the renaming, so the key under which the predicate is stored does not
    // depend on whether its form lets the name change. A nameless predicate gets the suffix alone.
    const std::string key = (predicate->name() ? predicate->name()->str() : "") + suffix;
    predicate->setName(ns::String::with(key));
    setPredicateForKey(predicate, key);
  }
  for (const auto& weight : archive.weights) {
    const std::string creator = weight->ombretteName() ? weight->ombretteName() : "";
    // A weight without a creator's name has no key to go under and is left out.
    if (!creator.empty()) setWeightForKey(weight.get(), creator + suffix);
  }
  return true;
}

bool VudeDocument::loadScoreFile(const std::string& path) {
  if (path.empty()) return false;
  ns::MusicScore score;
  score.readScorefile(path);
  ScoreFileReader reader;
  auto* coordinator = ns::as<Distributor>(distributor());
  reader.setFormManager(coordinator ? coordinator->globalFormManager() : nullptr);
  appendScoreAndStart(reader.makePredFromScoreWithName(score, nullptr).get());
  return true;
}

bool VudeDocument::loadMidiFileThroughScore(const std::string& path) {
  // The switch is the framework's, for the whole program: put it back.
  const bool evaluating = ns::MusicScore::midiTempoEvaluation();
  ns::MusicScore::setMidiTempoEvaluation(false);
  // Holds the old setting by copy and puts it back on every way out, also when reading the file or
  // making the predicate raises.
  const auto restore =
      ns::scopeExit([evaluating] { ns::MusicScore::setMidiTempoEvaluation(evaluating); });
  ns::MusicScore score;
  score.readMidifile(path);
  for (std::size_t i = 0; i < score.partCount(); ++i) {
    score.partAt(i).combineNotes();
    score.partAt(i).sortNotes();
  }
  ScoreFileReader reader;
  // The document itself manages the forms here, where loadScoreFile takes the distributor's global
  // manager.
  reader.setFormManager(this);
  appendScoreAndStart(reader.makePredFromScoreWithName(score, nullptr).get());
  return true;
}

void VudeDocument::appendScoreAndStart(GenericPredicate* score) {
  // Appended first, so that the score is already part of the document when it is selected and the
  // chain starts.
  appendScore(score);
  performPostLoadActions(score);
}

void VudeDocument::performPostLoadActions(ns::Object* score) {
  setSelectedObject(score);
  // The function captures nothing and finds the distributor anew whenever the chain calls it. The
  // cast holds because the owner passed in is this document; the answer is null when its
  // distributor is of another class.
  PostLoadChain::start(*this, [](ns::Object& owner) -> OmbretteLoading* {
    return ns::as<Distributor>(static_cast<VudeDocument&>(owner).distributor());
  });
}
