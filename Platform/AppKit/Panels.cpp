/*
 * Shows alerts and the open, save and print panels as modal Qt dialogs behind the PanelService
 * interface. Callers go through PanelService::current, which answers the service installed by a
 * ScopedPanelService or else the Qt one. Each panel turns its request into a dialog, runs it and
 * gives back a plain value, empty when the user cancels a file or print panel. Folders that count
 * as files are recognised by choosesAsFile, which the open dialog asks both when a folder is
 * entered and when the selection is accepted.
 */
#include "Platform/AppKit/Panels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <filesystem>

namespace ns {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// Types come without a dot: pdf and txt give "*.pdf *.txt". No types give an empty string, for
// which the open panel sets no filter.
QString nameFilter(const std::vector<std::string>& types) {
  if (types.empty()) return {};
  QStringList patterns;
  for (const auto& t : types) patterns << "*." + q(t);
  return patterns.join(' ');
}

// Qt's own open dialog (not the desktop's, whose entering of folders cannot
// be watched): opening a package, by double click or with the open button,
// chooses it instead of entering it.
class OpenDialog final : public QFileDialog {
 public:
  explicit OpenDialog(const OpenPanelRequest& request)
      : QFileDialog(nullptr, q(request.title), q(request.directory)), request_(request) {
    setOption(QFileDialog::DontUseNativeDialog);
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& dir) {
      // Once a package is chosen, later folder changes must not replace it.
      if (!package_) choose(dir);
    });
  }
  const std::optional<std::string>& package() const { return package_; }

  // Only a single selection can be a package; anything else takes Qt's usual course.
  void accept() override {
    const QStringList files = selectedFiles();
    if (files.size() != 1 || !choose(files.front())) QFileDialog::accept();
  }

 private:
  bool choose(const QString& path) {
    if (!choosesAsFile(request_, path.toStdString())) return false;
    package_ = QDir(path).absolutePath().toStdString();
    // Goes straight to QDialog, since QFileDialog::accept would enter the folder instead of
    // closing the dialog.
    QDialog::accept();
    return true;
  }

  // Held by reference, so the request must outlive the dialog.
  const OpenPanelRequest& request_;
  std::optional<std::string> package_;
};

class QtPanelService final : public PanelService {
 public:
  // Answers the index of the clicked button in the request's order. The first button is the
  // default; an empty list gets a single OK.
  std::size_t runAlert(const AlertRequest& r) override {
    QMessageBox box(QMessageBox::Warning, q(r.title), q(r.message));
    std::vector<QPushButton*> buttons;
    for (const auto& b : r.buttons)
      buttons.push_back(
          box.addButton(q(b), buttons.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    if (buttons.empty()) buttons.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(buttons.front());
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
      if (box.clickedButton() == buttons[i]) return i;
    // Without a match the answer is the second button if there is one, so that a dismissed alert
    // does not pass for the first choice.
    return buttons.size() > 1 ? 1 : 0;
  }

  std::optional<std::string> runOpenPanel(const OpenPanelRequest& r) override {
    OpenDialog dialog(r);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(r.canChooseDirectories && !r.canChooseFiles ? QFileDialog::Directory
                                                                   : QFileDialog::ExistingFile);
    if (!r.fileName.empty()) dialog.selectFile(q(r.fileName));
    if (auto f = nameFilter(r.fileTypes); !f.isEmpty()) dialog.setNameFilter(f);
    if (dialog.exec() != QDialog::Accepted) return {};
    // The package comes first because the dialog may by then have entered the folder, and its
    // selection need not name the package.
    if (dialog.package()) return dialog.package();
    if (dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
  }

  std::optional<std::string> runSavePanel(const SavePanelRequest& r) override {
    QFileDialog dialog(nullptr, q(r.title), q(r.directory));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!r.requiredFileType.empty()) {
      dialog.setDefaultSuffix(q(r.requiredFileType));
      dialog.setNameFilter(nameFilter({r.requiredFileType}));
    }
    if (!r.fileName.empty()) dialog.selectFile(q(r.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front().toStdString();
  }

  std::optional<PrintDestination> runPrintPanel(const PrintPanelRequest& r) override {
    // Without a printer the base class offers a PDF file instead, through this class's own save
    // panel.
    if (QPrinterInfo::availablePrinters().isEmpty()) return PanelService::runPrintPanel(r);
    QPrinter printer;
    printer.setDocName(q(r.jobName));
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(q(r.title));
    if (dialog.exec() != QDialog::Accepted) return {};
    // Just one half of the destination is filled: the file for PDF output, else the printer's
    // name.
    if (printer.outputFormat() == QPrinter::PdfFormat)
      return PrintDestination{{}, printer.outputFileName().toStdString()};
    return PrintDestination{printer.printerName().toStdString(), {}};
  }
};

// Returns a reference to the slot so that ScopedPanelService can assign to it.
PanelService*& installed() {
  static PanelService* service = nullptr;
  return service;
}

}  // namespace

// A folder counts as a file when files may be chosen, packages are not treated as directories and
// its extension is among the request's types. With the type "ombrette", the folder "Tool.ombrette"
// is chosen and "Tool" is entered. The comparison heeds case.
bool choosesAsFile(const OpenPanelRequest& request, const std::string& path) {
  if (!request.canChooseFiles || request.treatsPackagesAsDirectories) return false;
  auto folder = std::filesystem::path(path).lexically_normal();
  if (!folder.has_filename()) folder = folder.parent_path();  // "Tool.ombrette/"
  std::error_code failed;
  // The error code keeps a missing or unreadable path from throwing; it just answers false.
  if (!std::filesystem::is_directory(folder, failed)) return false;
  const std::string extension = folder.extension().string();
  // The extension includes its dot, so fewer than 2 characters means none, or a name that ends in
  // a dot.
  if (extension.size() < 2) return false;
  return std::find(request.fileTypes.begin(), request.fileTypes.end(), extension.substr(1)) !=
         request.fileTypes.end();
}

std::optional<PrintDestination> PanelService::runPrintPanel(const PrintPanelRequest& r) {
  // The job name "Report" suggests "Report.pdf".
  std::optional<std::string> file = runSavePanel({r.title, "pdf", false, {}, r.jobName + ".pdf"});
  if (!file) return {};
  return PrintDestination{{}, *file};
}

PanelService& PanelService::current() {
  static QtPanelService qt;
  return installed() ? *installed() : qt;
}

// Scopes must end in the reverse order of their start, as each puts back the service it found. The
// service is not owned and must outlive the scope.
ScopedPanelService::ScopedPanelService(PanelService& service) : previous_(installed()) {
  installed() = &service;
}

ScopedPanelService::~ScopedPanelService() { installed() = previous_; }

// True only for the first button, so the confirming choice belongs at the front of the list.
bool runAlertPanel(const std::string& title, const std::string& message,
                   std::vector<std::string> buttons) {
  return PanelService::current().runAlert({title, message, std::move(buttons)}) == 0;
}

}  // namespace ns
