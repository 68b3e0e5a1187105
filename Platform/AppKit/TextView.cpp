#include "Platform/AppKit/TextView.h"

#include <QEvent>
#include <QPlainTextEdit>

#include "Platform/Foundation/Binding.h"

namespace ns {

NS_REGISTER_CLASS_WITH(TextView, View, 0,
                       [](Class& c) { NS_OPERATION(c, "setString:", &TextView::setString); })

// Puts the text into the widget when the widget is shown.
class ShowFilter : public QObject {
 public:
  ShowFilter(TextView& view, QObject* parent) : QObject(parent), view_(view) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) view_.showText();
    return false;
  }

 private:
  TextView& view_;
};

TextView::TextView() : edit_(new QPlainTextEdit) {
  edit_->setReadOnly(true);
  edit_->installEventFilter(new ShowFilter(*this, edit_));
}

// The widget goes with the view, even from a window.
TextView::~TextView() { delete edit_.data(); }

QWidget* TextView::widget() const { return edit_.data(); }

void TextView::setString(const std::string& text) {
  text_ = text;
  shown_ = false;
  if (edit_ && edit_->isVisible()) showText();
}

void TextView::showText() {
  if (shown_ || !edit_) return;
  edit_->setPlainText(QString::fromStdString(text_));
  shown_ = true;
}

}  // namespace ns
