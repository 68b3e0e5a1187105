#include "Platform/AppKit/TextView.h"

#include <QPlainTextEdit>

#include "Platform/Foundation/Binding.h"

namespace ns {

NS_REGISTER_CLASS_WITH(TextView, View, 0, [](Class& c) {
  NS_OPERATION(c, "setString:", &TextView::setString);
  NS_OPERATION(c, "string", &TextView::string);
})

TextView::TextView() : edit_(new QPlainTextEdit) { edit_->setReadOnly(true); }

// The widget goes with the view, even from a window.
TextView::~TextView() { delete edit_.data(); }

QWidget* TextView::widget() const { return edit_.data(); }

std::string TextView::string() const { return edit_ ? edit_->toPlainText().toStdString() : ""; }

void TextView::setString(const std::string& text) {
  if (edit_) edit_->setPlainText(QString::fromStdString(text));
}

}  // namespace ns
