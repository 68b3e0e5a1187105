#pragma once
// A text view (NSTextView) on a read-only QPlainTextEdit: a text shown
// whole, set and read as one string. The widget lays the text out only when
// it is shown, so long texts cost nothing while nobody looks.

#include <QPointer>
#include <string>

#include "Platform/AppKit/View.h"

class QPlainTextEdit;

namespace ns {

class TextView : public View {
  NS_CLASS(TextView)
 public:
  TextView();
  ~TextView() override;
  QWidget* widget() const override;
  const std::string& string() const { return text_; }
  void setString(const std::string& text);

 private:
  friend class ShowFilter;
  void showText();

  QPointer<QPlainTextEdit> edit_;
  std::string text_;
  bool shown_ = true;  // whether the widget holds text_
};

}  // namespace ns
