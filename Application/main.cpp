// The program: a Qt application with the workbench's main window.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Ombrino");
  QMainWindow window;
  window.setWindowTitle("Ombrino");
  auto* file = window.menuBar()->addMenu("File");
  file->addAction("Quit", QKeySequence::Quit, &app, &QApplication::quit);
  window.resize(900, 600);
  window.show();
  return app.exec();
}
