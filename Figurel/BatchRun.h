#pragma once
// What BatchAnalyse and NewBatchAnalyse share: the fields and the run of a
// batch motif analysis. Each input line is a melody ("e,h" tones separated by
// blanks) compared with itself; its eight motif lists are computed once, and
// every group (a bit set when its integer value is not 0, else a name)
// selects lists for a new orbit analysis. Each line gives a dictionary in
// results and a summary line in semReps; the log file, when named, is
// rewritten after every line and at the end (only at the end with
// logAtEndOnly), falling back to ~/TovanArcolTool.log when it cannot be
// written. Lines run one after another on the calling thread: the homology
// engine keeps global state. A line that raises stops the run with its
// reason; what was done before it stays, in the fields and in the file.

#include <cstdint>
#include <string>

#include "Figurel/GesamtAnalyse.h"

namespace figurel {

class BatchRun : public ns::Object {
 public:
  // The named operations both classes answer.
  static void bindOperations(ns::Class& c);

  ns::Array* inputLines() const { return inputLines_.get(); }
  void setInputLines(ns::Array* lines) { inputLines_ = lines; }
  ns::Array* groups() const { return groups_.get(); }
  void setGroups(ns::Array* groups) { groups_ = groups; }
  ns::String* logFileName() const { return logFileName_.get(); }
  void setLogFileName(ns::String* path) { logFileName_ = path; }
  bool logAtEndOnly() const { return logAtEndOnly_; }
  void setLogAtEndOnly(bool flag) { logAtEndOnly_ = flag; }
  bool logSemRep() const { return logSemRep_; }
  void setLogSemRep(bool flag) { logSemRep_ = flag; }
  std::int32_t minBahnenLength() const { return minBahnenLength_; }
  void setMinBahnenLength(std::int32_t n) { minBahnenLength_ = n; }
  std::int32_t maxBahnenLength() const { return maxBahnenLength_; }
  void setMaxBahnenLength(std::int32_t n) { maxBahnenLength_ = n; }
  bool calcHomology() const { return calcHomology_; }
  void setCalcHomology(bool flag) { calcHomology_ = flag; }

  // The outcome; NewBatchAnalyse also sets them by name.
  ns::Array* results() const { return results_.get(); }
  ns::Dictionary* infoDictionary() const { return infoDictionary_.get(); }
  ns::Array* semReps() const { return semReps_.get(); }
  bool logDictionaryFinalFlag() const { return logDictionaryFinalFlag_; }
  GesamtAnalyse* gesamtAnalyse() const { return gesamtAnalyse_.get(); }

  // Group texts that would overwrite a line's own entries are refused first.
  void processLines();
  // The groups of the line in gesamtAnalyse into infoDictionary.
  void processLine();
  ns::Ref<ns::String> semRep() const;
  void logDictionary();
  bool writeToFile(const std::string& path);

  // The homology entries of one group, from the orbit analysis's complex:
  // "MKRs", and "Faces" and "Homologies" when an outside program made them.
  static void enterHomology(PMA& orbits, ns::Dictionary& entry);

 protected:
  BatchRun() = default;

  ns::Ref<ns::Array> results_ = ns::Array::mutableArray();
  ns::Ref<ns::String> logFileName_;
  ns::Ref<ns::Dictionary> infoDictionary_;
  ns::Ref<ns::Array> semReps_ = ns::Array::mutableArray();
  bool logAtEndOnly_ = false;
  bool logSemRep_ = false;
  bool logDictionaryFinalFlag_ = false;
  ns::Ref<ns::Array> inputLines_;
  ns::Ref<ns::Array> groups_;
  ns::Ref<GesamtAnalyse> gesamtAnalyse_;
  std::int32_t minBahnenLength_ = 3;
  std::int32_t maxBahnenLength_ = 8;
  bool calcHomology_ = false;

 private:
  void processMelodieLine(ns::String* line, Melodie* melodie);
  void enterGroup(ns::String* group);
  // The log file and, when it cannot be written, the home folder's; with
  // evenBeforeTheEnd also before the last line under logAtEndOnly.
  void writeLogFiles(bool evenBeforeTheEnd);
  bool writeLogText(const std::string& path);
};

}  // namespace figurel
