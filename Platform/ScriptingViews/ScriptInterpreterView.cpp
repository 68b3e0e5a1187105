#include "Platform/ScriptingViews/ScriptInterpreterView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Scripting/ScriptError.h"

namespace ns::script {

NS_REGISTER_CLASS_WITH(ScriptInterpreterView, View, 0, [](Class& c) {
  NS_OPERATION(c, "interpreter", &ScriptInterpreterView::interpreter);
  NS_CLASS_OPERATION(c, "label", &ScriptInterpreterView::label);
})

namespace {

// Up and Down in the input line walk the history.
class HistoryKeys : public QObject {
 public:
  HistoryKeys(std::function<void(int)> recall, QObject* parent)
      : QObject(parent), recall_(std::move(recall)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down) return false;
    recall_(key == Qt::Key_Up ? -1 : 1);
    return true;
  }

 private:
  std::function<void(int)> recall_;
};

}  // namespace

ScriptInterpreterView::ScriptInterpreterView(const QRect& frame) : widget_(new QWidget) {
  widget_->setGeometry(frame);
  output_ = new QPlainTextEdit(widget_);
  output_->setReadOnly(true);
  input_ = new QLineEdit(widget_);
  input_->setPlaceholderText("Lua");
  stop_ = new QPushButton("Stop", widget_);
  auto* line = new QHBoxLayout;
  line->addWidget(input_, 1);
  line->addWidget(stop_);
  auto* layout = new QVBoxLayout(widget_);
  layout->addWidget(output_, 1);
  layout->addLayout(line);

  input_->installEventFilter(new HistoryKeys([this](int step) { recall(step); }, input_));
  QObject::connect(input_, &QLineEdit::returnPressed, [this] {
    if (interpreter_->isRunning()) return;  // one line at a time; Stop ends it
    const std::string text = input_->text().toStdString();
    input_->clear();
    runLine(text);
  });
  QObject::connect(stop_, &QPushButton::clicked, [this] { interpreter_->requestStop(); });

  interpreter_->setOwner(this);
  interpreter_->setOutput([this](std::string_view text) { append(text); });
  // While a script runs: repaint, let only this console take input, and
  // turn Stop, Ctrl+period and Esc into a stop request.
  interpreter_->setPauseHook([this] {
    if (!widget_) return;
    PollInputScope console(widget_->window());
    if (calculationShouldStop()) interpreter_->requestStop();
  });
}

ScriptInterpreterView::~ScriptInterpreterView() {
  interpreter_->setOwner(nullptr);
  interpreter_->setOutput(nullptr);
  interpreter_->setPauseHook(nullptr);
  if (deferWidgetDeletion_ && widget_)
    widget_->deleteLater();
  else
    delete widget_.data();
}

void ScriptInterpreterView::runLine(const std::string& line) {
  if (line.empty() || interpreter_->isRunning()) return;
  // The line may close what holds this console: the console goes when the
  // line is done, and its widget once the key that entered the line is.
  const Ref<ScriptInterpreterView> keep(this);
  const auto last = scopeExit([this] { deferWidgetDeletion_ = retainCount() == 1; });
  history_.push_back(line);
  recalled_ = history_.size();
  append("> " + line + "\n");
  Ref<Object> result = interpreter_->execute(line);
  // A failure has written itself already.
  if (result && !as<ScriptError>(result.get())) append(result->description() + "\n");
}

void ScriptInterpreterView::recall(int step) {
  if (history_.empty()) return;
  const long at = std::clamp<long>(long(recalled_) + step, 0, long(history_.size()));
  recalled_ = std::size_t(at);
  input_->setText(recalled_ < history_.size() ? QString::fromStdString(history_[recalled_]) : "");
}

void ScriptInterpreterView::append(std::string_view text) {
  if (!widget_) return;  // its children went with it
  output_->moveCursor(QTextCursor::End);
  output_->insertPlainText(QString::fromUtf8(text.data(), qsizetype(text.size())));
  output_->moveCursor(QTextCursor::End);
}

std::string ScriptInterpreterView::outputText() const {
  return widget_ ? output_->toPlainText().toStdString() : std::string();
}

}  // namespace ns::script
