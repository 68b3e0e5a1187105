/*
 * Analyses melodies line by line and keeps a log of the outcome. processLines checks the groups,
 * parses each line and hands it to processMelodieLine, which sets gesamtAnalyse_ and
 * infoDictionary_ for that line. processLine then fills the dictionary, semRep sums it up, and
 * logDictionary stores it and writes the file. processLine and semRep need both fields set, and
 * semRep has to follow processLine, since it reads the counts and rates back from the dictionary.
 */
#include "Figurel/BatchRun.h"

#include <cstdlib>
#include <vector>

#include "Figurel/Coordinates.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyListTextWriter.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Ref;

namespace figurel {

namespace {

constexpr const char* HomeLogName = "TovanArcolTool.log";

// The line's own entries, which a group of the same text would replace.
bool isLineKey(std::string_view text) { return text == "Melodie" || text == "MotivicListCounts"; }

ns::String& textOf(ns::Object* o, const char* what, std::size_t i) {
  auto* text = ns::as<ns::String>(o);
  if (!text)
    ns::Exception::raise(ns::InvalidArgumentException, std::string(what) + " " + std::to_string(i) +
                                                           " is no text but " + o->className());
  return *text;
}

// A copy of the elements, each a text.
std::vector<Ref<ns::String>> textsOf(const ns::Array* list, const char* what) {
  // Holding the texts by references of its own, the caller can walk them even if the list changes
  // meanwhile, and a wrong element raises before the first one is used. A null list gives no
  // texts.
  std::vector<Ref<ns::String>> texts;
  if (list)
    for (std::size_t i = 0; i < list->count(); ++i)
      texts.emplace_back(&textOf(list->objectAtIndex(i), what, i));
  return texts;
}

Ref<ns::Object> number(double v) { return ns::Number::withDouble(v); }

}  // namespace

void BatchRun::bindOperations(ns::Class& c) {
  NS_OPERATION(c, "inputLines", &BatchRun::inputLines);
  NS_OPERATION(c, "setInputLines:", &BatchRun::setInputLines);
  NS_OPERATION(c, "groups", &BatchRun::groups);
  NS_OPERATION(c, "setGroups:", &BatchRun::setGroups);
  NS_OPERATION(c, "logFileName", &BatchRun::logFileName);
  NS_OPERATION(c, "setLogFileName:", &BatchRun::setLogFileName);
  NS_OPERATION(c, "logAtEndOnly", &BatchRun::logAtEndOnly);
  NS_OPERATION(c, "setLogAtEndOnly:", &BatchRun::setLogAtEndOnly);
  NS_OPERATION(c, "logSemRep", &BatchRun::logSemRep);
  NS_OPERATION(c, "setLogSemRep:", &BatchRun::setLogSemRep);
  NS_OPERATION(c, "minBahnenLength", &BatchRun::minBahnenLength);
  NS_OPERATION(c, "setMinBahnenLength:", &BatchRun::setMinBahnenLength);
  NS_OPERATION(c, "maxBahnenLength", &BatchRun::maxBahnenLength);
  NS_OPERATION(c, "setMaxBahnenLength:", &BatchRun::setMaxBahnenLength);
  NS_OPERATION(c, "calcHomology", &BatchRun::calcHomology);
  NS_OPERATION(c, "setCalcHomology:", &BatchRun::setCalcHomology);
  NS_OPERATION(c, "processLines", &BatchRun::processLines);
  NS_OPERATION(c, "processLine", &BatchRun::processLine);
  NS_OPERATION(c, "semRep", &BatchRun::semRep);
  NS_OPERATION(c, "logDictionary", &BatchRun::logDictionary);
  NS_OPERATION(c, "writeToFile:", &BatchRun::writeToFile);
}

// ---- the run

void BatchRun::processLines() {
  // Checked before any line runs: enterGroup stores its entry under the group's text, so a group
  // "Melodie" would take the place of the line's text.
  for (const auto& group : textsOf(groups_.get(), "group"))
    if (isLineKey(group->str()))
      ns::Exception::raise(ns::InvalidArgumentException,
                           "the group \"" + group->str() + "\" would replace the line's own entry");
  for (const auto& line : textsOf(inputLines_.get(), "input line")) {
    auto melodie = ns::make<Melodie>();
    // Blanks separate the tones and commas the values of a tone: "0,60 1,62" has two tones.
    melodie->initWithStringToneSeparationValueSeparation(line->str(), " ", ",");
    // A line without tones adds nothing to results or semReps, so their indices can fall behind
    // those of the input: after an empty second line, the third line's result is at index 1.
    if (melodie->count() == 0) continue;
    processMelodieLine(line.get(), melodie.get());
  }
  // With the flag set, logDictionary adds nothing to results_ and writeToFile no longer puts off
  // its write, so this last call writes what logAtEndOnly has held back.
  logDictionaryFinalFlag_ = true;
  logDictionary();
}

void BatchRun::processMelodieLine(ns::String* line, Melodie* melodie) {
  // Kept so that a line that raises can give the field back to the dictionary of the line before.
  Ref<ns::Dictionary> before = infoDictionary_;
  infoDictionary_ = ns::Dictionary::mutableDictionary();
  infoDictionary_->setObjectForKey(line, "Melodie");
  gesamtAnalyse_ = ns::make<GesamtAnalyse>();
  auto done = ns::scopeExit([this] { gesamtAnalyse_ = nullptr; });
  gesamtAnalyse_->setOriginalMelodieAtIndex(melodie, 0);
  gesamtAnalyse_->setCompareMelodieNr(0);
  gesamtAnalyse_->setSameMelodie(true);
  try {
    processLine();
  } catch (const ns::Exception&) {
    // The lines done stay, in the fields and in the file; this one leaves no trace.
    infoDictionary_ = before;
    // Written even under logAtEndOnly, because the rethrow keeps processLines from reaching its
    // final write.
    writeLogFiles(true);
    throw;
  }
  // Taken while gesamtAnalyse_ is still set, which the guard clears on return, and before
  // logDictionary, which may write semReps_ to the file.
  semReps_->addObject(semRep().get());
  logDictionary();
}

void BatchRun::processLine() {
  NS_PARAMETER_ASSERT(gesamtAnalyse_ && infoDictionary_);
  GesamtAnalyse& analyse = *gesamtAnalyse_;
  analyse.setOpsFromString("SMKU");
  analyse.calculateMotifs();
  // Counted before the groups run, as each of them sets other operations on the same analysis.
  auto counts = ns::Array::mutableArray();
  for (const auto& list : *analyse.motiveListe())
    counts->addObject(ns::Number::withLongLong(
                          static_cast<std::int64_t>(static_cast<ns::Array*>(list.get())->count()))
                          .get());
  infoDictionary_->setObjectForKey(counts.get(), "MotivicListCounts");
  for (const auto& group : textsOf(groups_.get(), "group")) enterGroup(group.get());
}

void BatchRun::enterGroup(ns::String* group) {
  GesamtAnalyse& analyse = *gesamtAnalyse_;
  auto entry = ns::Dictionary::mutableDictionary();
  // Entered while still empty and filled below, which relies on the dictionary holding this very
  // entry. For a group listed twice the later entry replaces the earlier one.
  infoDictionary_->setObjectForKey(entry.get(), group);
  // The value decides after narrowing to 32 bits: "5" is taken as a bit set, while "0" is passed
  // on as a name, like any text without a leading number.
  if (const auto bits = static_cast<std::int32_t>(leadingInteger(group->str())))
    analyse.setOpsFromInt(bits);
  else
    analyse.setOpsFromString(group->str());
  analyse.calculateMotiveListe();
  // Each group gets a new PMA, so no orbits carry over from the group before. Melody and length
  // limits are set before the calculations that follow.
  auto pma = ns::make<PMA>();
  pma->setOriginalMelodieAtIndex(analyse.originalMelodieAtIndex(0), 0);
  pma->setMinBahnenLength(minBahnenLength_);
  pma->setMaxBahnenLength(maxBahnenLength_);
  analyse.setPma(pma.get());
  analyse.calculateComplex();
  analyse.pma()->calculateAlleMotivBahnen();

  PMA& orbits = *analyse.pma();
  // semRep looks up "SR" and "OrbitRate" by these keys; renamed only here, they would silently
  // drop out of the summary line.
  entry->setObjectForKey(number(orbits.symmetrieRate()).get(), "SR");
  entry->setObjectForKey(number(orbits.motivicClassRateForToneCount(3)).get(), "OrbitRate");
  entry->setObjectForKey(orbits.komponentenAnalyse()
                             ->reduzierterKomplexAsStringWithFaceSeparator(ns::String::with(","))
                             .get(),
                         "ReducedComplex");
  entry->setObjectForKey(orbits.alleMotivBahnenArraysSetToArray().get(), "Orbit");
  if (calcHomology_) enterHomology(orbits, *entry);
}

void BatchRun::enterHomology(PMA& orbits, ns::Dictionary& entry) {
  KomponentenAnalyse& complex = *orbits.komponentenAnalyse();
  ns::log::info("starting homology");
  ns::Array* faces = complex.homologyProgramFaces();
  ns::log::info("homology finished");
  ns::Array* homologies = complex.homologyProgramHomologies();
  // Entered before the return below, so the rates are recorded whichever engine did the work.
  entry.setObjectForKey(orbits.motivicClassRatesForMinimalToneCountMaximalToneCount(3, 0).get(),
                        "MKRs");
  // The in-process engine fills the calculator's arrays too; only an outside
  // program's counts are recorded.
  const ns::String* program = complex.homologyProgramExecutable();
  if (!program || program->str().empty()) return;
  if (faces) entry.setObjectForKey(faces, "Faces");
  if (homologies) entry.setObjectForKey(homologies, "Homologies");
}

Ref<ns::String> BatchRun::semRep() const {
  NS_PARAMETER_ASSERT(gesamtAnalyse_ && infoDictionary_);
  const Melodie* melodie = gesamtAnalyse_->originalMelodieAtIndex(0);
  // A melody of 5 tones with lists of 4 and 2 motifs and one group with the rates 0.5 and 0.25
  // gives a line like "5 4 2 0.5 0.25". A missing entry is left out without a placeholder.
  std::string out = std::to_string(melodie ? melodie->count() : 0);
  if (auto* counts = ns::as<ns::Array>(infoDictionary_->objectForKey("MotivicListCounts")))
    for (const auto& n : *counts) out += " " + n->description();
  if (groups_)
    for (const auto& group : *groups_)
      if (auto* entry = ns::as<ns::Dictionary>(infoDictionary_->objectForKey(group.get())))
        for (const char* key : {"SR", "OrbitRate"})
          if (ns::Object* value = entry->objectForKey(key)) out += " " + value->description();
  return ns::String::with(out);
}

// ---- the log

void BatchRun::logDictionary() {
  ns::log::info(infoDictionary_ ? infoDictionary_->description() : "(null)");
  // At the final call the field still holds the last line's dictionary, which is in results_
  // already; the flag keeps it from being added twice.
  if (!logDictionaryFinalFlag_ && infoDictionary_) results_->addObject(infoDictionary_.get());
  writeLogFiles(false);
}

void BatchRun::writeLogFiles(bool evenBeforeTheEnd) {
  // Without a file name nothing is written, not even to the home folder.
  if (!logFileName_) return;
  auto write = [&](const std::string& path) {
    return evenBeforeTheEnd ? writeLogText(path) : writeToFile(path);
  };
  if (write(logFileName_->str())) return;
  const char* home = std::getenv("HOME");
  // A relative HOME is refused as well, since it would place the log somewhere under the current
  // directory.
  if (!home || home[0] != '/') {
    ns::log::error(std::string("no home folder for ") + HomeLogName);
    return;
  }
  // The answer is not needed: writeLogText has already logged a second failure, and the run goes
  // on.
  write(std::string(home) + "/" + HomeLogName);
}

bool BatchRun::writeToFile(const std::string& path) {
  ns::log::info(std::to_string(logAtEndOnly_) + " " + std::to_string(logDictionaryFinalFlag_));
  if (logAtEndOnly_ && !logDictionaryFinalFlag_) {
    ns::log::info("skipping write until last line.");
    // True although nothing was written: false would send writeLogFiles on to the file in the home
    // folder.
    return true;
  }
  return writeLogText(path);
}

bool BatchRun::writeLogText(const std::string& path) {
  ns::log::info("writing to File " + path);
  // A failure raised as ns::Exception becomes the answer false, so an unwritable log does not stop
  // the run, nor does it hide the exception that processMelodieLine is about to rethrow.
  try {
    std::string text;
    if (logSemRep_) {
      for (std::size_t i = 0; i < semReps_->count(); ++i)
        text += (i ? "\n" : "") + semReps_->objectAtIndex(i)->description();
    } else {
      // The text covers all results so far, which is why each write replaces the file rather than
      // adding to it.
      text = ns::PropertyListTextWriter::write(results_.get());
    }
    ns::AtomicFile::write(path, text);
  } catch (const ns::Exception& e) {
    ns::log::error("failed! Error:" + e.reason());
    return false;
  }
  ns::log::info("done!");
  return true;
}

}  // namespace figurel
