// The Qt open panel chooses a folder named like one of the requested file
// types (a bundle) as a file instead of entering it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Platform/AppKit/Panels.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;

namespace {

namespace fs = std::filesystem;

// Lays out one path for each way of matching: a folder with a requested extension, one with none,
// one with an extension nobody asked for, and a plain file with a requested extension.
class OpenPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root / "Tool.ombrette" / "Contents");
    fs::create_directories(root / "Plain");
    fs::create_directories(root / "Plain.other");
    std::ofstream(root / "notes.ombrette") << "a file";
    request.directory = root.string();
    request.fileTypes = {"ombrette", "bundle"};
  }

  // Runs the Qt panel; once it is up, do is handed the dialog.
  std::optional<std::string> runWhileUp(std::function<void(QFileDialog&)> act) {
    // runOpenPanel blocks until the dialog closes, so a timer started beforehand has to reach the
    // dialog from inside its event loop. It looks every 5 ms until a modal file dialog is active.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      // Stopped before act runs, so that act is called once even if it lets events through.
      poll->stop();
      poll->deleteLater();
      act(*dialog);
      // A panel that failed to finish is closed rather than left waiting.
      QTimer::singleShot(2000, dialog, [dialog] { dialog->reject(); });
    });
    poll->start(5);
    return PanelService::current().runOpenPanel(request);
  }

  // Must stay above root: members are initialised in the order they are declared, and root is
  // taken from this folder's path.
  TemporaryFolder folder;
  const fs::path root = folder.path();
  OpenPanelRequest request;
};

}  // namespace

TEST_F(OpenPanel, FoldersNamedAsARequestedTypeAreChosenAsFiles) {
  struct Case {
    const char* name;
    bool treatsPackagesAsDirectories, canChooseFiles, chosen;
  } cases[] = {
      {"Tool.ombrette", false, true, true},     {"Tool.ombrette", true, true, false},
      {"Tool.ombrette", false, false, false},   {"Plain", false, true, false},
      {"Plain.other", false, true, false},      {"notes.ombrette", false, true, false},
      {"Missing.ombrette", false, true, false}, {"Tool.ombrette/", false, true, true},
  };
  // A path is chosen as a file when it is an existing folder with a requested extension, files may
  // be chosen and packages are not treated as directories. A trailing slash makes no difference.
  for (const auto& c : cases) {
    request.treatsPackagesAsDirectories = c.treatsPackagesAsDirectories;
    request.canChooseFiles = c.canChooseFiles;
    EXPECT_EQ(choosesAsFile(request, (root / c.name).string()), c.chosen) << c.name;
  }
  // With no types requested, no extension can match, so even the bundle is an ordinary folder.
  request.fileTypes.clear();
  EXPECT_FALSE(choosesAsFile(request, (root / "Tool.ombrette").string()));
}

TEST_F(OpenPanel, TheQtPanelAnswersABundleOpenedAndEntersAPlainFolder) {
  const std::string bundle = (root / "Tool.ombrette").string();
  const std::string plain = (root / "Plain").string();
  auto open = [](const std::string& path) {
    // The path is captured by value because open has returned by the time the dialog is up.
    return [path](QFileDialog& d) {
      d.selectFile(QString::fromStdString(path));
      // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
      // dialog's own handling still runs.
      static_cast<QDialog&>(d).accept();  // the open button
    };
  };
  EXPECT_EQ(runWhileUp(open(bundle)), bundle);
  // What a double click announces.
  EXPECT_EQ(
      runWhileUp([&](QFileDialog& d) { emit d.directoryEntered(QString::fromStdString(bundle)); }),
      bundle);
  std::string entered;
  EXPECT_EQ(runWhileUp([&](QFileDialog& d) {
              open(plain)(d);
              // Accepting a plain folder enters it and leaves the dialog open, so the directory is
              // read before reject ends the run with no answer.
              entered = d.directory().absolutePath().toStdString();
              d.reject();
            }),
            std::nullopt);
  EXPECT_EQ(entered, plain);
}
