#pragma once
// The batch motif analysis (figurel::BatchRun) with an accessor for every
// field and archiving, so that a configured or finished run can be stored.
// An archive is outside bytes: each field must be of its kind (results a
// list of dictionaries, semReps, inputLines and groups lists of texts, the
// log file name a text, the analysis none), else reading fails with the
// byte offset. Archiving during a line fails: the analysis is not archivable.

#include "Figurel/BatchRun.h"

class NewBatchAnalyse : public figurel::BatchRun {
  NS_CLASS(NewBatchAnalyse)
 public:
  NewBatchAnalyse() = default;

  // A list that is not mutable is taken as a mutable copy, since the run
  // appends to it; none is refused.
  void setResults(ns::Array* results);
  void setInfoDictionary(ns::Dictionary* dictionary) { infoDictionary_ = dictionary; }
  void setSemReps(ns::Array* semReps);
  void setLogDictionaryFinalFlag(bool flag) { logDictionaryFinalFlag_ = flag; }
  void setGesamtAnalyse(GesamtAnalyse* analyse) { gesamtAnalyse_ = analyse; }

  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;
};
