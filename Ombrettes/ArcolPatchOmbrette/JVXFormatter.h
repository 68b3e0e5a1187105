#pragma once
// Writes models of the 3-D viewer's XML format (JVX): the original melodies
// as coloured point sets with vector fields, and the motif orbits as
// coloured face sets over the points of one melody. Its provider, asked by
// name and not retained, answers "originalMelodies",
// "jvxIncludeKeyboardVectorField" and "javaviewCodeBase". The models are
// ISO 8859-1 documents: texts from melodies are escaped, and characters
// beyond Latin 1 written as character references, so every model is
// well-formed and true to its declared encoding. It also starts the viewer
// on a model (JavaViewTasks) and ends the viewers still running when it goes.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Figurel/Melodie.h"
#include "Platform/Foundation/Array.h"

class JavaViewTasks;

class JVXFormatter : public ns::Object {
  NS_CLASS(JVXFormatter)
 public:
  // The viewer program unless a caller names another one.
  static constexpr const char* defaultViewerProgram = "/usr/bin/java";

  JVXFormatter();
  ~JVXFormatter() override;
  JVXFormatter* initWithOriginalMelodiesProvider(ns::Object* provider);

  ns::Object* originalMelodiesProvider() const { return provider_.get(); }
  std::int32_t melodieIndex() const { return melodieIndex_; }
  void setMelodieIndex(std::int32_t index) { melodieIndex_ = index; }
  // Six texts: the coordinates of a tone that brings none of its own.
  ns::Array* defaultParameters() const { return defaultParameters_.get(); }
  void setDefaultParameters(ns::Array* parameters);
  // The provider's answers (none, off and empty without a provider).
  ns::Ref<ns::Array> originalMelodies() const;
  bool jvxIncludeKeyboardVectorField() const;
  std::string javaviewCodeBase() const;

  // The pieces of the models, appended to a text.
  static void appendJVXHeaderToString(std::string& s);
  static void appendJVXFooterToString(std::string& s);
  static void stringAppendJVXColorHue(std::string& s, float hue);
  void stringAppendJVXPointSetForMelodieHue(std::string& s, const Melodie& melodie,
                                            float hue) const;
  void stringAppendJVXVectorFieldForMelodieHue(std::string& s, const Melodie& melodie,
                                               float hue) const;
  // Hued by the melody's place among the original melodies (0 when it is
  // none of them).
  void stringAppendJVXPointsAndVectorsForMelodie(std::string& s, const Melodie& melodie) const;

  ns::Ref<ns::String> jvxStringForAllMelodies() const;
  // orbits: per tone count k a bucket, per bucket its orbits, per orbit its
  // motifs, each a list of tone positions in the melody at melodieIndex.
  // Entries that are no such list (the -1 of a motif found nowhere, a
  // position outside that melody) are left out of faces and keyboard
  // vectors and logged once. A melodieIndex outside the melodies is refused
  // once an orbit needs the melody.
  ns::Ref<ns::String> jvxStringForAlleMotivBahnen(ns::Array* orbits) const;

  // Writes the model into the user's own folder of the temporary folder and
  // starts the viewer on it (JavaViewTasks::showModel).
  void showJavaViewJVXString(ns::String* text);
  // The test seam: the program started as the viewer.
  const std::string& viewerProgram() const { return viewerProgram_; }
  void setViewerProgram(const std::string& program) { viewerProgram_ = program; }
  // The process ids of the viewers still running.
  ns::Ref<ns::Array> tasks() const;

 private:
  static void appendColorElement(std::string& s, float hue);
  // Parameter i of a tone, escaped.
  void appendParameter(std::string& s, const ns::Array* parameters, std::size_t i) const;
  void appendPointsAndVectors(std::string& s, const Melodie& melodie, std::size_t place,
                              std::size_t count) const;

  ns::Weak<ns::Object> provider_;
  ns::Ref<ns::Array> defaultParameters_;
  std::int32_t melodieIndex_ = 0;
  std::string viewerProgram_ = defaultViewerProgram;
  std::unique_ptr<JavaViewTasks> tasks_;
};
