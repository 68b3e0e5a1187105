// The viewer started on the text panel's model, with a stand-in that
// records how it was started: program and arguments without a shell, an
// environment of the class path and the display, the model written in
// Latin 1 into the user's own folder, viewers reaped when they end and
// ended when the panel goes; and every refusal, which starts nothing.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "Figurel/GesamtAnalyse.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/Foundation/Latin1.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/ArcolPatchFixture.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

using ns::Object;
using ns::Ref;

// Runs pending Qt events and asks the condition about every 10 ms, for at most 20 seconds, so a
// viewer that never starts fails its test instead of hanging it. The condition is asked once more
// after the loop, so a change that arrives in the last round still counts.
bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 20000) {
    QApplication::processEvents();
    ::usleep(10000);
  }
  return done();
}

// Sets or clears an environment variable for one test.
class ScopedVariable {
 public:
  // Keeps the name as a pointer, so the name must outlive the object; the tests pass literals.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before the variable changes, because setenv and unsetenv may
    // invalidate what getenv returned. A variable that was unset leaves old_ empty, and the
    // destructor then unsets it again instead of leaving it as an empty string.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class ArcolPatchViewer : public ArcolPatchFixture {
 protected:
  void SetUp() override {
    ArcolPatchFixture::SetUp();
    ASSERT_NE(loadArcolPatch(), nullptr);
    formatter = panel->perform("jvxFormatter");
    for (const char* jar : {"javaview.jar", "jvx.jar", "vgpapp.jar"})
      codeBase.write(std::string("jars/") + jar, "");
    formatter->perform("setViewerProgram:", {ns::String::with(VIEWER_STAND_IN)});
    textControl("codeBaseField")->setStringValue(codeBase.path().string());
    // A melody model with a text beyond Latin 1.
    auto m = ns::make<Melodie>();
    // A space parts the tones and a comma the values of a tone. The first text ends in U+00E9,
    // which Latin 1 holds as one byte; the second is U+20AC, which it cannot hold, so the model
    // needs a character reference for it.
    m->initWithStringToneSeparationValueSeparation("0,60,caf\xc3\xa9 1,62,\xe2\x82\xac", " ", ",");
    ns::as<GesamtAnalyse>(analysis())->setOriginalMelodieAtIndex(m.get(), 0);
    textControl("jvxSwitch")->setState(1);
    show("showMelodies:");
  }
  // Sends the shown text to the viewer as the panel's button does.
  bool send() {
    // Alerts of an earlier send are dropped, so whatever the list holds afterwards belongs to this
    // send; the refusal test counts on finding exactly one.
    panels.alerts.clear();
    return ns::sendAction(panel.get(), "showTextInJavaView:", nullptr);
  }
  std::vector<std::string> record() const {
    std::vector<std::string> lines;
    std::string text = codeBase.read("record");
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return lines;
  }
  bool recorded() const { return std::filesystem::exists(codeBase / "record"); }
  std::size_t running() const {
    return ns::as<ns::Array>(formatter->perform("tasks").get())->count();
  }
  // Follows TMPDIR through temp_directory_path, so the answer changes with the variable. The user
  // id in the name gives each user a folder of their own.
  static std::string modelFolder() {
    return std::filesystem::temp_directory_path().string() + "/ArcolPatch-" +
           std::to_string(::getuid());
  }

  TemporaryFolder codeBase;
  Ref<Object> formatter;
};

TEST_F(ArcolPatchViewer, StartsTheProgramOnTheModelWithItsClassPathAndDisplay) {
  const ScopedVariable display("DISPLAY", ":43");
  const ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  const ScopedVariable runtime("XDG_RUNTIME_DIR", "/run/user/test");
  // Set in the test's own process to prove that it is not handed on: the environment below is
  // compared as a whole, so one extra entry fails the test.
  const ScopedVariable secret("VIEWER_SECRET", "not for the viewer");
  ASSERT_TRUE(send()) << (panels.alerts.empty() ? "" : panels.alerts.front().message);
  ASSERT_TRUE(waitFor([&] { return recorded(); }));
  const std::vector<std::string> lines = record();
  const std::string base = codeBase.path().string();
  const std::string model = modelFolder() + "/orbit.jvx";
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6),
            (std::vector<std::string>{"--", "javaview", "CodeBase=" + base, model, "--"}));
  std::vector<std::string> environment;
  std::size_t i = 6;
  for (; i < lines.size() && lines[i] != "--"; ++i) environment.push_back(lines[i]);
  // The order of environment entries carries no meaning, so they are sorted to match the
  // alphabetical list expected.
  std::sort(environment.begin(), environment.end());
  EXPECT_EQ(environment,
            (std::vector<std::string>{"CLASSPATH=" + base + "/jars/javaview.jar:" + base +
                                          "/jars/jvx.jar:" + base + "/jars/vgpapp.jar",
                                      "DISPLAY=:43", "XDG_RUNTIME_DIR=/run/user/test"}));
  // The model file holds the shown text in the encoding it declares.
  const std::string shown = textControl<ns::TextView>("textView")->string();
  const std::string bytes = codeBase.read("record");
  // The model's bytes follow the last "--" line, and the 4 skips that line with both its line
  // feeds. They are taken from the raw record rather than from record(), so line endings are
  // compared too.
  EXPECT_EQ(bytes.substr(bytes.rfind("\n--\n") + 4), ns::encodeLatin1(shown));
  // U+20AC is 8364 in decimal.
  EXPECT_NE(shown.find("&#8364;"), std::string::npos);
  struct stat folder {};
  ASSERT_EQ(::stat(modelFolder().c_str(), &folder), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // Ended viewers are reaped.
  EXPECT_TRUE(waitFor([&] { return running() == 0; }));
}

TEST_F(ArcolPatchViewer, ViewersStillRunningEndWithThePanel) {
  // Written before the sends, so that both viewers are still running when they are counted.
  codeBase.write("linger", "");
  ASSERT_TRUE(send());
  ASSERT_TRUE(send());
  ASSERT_TRUE(waitFor([&] { return recorded(); }));
  EXPECT_EQ(running(), 2u);
  // The test's own reference keeps the list of process ids readable after the formatter is gone.
  const Ref<ns::Array> ids(ns::as<ns::Array>(formatter->perform("tasks").get()));
  // The plug-in goes, and its panel with the writer.
  formatter = nullptr;
  // The test drops its references before closing the plug-in; one left over could keep the writer,
  // and with it the viewers, alive.
  panel = nullptr;
  controller = nullptr;
  window = text = nullptr;
  driver->closeOmbrette();
  tools = nullptr;
  QApplication::processEvents();
  for (const auto& id : *ids) {
    const auto pid = static_cast<pid_t>(ns::as<ns::Number>(id.get())->longLongValue());
    // Signal 0 delivers nothing and just asks whether the process exists. An ended process that
    // nobody has waited for still exists, so this demands that the viewers were reaped as well as
    // ended.
    EXPECT_NE(::kill(pid, 0), 0) << pid;
  }
}

TEST_F(ArcolPatchViewer, RefusalsNameWhatIsMissingAndStartNothing) {
  const std::string base = codeBase.path().string();
  const TemporaryFolder other;
  other.write("file", "");
  const std::string ownFolder = other / ("ArcolPatch-" + std::to_string(::getuid()));
  // Each case spoils one condition of a start that would otherwise succeed, and names the message
  // expected for it. With TMPDIR naming a plain file, for example, making a folder beneath it
  // fails with ENOTDIR.
  const struct {
    std::function<void()> setUp;
    std::string message;
  } cases[] = {
      {[&] { formatter->perform("setViewerProgram:", {ns::String::with("/nonexistent/java")}); },
       "The viewer program /nonexistent/java is missing or cannot be run."},
      {[&] { std::filesystem::remove(codeBase / "jars/jvx.jar"); },
       "The viewer's jar " + base + "/jars/jvx.jar is missing."},
      {[&] { textControl("codeBaseField")->setStringValue("JavaView"); },
       "The viewer's code base \"JavaView\" is not an absolute folder."},
      {[&] { textControl("codeBaseField")->setStringValue(base + "/jars/vgpapp.jar"); },
       "The viewer's code base \"" + base + "/jars/vgpapp.jar\" is not an absolute folder."},
      {[&] {
         // All three jars exist under "a:b", so the colon is the one thing left to refuse.
         for (const char* jar : {"javaview.jar", "jvx.jar", "vgpapp.jar"})
           codeBase.write(std::string("a:b/jars/") + jar, "");
         textControl("codeBaseField")->setStringValue(base + "/a:b");
       },
       "The viewer's code base \"" + base + "/a:b\" holds \":\", which the class path cannot."},
      {[&] { ::setenv("TMPDIR", (other / "file").c_str(), 1); },
       "The folder " + other / "file" + "/ArcolPatch-" + std::to_string(::getuid()) +
           " for the viewer's model cannot be made: " + std::strerror(ENOTDIR) + "."},
      {[&] {
         ::setenv("TMPDIR", other.path().c_str(), 1);
         // The folder exists before the send, and chmod sets its mode afterwards because the mode
         // given at creation passes through the umask.
         std::filesystem::create_directory(ownFolder);
         ::chmod(ownFolder.c_str(), 0755);
       },
       "The folder " + ownFolder +
           " for the viewer's model is not a folder that only you may use."},
  };
  for (const auto& c : cases) {
    // Sets TMPDIR to the value it already has, if any; its purpose is the destructor, which undoes
    // what the case's setUp does to the variable.
    const ScopedVariable temporary("TMPDIR", std::getenv("TMPDIR"));
    formatter->perform("setViewerProgram:", {ns::String::with(VIEWER_STAND_IN)});
    textControl("codeBaseField")->setStringValue(base);
    c.setUp();
    EXPECT_FALSE(send()) << c.message;
    ASSERT_EQ(panels.alerts.size(), 1u) << c.message;
    EXPECT_EQ(panels.alerts.front().message, c.message);
    EXPECT_FALSE(recorded()) << c.message;
    // Puts back the jar that the second case removes, so the later cases fail for their own
    // reason.
    codeBase.write("jars/jvx.jar", "");
  }
  // "~" is the home folder; the program stays the one a caller names.
  const ScopedVariable home("HOME", codeBase.path().parent_path().c_str());
  // HOME is the parent of the code base, so "~/" and the folder's own name lead back to the same
  // path.
  textControl("codeBaseField")->setStringValue("~/" + codeBase.path().filename().string());
  ASSERT_TRUE(send()) << panels.alerts.front().message;
  ASSERT_TRUE(waitFor([&] { return recorded(); }));
  EXPECT_EQ(record()[3], "CodeBase=" + base);
}

TEST_F(ArcolPatchViewer, TheViewerProgramIsJavaUnlessATestNamesAnother) {
  const Ref<Object> made = ns::Class::named("JVXFormatter")->instantiate();
  EXPECT_EQ(made->perform("viewerProgram")->description(), "/usr/bin/java");
}

}  // namespace
