#pragma once
// The document of the patch plug-in's window: it owns the motif analysis of
// the two melodies and the separators of melody texts (" " between tones,
// "," between a tone's values). It is never saved or read and stays out of
// the document list; its driver keeps it. Its one window controller loads
// the layout "ArcolPatchDocument" and the document then shows its windows.

#include "Figurel/GesamtAnalyse.h"
#include "Platform/AppKit/Document.h"

class ArcolPatchDocument : public ns::Document {
  NS_CLASS(ArcolPatchDocument)
 public:
  static constexpr const char* windowNibName = "ArcolPatchDocument";

  GesamtAnalyse* gesamtAnalyse() const { return gesamtAnalyse_.get(); }
  // Every result goes with the old analysis.
  void newGesamtAnalyse();
  const std::string& tonSep() const { return tonSep_; }
  const std::string& valSep() const { return valSep_; }

  ns::Ref<ns::Data> dataRepresentationOfType(const std::string& type) override;
  bool loadDataRepresentationOfType(const ns::Data& data, const std::string& type) override;
  void makeWindowControllers() override;
  void windowControllerDidLoadNib(ns::WindowController* controller);

 private:
  ns::Ref<GesamtAnalyse> gesamtAnalyse_ = ns::make<GesamtAnalyse>();
  std::string tonSep_ = " ";
  std::string valSep_ = ",";
};
