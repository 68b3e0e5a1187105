#pragma once
// A combo box (NSComboBox): a text field with a list of item texts to pick
// from. The text may be one no item holds. Picking an item or finishing an
// edit of the text sends the box's action to its target with the box as
// sender; changes made by the program send nothing.

#include <QComboBox>
#include <QPointer>
#include <string>

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Class.h"

namespace ns {

class ComboBox : public Object {
  NS_CLASS(ComboBox)
 public:
  ComboBox();
  ~ComboBox() override;

  // The box may be placed in a window's layout; it goes with the combo box.
  QComboBox* widget() const { return box_.data(); }

  void removeAllItems();
  void addItemWithObjectValue(const std::string& text);
  std::size_t numberOfItems() const;
  std::string itemObjectValueAtIndex(std::size_t i) const;
  // NotFound when no item holds the text.
  std::uint64_t indexOfItemWithObjectValue(const std::string& text) const;
  // NotFound when no item is selected.
  std::uint64_t indexOfSelectedItem() const;
  // Selecting shows the item's text.
  void selectItemAtIndex(std::uint64_t i);
  void deselectItemAtIndex(std::uint64_t i);

  std::string stringValue() const;
  void setStringValue(const std::string& text);
  // The text's leading integer, 0 when it has none.
  int intValue() const;

  void setEnabled(bool on);
  Object* target() const { return target_.get(); }
  void setTarget(Object* t) { target_ = t; }
  void setAction(std::string a) { action_ = std::move(a); }

  // As if the user typed the text and pressed Return.
  void enterText(const std::string& text);

 private:
  void send();
  QPointer<QComboBox> box_;
  std::string action_;
  Weak<Object> target_;
  bool quiet_ = false;
};

}  // namespace ns
