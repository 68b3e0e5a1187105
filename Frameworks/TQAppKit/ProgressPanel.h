#pragma once
// The floating panel shown while a long calculation runs on the main thread:
// an indicator, a message line and a Cancel button. It becomes key only when
// needed; increment: and setString: draw at once, so the panel shows the
// progress although the calculation never returns to the event loop. While
// a calculation polls (KeyDownPoll), Ctrl+period, Esc and Cancel stop it at
// its next step; while events run normally they reach the delegate's abort.
//
// Its delegate is the window's (not retained). Made by the layout "Progress", loaded with a TqOwner
// whose property the layout sets to the panel.

#include <memory>

#include "Platform/AppKit/Event.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/AppKit/ProgressIndicator.h"
#include "Platform/AppKit/Window.h"

class QLabel;
class QPushButton;

class ProgressPanel : public ns::Window {
  NS_CLASS(ProgressPanel)
 public:
  ProgressPanel();  // initWithContentRect:styleMask:backing:defer:
  ~ProgressPanel() override;

  bool performKeyEquivalent(ns::Event* event);
  ns::ProgressIndicator* progressView() const { return myProgressView.get(); }
  void increment(ns::Object* sender);
  void setString(const std::string& text);
  std::string string() const;
  void setIncrement(double incr) { this->incr = incr; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  void cancel();
  ns::Ref<ns::ProgressIndicator> myProgressView;
  QLabel* myText;
  double incr = 1.0;
  QPushButton* cancel_;
  std::unique_ptr<ns::PollInputScope> pollInput_;
};
