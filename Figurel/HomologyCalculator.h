#pragma once
// The integer homology of a complex given as a list of facets (arrays or sets
// of integer numbers): by an outside homology program, run locally or through
// a remote-shell command, whose protocol is read back; or in process by the
// homology engine. Keeps the face counts and Betti numbers last read.
//
// The program's output is outside input: an unreadable number reads -1, and
// output without a result line, with too many of them or too large is an
// error that leaves the arrays as they were.

#include <cstddef>
#include <cstdint>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Set.h"
#include "Platform/Foundation/String.h"

class HomologyCalculator : public ns::Object {
  NS_CLASS(HomologyCalculator)
 public:
  // The most a program may write, and the most lines of one kind it may
  // report (a face holds at most 16 vertices, 17 with the empty face).
  static constexpr std::size_t OutputLimit = std::size_t{64} << 20;
  static constexpr std::size_t LineLimit = 17;

  // No host (nothing leaves the machine unasked), no program, rshCmd
  // "/usr/bin/rsh", a time limit of 300 s.
  HomologyCalculator();

  ns::String* host() const { return host_.get(); }
  void setHost(ns::String* host) { host_ = host; }
  ns::String* program() const { return program_.get(); }
  void setProgram(ns::String* program) { program_ = program; }
  ns::String* rshCmd() const { return rshCmd_.get(); }
  void setRshCmd(ns::String* rshCmd) { rshCmd_ = rshCmd; }
  double timeLimit() const { return timeLimit_; }
  void setTimeLimit(double seconds) { timeLimit_ = seconds; }
  ns::Array* faces() const { return faces_.get(); }
  ns::Array* homologies() const { return homologies_.get(); }

  // Runs the program on the input and answers its output, read into the
  // arrays. Raises when it cannot start, fails, times out or says nothing
  // usable. With a host the command is rshCmd, the host, "--" and the
  // program quoted as one word for the remote shell; a host or a program
  // beginning with "-" is refused.
  ns::Ref<ns::String> outputForInput(ns::String* input);
  void setArraysFromOutput(ns::String* output);
  void setArraysFromFacetsOffset(ns::Array* facets, std::int32_t offset);
  void setArraysFromProKomplex(ns::Array* facets);

  // The group InternalCalculator (HomologyCalculatorInternalCalculator.cpp).
  // Answers face counts and reduced Betti numbers by dimension, both empty
  // when the engine fails; refuses no facets, a facet of more than 16
  // elements and an element outside the engine's vertex range after offset.
  static void computeHomologyOffset(std::int32_t lo, std::int32_t hi, ns::Array* facets,
                                    ns::Ref<ns::Array>* faces, ns::Ref<ns::Array>* homologies,
                                    std::int32_t offset);
  static ns::Ref<ns::Array> sortedFacetArrayFromFacetArray(ns::Array* facets);
  static ns::Ref<ns::Array> filteredFacetArrayFromFacetArrayContainsElement(ns::Array* facets,
                                                                            ns::Object* element);
  static ns::Ref<ns::Set> allElementsOfFacetArray(ns::Array* facets);
  // Key -1: the whole complex; key v: the closed star of vertex v.
  static ns::Ref<ns::Dictionary> allHomologyInfoForProKomplex(ns::Array* facets);
  static ns::Ref<ns::String> polynomTableWithHomologyInfosValuesDistributorValues(
      ns::Dictionary* infos, ns::Array* values, ns::Array* distributorValues);
  // "{0,1,2},\n{1,3}\n"; with a separator, the separator between facets only.
  static ns::Ref<ns::String> homologyProgramInputFromProKomplex(ns::Array* facets);
  static ns::Ref<ns::String> homologyProgramInputFromProKomplexFaceSeparator(ns::Array* facets,
                                                                             ns::String* separator);

 private:
  ns::Ref<ns::String> host_;
  ns::Ref<ns::String> program_;
  ns::Ref<ns::String> rshCmd_;
  ns::Ref<ns::Array> faces_;
  ns::Ref<ns::Array> homologies_;
  double timeLimit_ = 300;
};
