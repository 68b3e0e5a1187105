#pragma once
// The batch motif analysis over many melody lines (figurel::BatchRun): set
// inputLines, groups and the options, then processLines; afterwards
// results, semReps and the log file hold the outcome.

#include "Figurel/BatchRun.h"

class BatchAnalyse : public figurel::BatchRun {
  NS_CLASS(BatchAnalyse)
 public:
  BatchAnalyse() = default;
};
