#pragma once
// The interpreter's console (class "ScriptInterpreterView"): an output pane,
// an input line with its history (Up and Down), and Stop. Return runs the
// line in the view's own interpreter and shows its result or error. While
// a script runs the interface repaints and only this console takes input;
// Stop, Ctrl+period and Esc end the script at its next hook; Return starts
// no second line while one runs. A line may close what holds the console:
// the console is its interpreter's owner and lives until the line is done.
// It is an AppKit view, so code that finds it by name can place its widget.

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <string>
#include <vector>

#include "Platform/AppKit/View.h"
#include "Platform/Scripting/ScriptInterpreter.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace ns::script {

class ScriptInterpreterView : public View {
  NS_CLASS(ScriptInterpreterView)
 public:
  ScriptInterpreterView() : ScriptInterpreterView(QRect(0, 0, 480, 320)) {}
  explicit ScriptInterpreterView(const QRect& frame);
  ~ScriptInterpreterView() override;

  ScriptInterpreter* interpreter() const { return interpreter_.get(); }
  QWidget* widget() const override { return widget_; }
  // The label of the tab that holds the console.
  static std::string label() { return "Script"; }

  // Runs a line as typed into the input.
  void runLine(const std::string& line);
  std::string outputText() const;
  QLineEdit* input() const { return input_; }
  QPushButton* stopButton() const { return stop_; }

 private:
  void append(std::string_view text);
  void recall(int step);

  Ref<ScriptInterpreter> interpreter_ = make<ScriptInterpreter>();
  QPointer<QWidget> widget_;
  QPlainTextEdit* output_ = nullptr;
  QLineEdit* input_ = nullptr;
  QPushButton* stop_ = nullptr;
  std::vector<std::string> history_;
  std::size_t recalled_ = 0;
  bool deferWidgetDeletion_ = false;
};

}  // namespace ns::script
