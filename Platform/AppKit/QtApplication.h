#pragma once
// The Qt side of the application object: the program's QApplication. Its
// notify is the last net under every event handler and filter, so that what
// they raise is reported as an action's failure is and the event loop goes on.
// It ignores SIGXFSZ, so that a write past the file-size limit fails and is
// reported instead of ending the program.

#include <QApplication>

namespace ns {

class QtApplication : public QApplication {
 public:
  QtApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace ns
