#pragma once
// The program's document: a predicate base of the type "PrediBase", read
// and written as a directory, that also imports standard MIDI files. An
// import appends its score to "Scores", marks the document edited, makes it
// a "PrediBase" and starts the post-load actions on the score.

#include <string>
#include <vector>

#include "Frameworks/Predicates/PrediBaseDocument.h"

class VudeDocument : public PrediBaseDocument {
  NS_CLASS(VudeDocument)
 public:
  VudeDocument();

  static const std::vector<std::string>& readableTypesOfClass();
  std::vector<std::string> readableTypes() const override { return readableTypesOfClass(); }
  std::vector<std::string> writableTypes() const override { return {"PrediBase"}; }
  bool isNativeType(const std::string& type) const override { return type == "PrediBase"; }

  bool initWithContentsOfFileOfType(const std::string& path, const std::string& type) override;
  bool readFromFileOfType(const std::string& path, const std::string& type) override;

  bool loadPListFile(const std::string& path);
  // Raises the importer's exception (reason and byte offset) after logging.
  bool loadMidiFile(const std::string& path);
  bool loadScoreFile(const std::string& path);
  void performPostLoadActions(ns::Object* score);

  bool useMSScoreReader = true;
};
