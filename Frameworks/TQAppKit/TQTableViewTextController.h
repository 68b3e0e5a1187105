#pragma once
// The panel that shows and sets how a table is written as text: record and
// field separators (edited as free text, Tab and Return included), the
// title line, the underline text, and a sample of the text form. Its
// settings reach the sample table and the selected sub-tables it shows, never
// the controller's own table. Layout: "TQTableViewTextController".

#include "Frameworks/TQAppKit/TQTableData.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TQTableDataViewController;
namespace ns {
class Window;
}

class TQTableViewTextController : public ns::Object {
  NS_CLASS(TQTableViewTextController)
 public:
  // The widgets its layout makes.
  struct Outlets {
    QPlainTextEdit* recordSeparatorTextView = nullptr;
    QPlainTextEdit* fieldSeparatorTextView = nullptr;
    QLineEdit* textWithUnderlineTextField = nullptr;
    QCheckBox* textWithTitlesSwitch = nullptr;
    QCheckBox* textWithUnderlineSwitch = nullptr;
    QPlainTextEdit* sampleTextView = nullptr;
    QLabel* sampleTextViewInfoTextField = nullptr;
  };

  TQTableViewTextController();  // init: the sample table
  ~TQTableViewTextController() override;

  TQTableDataViewController* tableDataViewController() const { return controller_.get(); }
  void setTableDataViewController(TQTableDataViewController* c);
  ns::Window* window() const { return window_.get(); }
  const Outlets& outlets() const { return outlets_; }
  void connectLayout(ns::Window* window, const Outlets& outlets);
  TQTableData* sampleTableData() const { return sample_.get(); }

  // An empty separator keeps the table's old one: it would never split.
  void setValuesToTableData(TQTableData& table) const;
  void setFieldsFromTableData(const TQTableData& table);
  void updateSampleTextViewFromTableData(const TQTableData& table);
  void okPressed(ns::Object* sender);
  void revertPressed(ns::Object* sender);
  void testPressed(ns::Object* sender);

 private:
  ns::Ref<TQTableDataViewController> controller_;
  ns::Ref<TQTableData> sample_;
  ns::Ref<ns::Window> window_;
  Outlets outlets_;
};
