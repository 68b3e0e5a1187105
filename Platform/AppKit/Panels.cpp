#include "Platform/AppKit/Panels.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace ns {
namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString nameFilter(const std::vector<std::string>& types) {
  if (types.empty()) return {};
  QStringList patterns;
  for (const auto& t : types) patterns << "*." + q(t);
  return patterns.join(' ');
}

class QtPanelService final : public PanelService {
 public:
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
    return buttons.size() > 1 ? 1 : 0;
  }

  std::optional<std::string> runOpenPanel(const OpenPanelRequest& r) override {
    QFileDialog dialog(nullptr, q(r.title), q(r.directory));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(r.canChooseDirectories && !r.canChooseFiles ? QFileDialog::Directory
                                                                   : QFileDialog::ExistingFile);
    if (!r.fileName.empty()) dialog.selectFile(q(r.fileName));
    if (auto f = nameFilter(r.fileTypes); !f.isEmpty()) dialog.setNameFilter(f);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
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
};

PanelService*& installed() {
  static PanelService* service = nullptr;
  return service;
}

}  // namespace

PanelService& PanelService::current() {
  static QtPanelService qt;
  return installed() ? *installed() : qt;
}

ScopedPanelService::ScopedPanelService(PanelService& service) : previous_(installed()) {
  installed() = &service;
}

ScopedPanelService::~ScopedPanelService() { installed() = previous_; }

bool runAlertPanel(const std::string& title, const std::string& message,
                   std::vector<std::string> buttons) {
  return PanelService::current().runAlert({title, message, std::move(buttons)}) == 0;
}

}  // namespace ns
