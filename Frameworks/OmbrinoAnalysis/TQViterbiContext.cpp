#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"

NS_REGISTER_CLASS(TQViterbiContext, ns::Object, 0)

TQViterbiContext::TQViterbiContext()
    : viterbi(ns::make<TQViterbi>()),
      symbols(ns::Dictionary::mutableDictionary()),
      processedSymbols(ns::Set::mutableSet()) {}
