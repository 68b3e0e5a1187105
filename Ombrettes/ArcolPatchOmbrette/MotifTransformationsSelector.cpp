/*
 * Keeps eight switch cells and a preset pop-up in step with a bit mask that lives in the owner's
 * analysis, not here. Reads go through gesamtAnalyse to intFromOps and writes to setOpsFromInt, so
 * without an owner or an analysis the mask reads 0 and writes are dropped. An action on either
 * control writes the mask and then refreshes the other control, while update refreshes both.
 */
#include "Ombrettes/ArcolPatchOmbrette/MotifTransformationsSelector.h"

#include "Figurel/GesamtAnalyse.h"
#include "Ombrettes/ArcolPatchOmbrette/FigurelWindowController.h"
#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(MotifTransformationsSelector, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "awakeFromNib", &MotifTransformationsSelector::awakeFromNib);
  NS_OPERATION(c, "gesamtAnalyse", &MotifTransformationsSelector::gesamtAnalyse);
  NS_OPERATION(c, "filterBits", &MotifTransformationsSelector::filterBits);
  NS_OPERATION(c, "setFilterBits:", &MotifTransformationsSelector::setFilterBits);
  NS_OPERATION(c, "switchBit:", &MotifTransformationsSelector::switchBit);
  NS_OPERATION(c, "buttons", &MotifTransformationsSelector::buttons);
  NS_OPERATION(c, "updateButtons", &MotifTransformationsSelector::updateButtons);
  NS_OPERATION(c, "updateMenu", &MotifTransformationsSelector::updateMenu);
  NS_OPERATION(c, "update", &MotifTransformationsSelector::update);
  NS_OPERATION(c, "buttonClicked:", &MotifTransformationsSelector::buttonClicked);
  NS_OPERATION(c, "menuItemSelected:", &MotifTransformationsSelector::menuItemSelected);
  NS_OPERATION(c, "symmetrieMenu", &MotifTransformationsSelector::symmetrieMenu);
  NS_OPERATION(c, "buttonMatrix", &MotifTransformationsSelector::buttonMatrix);
  NS_OPERATION(c, "owner", &MotifTransformationsSelector::owner);
})

void MotifTransformationsSelector::awakeFromNib() {
  // Cells already set with setButton win over those of the matrix, which only fills the gaps.
  if (!buttonMatrix_) return;
  for (std::size_t bit = 0; bit < cellCount; ++bit)
    if (!cells_[bit]) cells_[bit] = buttonMatrix_->cellWithTag(static_cast<std::int64_t>(bit));
}

FigurelWindowController* MotifTransformationsSelector::owner() const { return owner_.get(); }

void MotifTransformationsSelector::setOwner(FigurelWindowController* owner) { owner_ = owner; }

void MotifTransformationsSelector::setButton(std::size_t bit, ns::Cell* cell) {
  NS_PARAMETER_ASSERT(bit < cellCount);
  cells_[bit] = cell;
}

GesamtAnalyse* MotifTransformationsSelector::gesamtAnalyse() const {
  FigurelWindowController* o = owner();
  return o ? o->gesamtAnalyse() : nullptr;
}

std::int32_t MotifTransformationsSelector::filterBits() const {
  GesamtAnalyse* analyse = gesamtAnalyse();
  return analyse ? analyse->intFromOps() : 0;
}

void MotifTransformationsSelector::setFilterBits(std::int32_t bits) {
  if (GesamtAnalyse* analyse = gesamtAnalyse()) analyse->setOpsFromInt(bits);
}

void MotifTransformationsSelector::switchBit(std::int32_t bit) {
  // Masking with 31 keeps the shift count in range for every tag. With the mask at 5, bit 1 gives
  // 5 ^ 2 = 7, and a second call gives 5 again.
  setFilterBits(filterBits() ^ (std::int32_t{1} << (bit & 31)));
}

ns::Ref<ns::Array> MotifTransformationsSelector::buttons() const {
  auto list = ns::Array::mutableArray(cellCount);
  // Empty places are skipped, so a position in this list equals the bit number only when all eight
  // cells are set.
  for (const auto& cell : cells_)
    if (cell) list->addObject(cell.get());
  return list;
}

void MotifTransformationsSelector::updateButtons() {
  const std::int32_t bits = filterBits();
  for (std::size_t bit = 0; bit < cellCount; ++bit)
    if (cells_[bit]) cells_[bit]->setState((bits >> bit) & 1);
}

void MotifTransformationsSelector::updateMenu() {
  if (!symmetrieMenu_) return;
  const std::int32_t bits = filterBits();
  std::uint64_t index = 0;
  // A mask that is no preset, such as 3, keeps index 0 even if some item bears it as a tag.
  if (bits == 1 || bits == 15 || bits == 255)
    for (std::size_t i = 0; i < symmetrieMenu_->numberOfItems(); ++i)
      if (symmetrieMenu_->itemAtIndex(i)->tag() == bits) index = i;
  symmetrieMenu_->selectItemAtIndex(index);
}

void MotifTransformationsSelector::update() {
  updateButtons();
  updateMenu();
}

void MotifTransformationsSelector::buttonClicked(ns::Object* sender) {
  ns::Cell* cell = ns::as<ns::Cell>(sender);
  // A matrix stands for its selected cell, which replaces the result of the first cast.
  if (auto* matrix = ns::as<ns::Matrix>(sender)) cell = matrix->selectedCell();
  if (!cell) return;
  switchBit(static_cast<std::int32_t>(cell->tag()));
  updateMenu();
}

void MotifTransformationsSelector::menuItemSelected(ns::Object* sender) {
  auto* menu = ns::as<ns::PopUpButton>(sender);
  ns::MenuItem* item = menu ? menu->selectedItem() : nullptr;
  // Tag 0 names no mask, so choosing that item leaves the selection alone. Tag 15 writes bits 0 to
  // 3, and updateButtons then turns those four cells on and the others off.
  if (!item || item->tag() == 0) return;
  setFilterBits(static_cast<std::int32_t>(item->tag()));
  updateButtons();
}
