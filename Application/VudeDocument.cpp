#include "Application/VudeDocument.h"

#include <fstream>
#include <iterator>

#include "Application/MSScoreReader.h"
#include "Application/PostLoadChain.h"
#include "Frameworks/Ombrino/Distributor.h"
#include "Frameworks/Predicates/CompoundPredicate.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

NS_REGISTER_CLASS(VudeDocument, PrediBaseDocument, 0)

VudeDocument::VudeDocument() = default;

const std::vector<std::string>& VudeDocument::readableTypesOfClass() {
  static const std::vector<std::string> types{"PrediBase", "PrediBasePlist", "Midi", "Score",
                                              "NextStepPrediBase"};
  return types;
}

bool VudeDocument::initWithContentsOfFileOfType(const std::string& path, const std::string& type) {
  const bool read = PrediBaseDocument::initWithContentsOfFileOfType(path, type);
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
  if (loaded) {
    updateChangeCount(ChangeDone);
    return true;
  }
  return PrediBaseDocument::readFromFileOfType(path, type);
}

bool VudeDocument::loadPListFile(const std::string&) { return false; }

bool VudeDocument::loadMidiFile(const std::string& path) {
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  ns::Ref<CompoundPredicate> score;
  try {
    if (!in.bad()) score = MSScoreReader().makePredFromMusicSequenceDataWithName(bytes, nullptr);
  } catch (const ns::Exception&) {
    ns::log::error("could not load midi file " + path);
    throw;
  }
  if (!score) {
    ns::log::error("could not load midi file " + path);
    return false;
  }
  if (auto* scores = ns::as<CompoundPredicate>(scorePredicate()))
    scores->addValue(score.get());
  else
    scorePredicate()->setValue(score.get());
  performPostLoadActions(score.get());
  return true;
}

bool VudeDocument::loadScoreFile(const std::string& path) {
  ns::log::error("cannot read score file " + path + ": score files are not read yet");
  return false;
}

void VudeDocument::performPostLoadActions(ns::Object* score) {
  setSelectedObject(score);
  PostLoadChain::start(*this, [](ns::Object& owner) -> OmbretteLoading* {
    return ns::as<Distributor>(static_cast<VudeDocument&>(owner).distributor());
  });
}
