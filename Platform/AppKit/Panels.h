#pragma once
// Modal alerts and open/save panels behind one interface, so that the
// program shows Qt dialogs while tests answer them without a person.
//
// The service in use is process-wide; ScopedPanelService installs another
// one (a test's answerer) for its lifetime.

#include <optional>
#include <string>
#include <vector>

namespace ns {

struct AlertRequest {
  std::string title;
  std::string message;
  std::vector<std::string> buttons;  // the first is the default button
};

struct OpenPanelRequest {
  std::string title;
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  // Whether a package (a folder named with one of fileTypes, such as a
  // bundle) is entered; otherwise it is chosen as a file.
  bool treatsPackagesAsDirectories = false;
  std::string directory;  // empty: no initial folder
  std::string fileName;
  std::vector<std::string> fileTypes;  // extensions without dot; empty: any
};

struct SavePanelRequest {
  std::string title;
  std::string requiredFileType;  // empty: any
  bool treatsPackagesAsDirectories = false;
  std::string directory;
  std::string fileName;
};

struct PrintPanelRequest {
  std::string title;
  std::string jobName;  // also the name a PDF file is offered under
};

// Where a print goes: a printer by name, or a PDF file when pdfFile is set.
struct PrintDestination {
  std::string printerName;
  std::string pdfFile;
};

// Whether the panel of the request chooses the folder at path as a file
// rather than entering it.
bool choosesAsFile(const OpenPanelRequest& request, const std::string& path);

class PanelService {
 public:
  virtual ~PanelService() = default;
  // The index of the button chosen.
  virtual std::size_t runAlert(const AlertRequest& request) = 0;
  // The chosen path, or nothing on cancel.
  virtual std::optional<std::string> runOpenPanel(const OpenPanelRequest& request) = 0;
  virtual std::optional<std::string> runSavePanel(const SavePanelRequest& request) = 0;
  // The destination chosen, or nothing on cancel. Here the panel offers PDF
  // output only, through the save panel; the Qt service offers its printers
  // when there are any.
  virtual std::optional<PrintDestination> runPrintPanel(const PrintPanelRequest& request);

  // The service in use: Qt dialogs unless one was installed.
  static PanelService& current();
};

// Installs a service for the lifetime of the guard.
class ScopedPanelService {
 public:
  explicit ScopedPanelService(PanelService& service);
  ~ScopedPanelService();
  ScopedPanelService(const ScopedPanelService&) = delete;
  ScopedPanelService& operator=(const ScopedPanelService&) = delete;

 private:
  PanelService* previous_;
};

// Shows an alert through the current service and answers whether the
// default (first) button was chosen.
bool runAlertPanel(const std::string& title, const std::string& message,
                   std::vector<std::string> buttons);

}  // namespace ns
