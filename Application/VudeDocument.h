#pragma once
// The program's document: a predicate base of the type "PrediBase", read
// and written as a directory, that also imports standard MIDI files, score
// files of the music-notation framework and predicate bases of the older
// NeXTSTEP system. An import appends its score to "Scores", marks the
// document edited and makes it a "PrediBase"; a MIDI or score-file import
// also starts the post-load actions on the score. A failed import raises its
// reason and where (byte offset; line and column in a score file) and leaves
// the document as it was.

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
  // Raises the framework's exception (reason, line, column, byte offset).
  bool loadScoreFile(const std::string& path);
  // Stores the archive's predicates under "<name>_1" (renamed so where their
  // form allows) and its weights under "<creator>_1"; raises the reader's
  // exception (reason and byte offset), storing nothing, when the file cannot
  // be read whole.
  bool loadOldPrediBase(const std::string& path);
  void performPostLoadActions(ns::Object* score);

  bool useMSScoreReader = true;

 private:
  void appendScore(GenericPredicate* score);
  void appendScoreAndStart(GenericPredicate* score);
  // The framework's way, when useMSScoreReader is NO.
  bool loadMidiFileThroughScore(const std::string& path);
};
