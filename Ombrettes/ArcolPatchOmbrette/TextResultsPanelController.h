#pragma once
// The text results panel of the patch window: one text view that each show
// action fills with a result of the current analysis (reduced complex,
// components, melodies, motifs, orbits and their dictionaries,
// self-transformations, the homology program's input and output, face
// counts and Betti numbers); switches for JVX models, Lisp text, melody
// numbers (cofactors) and the keyboard vector field; and the fields of the
// homology program and of the viewer's code base. It owns the JVX writer,
// serves it as provider, and sends the shown model to the viewer. It is the
// formatter the orbit analysis calls by name for every motif
// ("ehToArrayForMotif:").
//
// Every action reads the analysis current at that moment. User texts reach
// format tables only as arguments.

#include "Figurel/GesamtAnalyse.h"
#include "Ombrettes/ArcolPatchOmbrette/JVXFormatter.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/TextView.h"

class FigurelWindowController;

class TextResultsPanelController : public ns::Object {
  NS_CLASS(TextResultsPanelController)
 public:
  static constexpr const char* homologyErrorText =
      "Error: Could not run homology. Maybe hostname is not set?";

  struct Controls {
    ns::Ref<ns::TextView> textView;
    ns::Ref<ns::Cell> reducedComplexButton, melodyButton, motivsButton;
    ns::Ref<ns::Cell> homologyProgramHostField, homologyProgramExecutableField;
    ns::Ref<ns::Cell> jvxSwitch, cofactorSwitch, keyboardSwitch, lispSwitch;
    ns::Ref<ns::Cell> codeBaseField;
  };

  TextResultsPanelController();
  ~TextResultsPanelController() override;

  void setControls(Controls controls) { controls_ = std::move(controls); }
  const Controls& controls() const { return controls_; }
  ns::Ref<ns::Dictionary> outlets() const;
  FigurelWindowController* owner() const;
  void setOwner(FigurelWindowController* owner);
  JVXFormatter* jvxFormatter() const { return jvxFormatter_.get(); }

  // Hands the homology fields to the analysis in use.
  void awakeFromNib();
  // Format tables, made anew on every call.
  static ns::Ref<ns::Dictionary> shortRelationLocale();
  static ns::Ref<ns::Dictionary> shortNoRelationLocale();

  // --- the formatter's provider -------------------------------------------
  bool jvxIncludeKeyboardVectorField() const;
  GesamtAnalyse* gesamtAnalyse() const;
  PMA* pma() const;
  ns::Array* originalMelodies() const;
  std::string javaviewCodeBase() const;

  std::string melodiesAsString() const;
  // With JVX on, the cofactor switch is off while the orbits are formatted.
  std::string alleMotivBahnenString();
  // The motif's tone positions in the first melody holding its first tone,
  // with that melody's number when the cofactor switch is on; the number -1
  // when no melody holds it or the motif has no tones. While a JVX model is
  // formatted, a motif of another melody than the formatter's is -1 too:
  // its positions are not the model's points.
  ns::Ref<ns::Object> ehToArrayForMotif(Melodie* motif) const;

  // --- actions: each replaces the text view's text --------------------------
  void showReducedComplex(ns::Object* sender);
  void showComponents(ns::Object* sender);
  void showMelodies(ns::Object* sender);
  void showMotivs(ns::Object* sender);
  void showAlleMotivBahnen(ns::Object* sender);
  void showAlleMotivBahnenDictionaries(ns::Object* sender);
  void showAlleSelbstTransformationen(ns::Object* sender);
  void showHomologyInput(ns::Object* sender);
  void showHomologyOutput(ns::Object* sender);
  void showHomologyFacesAndHomologies(ns::Object* sender);
  // The shown text, when it is a JVX model, to the viewer.
  void showTextInJavaView(ns::Object* sender);
  void setHomologyProgramHostName(ns::Object* sender);
  void setHomologyProgramExecutableName(ns::Object* sender);

  std::string text() const;

 private:
  void show(const std::string& text);
  KomponentenAnalyse* komponentenAnalyse() const;
  // The homology output, or none after logging why the run failed.
  ns::String* homologyOutput();
  bool isOn(const ns::Ref<ns::Cell>& cell) const { return cell && cell->state() != 0; }

  Controls controls_;
  ns::Ref<JVXFormatter> jvxFormatter_;
  ns::Weak<FigurelWindowController> owner_;
  bool formattingModel_ = false;
};
