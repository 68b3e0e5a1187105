// What the program answers before it opens a window: help, version, and a
// missing display, for the arguments and environments a user starts it with;
// and the program itself on a display that cannot be opened.
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Application/LaunchCheck.h"

namespace {

// One start of the program. The arguments follow the program name, and env is the whole
// environment the check gets to see, so a variable left out of it counts as unset.
struct Case {
  const char* name;
  std::vector<const char*> args;
  std::map<std::string, std::string> env;
  const char* expected;  // a part of the text, or null when the program starts
  // Compared only in rows that expect a text. A row with null there must yield no answer at all,
  // so it has no status to check.
  int status;
};

TEST(LaunchCheck, ArgumentsAndDisplays) {
  const std::map<std::string, std::string> x11{{"DISPLAY", ":0"}};
  const Case cases[] = {
      {"help", {"--help"}, {}, "Usage: OmbrinoApp", 0},
      {"short help", {"-h"}, {}, "Usage: OmbrinoApp", 0},
      {"version after a file", {"a.mid", "--version"}, x11, "Ombrino " TQ_VERSION, 0},
      {"no display", {"a.mid"}, {}, "OmbrinoApp: no display", 1},
      {"empty display", {}, {{"DISPLAY", ""}}, "no display", 1},
      {"desktop platform without display", {}, {{"QT_QPA_PLATFORM", "xcb"}}, "no display", 1},
      {"wayland platform without display", {}, {{"QT_QPA_PLATFORM", "wayland"}}, "no display", 1},
      {"x11", {"a.mid"}, x11, nullptr, 0},
      {"wayland", {}, {{"WAYLAND_DISPLAY", "wayland-0"}}, nullptr, 0},
      {"offscreen", {"-Key", "value"}, {{"QT_QPA_PLATFORM", "offscreen"}}, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv{"OmbrinoApp"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // The lookup reads the row's map instead of the real environment, so the display of the
    // machine running the tests has no say. It returns null for an unset variable and a pointer to
    // an empty string for DISPLAY="", which keeps the "empty display" row distinct from "no
    // display".
    auto check = LaunchCheck::beforeStart(static_cast<int>(argv.size()), argv.data(),
                                          [&](const char* key) -> const char* {
                                            auto it = c.env.find(key);
                                            return it == c.env.end() ? nullptr : it->second.c_str();
                                          });
    if (!c.expected) {
      EXPECT_FALSE(check);
      continue;
    }
    // An assertion rather than an expectation, because the lines below dereference the answer.
    ASSERT_TRUE(check);
    EXPECT_NE(check->text.find(c.expected), std::string::npos) << check->text;
    EXPECT_EQ(check->status, c.status);
    EXPECT_EQ(check->toStandardError, c.status != 0);
    EXPECT_EQ(check->text.back(), '\n');
    // A refusal must be exactly one line, its newline last. Help and version have status 0 and may
    // run longer.
    if (c.status) {
      EXPECT_EQ(std::count(check->text.begin(), check->text.end(), '\n'), 1);
    }
  }
}

TEST(LaunchCheck, ADisplayThatCannotBeOpenedEndsTheStartWithOneLine) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Either variable, inherited from the machine running the test, could lead Qt to a platform
  // other than the X11 display set below.
  env.remove("QT_QPA_PLATFORM");
  env.remove("WAYLAND_DISPLAY");
  env.insert("DISPLAY", ":64999");  // no server answers there
  program.setProcessEnvironment(env);
  program.start(QString(TQ_STAGE_DIR) + "/bin/OmbrinoApp", {});
  // A program that opened its window would keep running, so the wait would time out after 30
  // seconds and fail here.
  ASSERT_TRUE(program.waitForFinished(30000));
  // Tells an orderly exit with status 1 from an abort, which is how Qt itself ends when no
  // platform plugin can be initialised.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  const QString err = QString::fromUtf8(program.readAllStandardError());
  EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
  EXPECT_TRUE(err.contains("cannot open the display :64999")) << err.toStdString();
  EXPECT_TRUE(program.readAllStandardOutput().isEmpty());
}

}  // namespace
