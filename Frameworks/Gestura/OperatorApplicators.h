#pragma once
// The dialogs that apply operators, each extending the one before: the
// daughter's name; then the direction, six translations and six
// dilatations; then the split box with a switch per edge. A dialog's
// window comes from the layout named after its class, loaded with the
// dialog as owner on the first run; runDialog shows it modally and answers
// 1 for OK, 0 for Cancel (also when the window is closed, and when the
// layout does not load). OK collects every control before the session
// ends. Values outside their limits, and numbers that are not finite or no
// numbers, are refused: the previous value stays, as the next display shows.

#include <array>
#include <cstdint>
#include <string>

#include "Frameworks/Gestura/LocalGestura.h"
#include "Frameworks/Gestura/OperatorDialog.h"
#include "Frameworks/Gestura/PerformanceValues.h"
#include "Frameworks/Ombrette/Weight/SpaceProtocol.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/Window.h"

class GenericOperatorApplicator : public ns::Object, public virtual OperatorDialog {
  NS_CLASS(GenericOperatorApplicator)
 public:
  GenericOperatorApplicator();
  ~GenericOperatorApplicator() override;

  // The class name followed by ".nib"; an instance answers its class's.
  std::string nibFileName() const { return className() + ".nib"; }
  virtual ns::Class* operatorClass() const;

  void initFromLG(LocalGestura* score) override;
  std::int32_t runDialog() override;
  const char* nameString() const override { return myNameString->UTF8String(); }
  ns::Ref<ns::String> name() const;
  // Bound only when the object is of the operator class's kind; the name
  // entry renames it too.
  GenericOperatorApplicator* setOperator(ns::Object* op);

  // Actions.
  void takeNameFrom(ns::Object* sender);
  void ok(ns::Object* sender);
  void cancel(ns::Object* sender);
  virtual void collectValues(ns::Object* sender);
  virtual void displayValues(ns::Object* sender);
  bool windowShouldClose(ns::Object* sender);
  bool loadNibFile();

  // Outlets of the layout.
  void setNameField(ns::Cell* field) { myNameField = field; }
  ns::Cell* nameField() const { return myNameField.get(); }
  void setDialogPanel(ns::Window* panel);
  ns::Window* dialogPanel() const { return myDialogPanel.get(); }

 private:
  void takeName(ns::Object* source);

  ns::Weak<LocalGestura> score_;  // named in the window's title
  ns::Weak<ns::Object> myOperator;
  ns::Ref<StringConverter> myNameString;
  ns::Ref<ns::Cell> myNameField;
  ns::Ref<ns::Window> myDialogPanel;
};

class PerformanceOperatorApplicator : public GenericOperatorApplicator,
                                      public virtual PerformanceOperatorDialog,
                                      public SpaceProtocol {
  NS_CLASS(PerformanceOperatorApplicator)
 public:
  ns::Class* operatorClass() const override;

  // The direction, without invalidating anything.
  PerformanceOperatorApplicator* setSpaceAtTo(std::int64_t index, bool flag) override;
  PerformanceOperatorApplicator* setSpaceTo(std::uint8_t space) override;
  std::uint8_t space() const override { return mySpace; }

  // Stored as absolute values for dimensions 0 to 5; a dilatation of 0
  // where the translation is 0 is refused.
  PerformanceOperatorApplicator* setFieldTranslationAtTo(std::int32_t i, double x);
  double fieldTranslationAt(std::int32_t i) const override;
  PerformanceOperatorApplicator* setFieldDilatationAtTo(std::int32_t i, double x);
  double fieldDilatationAt(std::int32_t i) const override;

  void collectValues(ns::Object* sender) override;
  void displayValues(ns::Object* sender) override;

  // Switch tag i: dimension i in the direction. Number cells: tags 0 to 5
  // the translations, 6 to 11 the dilatations, in the order E H L D G C.
  void setDirectionMatrix(ns::Matrix* m) { directionMatrix_ = m; }
  ns::Matrix* directionMatrix() const { return directionMatrix_.get(); }
  void setDistributionMatrix(ns::Matrix* m) { distributionMatrix_ = m; }
  ns::Matrix* distributionMatrix() const { return distributionMatrix_.get(); }

 private:
  std::uint8_t mySpace = 0;
  std::array<double, 6> fieldTranslation{};
  std::array<double, 6> fieldDilatation{1, 1, 1, 1, 1, 1};
  ns::Ref<ns::Matrix> directionMatrix_;     // directionMatrix
  ns::Ref<ns::Matrix> distributionMatrix_;  // distributionMatrix
};

class GenericSplitterApplicator : public PerformanceOperatorApplicator,
                                  public virtual SplitterDialog {
  NS_CLASS(GenericSplitterApplicator)
 public:
  ns::Class* operatorClass() const override;
  // The score's frame becomes the limits and the split box.
  void initFromLG(LocalGestura* score) override;
  GenericSplitterApplicator* setFrameToLG(LocalGestura* score);

  double splitOriginAt(std::int32_t i) const override;
  double splitEndAt(std::int32_t i) const override;
  // Taken only when origin <= x < end (an origin) or origin < x <= end (an
  // end) of the score's interval.
  GenericSplitterApplicator* setSplitOriginAtTo(std::int32_t i, double x);
  GenericSplitterApplicator* setSplitEndAtTo(std::int32_t i, double x);
  bool initialActivationAt(std::int32_t i) const override;
  bool finalActivationAt(std::int32_t i) const override;
  GenericSplitterApplicator* setInitialActivationAtTo(std::int32_t i, bool flag);
  GenericSplitterApplicator* setFinalActivationAtTo(std::int32_t i, bool flag);

  void takeSplitFrameFrom(ns::Object* sender);
  void collectValues(ns::Object* sender) override;
  // A split cell is enabled only while its switch is on.
  void displayValues(ns::Object* sender) override;

  // Number cells: tags 0 to 5 the split origins, 6 to 11 the ends; switch
  // tag i: edge i is used.
  void setSplitFrameMatrix(ns::Matrix* m) { mySplitFrameMatrix = m; }
  ns::Matrix* splitFrameMatrix() const { return mySplitFrameMatrix.get(); }
  void setInitialActivMatrix(ns::Matrix* m) { myInitialActivMatrix = m; }
  ns::Matrix* initialActivMatrix() const { return myInitialActivMatrix.get(); }
  void setFinalActivMatrix(ns::Matrix* m) { myFinalActivMatrix = m; }
  ns::Matrix* finalActivMatrix() const { return myFinalActivMatrix.get(); }

 private:
  void takeSplitFrame();

  ns::Ref<ns::Matrix> mySplitFrameMatrix;
  ns::Ref<ns::Matrix> myInitialActivMatrix;
  ns::Ref<ns::Matrix> myFinalActivMatrix;
  Frame myFrame{};
  Frame mySplitFrame{};
  std::uint8_t myInitialActivation = 0;
  std::uint8_t myFinalActivation = 0;
};
