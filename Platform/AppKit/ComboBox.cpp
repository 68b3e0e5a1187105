/*
 * Wraps an editable QComboBox so that a picked item and a press of Return both end in send, which
 * passes the action to the target. Methods that change the box raise quiet_ while they do so, and
 * send does nothing as long as it is up. The box may be destroyed by its window first; the
 * QPointer then turns null, changes are ignored and queries give an empty or not-found answer.
 */
#include "Platform/AppKit/ComboBox.h"

#include <QLineEdit>
#include <cstdlib>

#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Binding.h"

namespace ns {

NS_REGISTER_CLASS_WITH(ComboBox, Object, 0, [](Class& c) {
  NS_OPERATION(c, "stringValue", &ComboBox::stringValue);
  NS_OPERATION(c, "indexOfSelectedItem", &ComboBox::indexOfSelectedItem);
})

ComboBox::ComboBox() : box_(new QComboBox) {
  box_->setEditable(true);
  // Without this policy Return would add the typed text to the list.
  box_->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(box_.data(), &QComboBox::activated, box_.data(), [this](int) { send(); });
  QObject::connect(box_->lineEdit(), &QLineEdit::returnPressed, box_.data(), [this] { send(); });
}

ComboBox::~ComboBox() {
  // The box may sit in a window that outlives the combo box; it must not call back.
  delete box_.data();
}

void ComboBox::removeAllItems() {
  if (!box_) return;
  quiet_ = true;
  // Clearing the list also clears the edit line, so the text is saved and put back.
  const QString text = box_->currentText();
  box_->clear();
  box_->setEditText(text);
  quiet_ = false;
}

void ComboBox::addItemWithObjectValue(const std::string& text) {
  if (!box_) return;
  quiet_ = true;
  const QString shown = box_->currentText();
  const int selected = box_->currentIndex();
  box_->addItem(QString::fromStdString(text));
  // Adding to an empty box must not select the new item.
  if (selected < 0) {
    // Qt makes the first item added to an empty box current, which overwrites the text; dropping
    // the index empties the line, so the old text is restored last.
    box_->setCurrentIndex(-1);
    box_->setEditText(shown);
  }
  quiet_ = false;
}

std::size_t ComboBox::numberOfItems() const {
  return box_ ? static_cast<std::size_t>(box_->count()) : 0;
}

std::string ComboBox::itemObjectValueAtIndex(std::size_t i) const {
  return i < numberOfItems() ? box_->itemText(static_cast<int>(i)).toStdString() : "";
}

std::uint64_t ComboBox::indexOfItemWithObjectValue(const std::string& text) const {
  const int i = box_ ? box_->findText(QString::fromStdString(text), Qt::MatchExactly) : -1;
  return i < 0 ? NotFound : static_cast<std::uint64_t>(i);
}

std::uint64_t ComboBox::indexOfSelectedItem() const {
  const int i = box_ ? box_->currentIndex() : -1;
  return i < 0 ? NotFound : static_cast<std::uint64_t>(i);
}

void ComboBox::selectItemAtIndex(std::uint64_t i) {
  if (i >= numberOfItems()) return;
  quiet_ = true;
  box_->setCurrentIndex(static_cast<int>(i));
  quiet_ = false;
}

void ComboBox::deselectItemAtIndex(std::uint64_t i) {
  // Only the item that is selected can be deselected; its text stays in the field.
  if (!box_ || indexOfSelectedItem() != i) return;
  quiet_ = true;
  const QString text = box_->currentText();
  box_->setCurrentIndex(-1);
  box_->setEditText(text);
  quiet_ = false;
}

std::string ComboBox::stringValue() const { return box_ ? box_->currentText().toStdString() : ""; }

void ComboBox::setStringValue(const std::string& text) {
  if (!box_) return;
  quiet_ = true;
  box_->setEditText(QString::fromStdString(text));
  quiet_ = false;
}

int ComboBox::intValue() const { return std::atoi(stringValue().c_str()); }

void ComboBox::setEnabled(bool on) {
  if (box_) box_->setEnabled(on);
}

void ComboBox::enterText(const std::string& text) {
  setStringValue(text);
  // setStringValue has lowered quiet_ again by now, so this send goes through.
  send();
}

void ComboBox::send() {
  if (!quiet_) sendAction(target(), action_, this);
}

}  // namespace ns
