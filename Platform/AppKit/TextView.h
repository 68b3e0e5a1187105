#pragma once
// A text view (NSTextView) on a read-only QPlainTextEdit: a text shown
// whole, set and read as one string.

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
  std::string string() const;
  void setString(const std::string& text);

 private:
  QPointer<QPlainTextEdit> edit_;
};

}  // namespace ns
