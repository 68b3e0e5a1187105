#pragma once
// The choice of transformations in the patch window's filter panel: eight
// switch cells for the bits 0 to 7 of the analysis's selection (identity,
// inversion, retrograde, retrograde inversion, then their stretched forms)
// and a pop-up of presets tagged 1 (identity alone), 15 (the four plain
// ones) and 255 (all eight), whose item at index 0 (tag 0) stands for any
// other choice. The bits belong to the owner's analysis, so a new analysis
// shows its own once the owner updates the selector.

#include <array>
#include <cstdint>

#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/PopUpButton.h"

class FigurelWindowController;
class GesamtAnalyse;

class MotifTransformationsSelector : public ns::Object {
  NS_CLASS(MotifTransformationsSelector)
 public:
  static constexpr std::size_t cellCount = 8;

  // Fills the cell fields left empty from the matrix, by tag 0 to 7.
  void awakeFromNib();

  GesamtAnalyse* gesamtAnalyse() const;
  std::int32_t filterBits() const;
  void setFilterBits(std::int32_t bits);
  void switchBit(std::int32_t bit);
  // buttonM, buttonMU, buttonMK, buttonMKU, buttonSM, buttonSMU, buttonSMK,
  // buttonSMKU: bit i is cell i.
  ns::Ref<ns::Array> buttons() const;
  void updateButtons();
  void updateMenu();
  void update();
  // sender: a cell, or a matrix whose selected cell is taken.
  void buttonClicked(ns::Object* sender);
  // sender: the pop-up; its selected item's tag, unless 0, is the choice.
  void menuItemSelected(ns::Object* sender);

  // Layout outlets.
  void setButton(std::size_t bit, ns::Cell* cell);
  ns::Cell* button(std::size_t bit) const { return cells_[bit].get(); }
  ns::PopUpButton* symmetrieMenu() const { return symmetrieMenu_.get(); }
  void setSymmetrieMenu(ns::PopUpButton* menu) { symmetrieMenu_ = menu; }
  ns::Matrix* buttonMatrix() const { return buttonMatrix_.get(); }
  void setButtonMatrix(ns::Matrix* matrix) { buttonMatrix_ = matrix; }
  FigurelWindowController* owner() const;
  void setOwner(FigurelWindowController* owner);

 private:
  std::array<ns::Ref<ns::Cell>, cellCount> cells_;
  ns::Ref<ns::PopUpButton> symmetrieMenu_;
  ns::Ref<ns::Matrix> buttonMatrix_;
  ns::Weak<FigurelWindowController> owner_;
};
