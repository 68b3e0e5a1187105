// Modal sessions: the nested loop runs until a stop, answers its code and
// the window's own actions run inside it; a window that goes ends its
// session; tests answer sessions through the scoped answerer; matrix cells
// found by tag send the matrix's action.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/Window.h"
#include "Platform/Foundation/Binding.h"

namespace {

// Records the matrix actions it gets.
class MatrixTarget : public ns::Object {
  NS_CLASS(MatrixTarget)
 public:
  std::vector<std::int64_t> tags;
  // Reads the tag from the matrix's selected cell at the moment the action arrives; -1 marks a
  // sender that is no matrix or has no selected cell.
  void edited(ns::Object* sender) {
    auto* m = ns::as<ns::Matrix>(sender);
    tags.push_back(m && m->selectedCell() ? m->selectedCell()->tag() : -1);
  }
};

}  // namespace

NS_REGISTER_CLASS_WITH(MatrixTarget, ns::Object, 0,
                       [](ns::Class& c) { NS_OPERATION(c, "edited:", &MatrixTarget::edited); })

TEST(ModalSession, TheNestedLoopRunsUntilItIsStoppedAndAnswersTheCode) {
  ns::Application& app = ns::Application::shared();
  auto window = ns::make<ns::Window>();
  struct Case {
    const char* what;
    std::function<void()> end;
    std::int64_t code;
  } cases[] = {
      {"stopped with a code", [&] { app.stopModalWithCode(7); }, 7},
      {"stopped", [&] { app.stopModal(); }, ns::Application::ModalResponseStop},
      {"aborted", [&] { app.abortModal(); }, ns::Application::ModalResponseAbort},
      {"its window closed", [&] { window->close(); }, ns::Application::ModalResponseAbort},
  };
  for (const Case& c : cases) {
    bool ranInside = false;
    // Queued before the run because runModalForWindow blocks: the timer can fire only once the
    // nested loop turns. The captures by reference hold because the call returns after the lambda
    // has run.
    QTimer::singleShot(0, [&] {
      ranInside =
          app.modalWindow() == window.get() && window->isVisible() && window->widget()->isModal();
      c.end();
    });
    EXPECT_EQ(app.runModalForWindow(window.get()), c.code) << c.what;
    EXPECT_TRUE(ranInside) << c.what;
    EXPECT_EQ(app.modalWindow(), nullptr) << c.what;
    EXPECT_FALSE(window->widget()->isModal()) << c.what;
    // The next case then starts from a closed window, so its isVisible() check shows that the run
    // itself brings the window up.
    window->close();
  }
  // Without a session a stop changes nothing.
  app.stopModalWithCode(3);
  // No window gives the abort code, and the 3 from the stop above must not turn up here as a
  // leftover answer.
  EXPECT_EQ(app.runModalForWindow(nullptr), ns::Application::ModalResponseAbort);
}

TEST(ModalSession, AnAnswererTakesThePersonsPlace) {
  ns::Application& app = ns::Application::shared();
  auto window = ns::make<ns::Window>();
  std::vector<std::string> shown;
  {
    // While this object lives, a modal run calls the lambda with the window instead of waiting for
    // input; the lambda ends the session with the same stop call a button would use.
    ns::ScopedModalAnswer answer([&](ns::Window& w) {
      shown.push_back(w.title());
      if (w.title() == "confirm") app.stopModalWithCode(1);
    });
    window->setTitle("confirm");
    EXPECT_EQ(app.runModalForWindow(window.get()), 1);
    // One the answerer does not stop is aborted, without a loop.
    window->setTitle("ignored");
    EXPECT_EQ(app.runModalForWindow(window.get()), ns::Application::ModalResponseAbort);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"confirm", "ignored"}));
  window->close();
}

TEST(MatrixCells, TagsFindCellsAndEditsSendTheMatrixAction) {
  auto target = ns::make<MatrixTarget>();
  ns::Matrix boxes(1, 3, ns::Matrix::CellKind::CheckBox);
  ns::Matrix texts(2, 2, ns::Matrix::CellKind::TextField);
  for (std::int64_t i = 0; i < 3; ++i) boxes.cellAtRowColumn(0, i)->setTag(10 + i);
  // Fills row by row: tag 2 lands at row 2 / 2 = 1, column 2 % 2 = 0.
  for (std::int64_t i = 0; i < 4; ++i) texts.cellAtRowColumn(i / 2, i % 2)->setTag(i);
  EXPECT_EQ(boxes.cellWithTag(11), boxes.cellAtRowColumn(0, 1));
  EXPECT_EQ(boxes.cellWithTag(3), nullptr);
  boxes.setTarget(target.get());
  boxes.setAction("edited:");
  texts.setTarget(target.get());
  texts.setAction("edited:");
  // click() toggles the box as a user would, so the state goes from 0 to 1 as well as the action
  // being sent.
  qobject_cast<QCheckBox*>(boxes.cellWithTag(12)->control())->click();
  // The signal is emitted by hand, since no one types or moves the focus in this test.
  emit qobject_cast<QLineEdit*>(texts.cellWithTag(2)->control())->editingFinished();
  // The target reads the selected cell, so these tags also prove that an edit selects its cell
  // before the action goes out.
  EXPECT_EQ(target->tags, (std::vector<std::int64_t>{12, 2}));
  EXPECT_EQ(boxes.cellWithTag(12)->state(), 1);
  texts.cellWithTag(1)->setEnabled(false);
  EXPECT_FALSE(texts.cellWithTag(1)->isEnabled());
  EXPECT_TRUE(texts.cellWithTag(0)->isEnabled());
}
