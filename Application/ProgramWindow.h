#pragma once
// The program's main window and its menu bar: File (New, Open... Ctrl+O,
// Open Recent, Save Ctrl+S, Save As..., Revert to Saved, Close Ctrl+W,
// Preferences..., Quit Ctrl+Q), the coordinator's "Ombrettes", Tools
// (Inspector Ctrl+I, Predicate Finder Ctrl+F, Form Manager Ctrl+Shift+F,
// Script Console Ctrl+Shift+L), the tools to add to a document, and Help
// with the coordinator's Info panel as "About". Document commands reach the
// current document, whose own windows carry its name and edited mark.

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

class Distributor;
class OmbrinoPreferences;
class Preferences;

class ProgramWindow : public QMainWindow {
 public:
  // Quit asks about every edited document and then calls quit.
  ProgramWindow(Distributor& distributor, Preferences& preferences, std::function<void()> quit);

  // The menu bar's action of that path ("File", "Open..."); null when none.
  QAction* action(const QString& menu, const QString& title) const;
  QMenu* openRecentMenu() const { return openRecent_; }

 private:
  void fillOpenRecent();

  QMenu* openRecent_ = nullptr;
};

// The application's coordinator awake with its folder preferences, as the
// program's delegate: what the program's windows stand on.
void awakeProgramCoordinator(Distributor& distributor, OmbrinoPreferences& preferences);

// Opens every file the arguments (those after the program's name) name, as
// File > Open... would: each argument that is no "-Key value" pair. A file
// that cannot be opened gives its one alert; the others still open.
void openFilesNamedIn(const std::vector<std::string>& arguments);
