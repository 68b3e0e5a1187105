// The batch script of docs/motifs.md, run in a script interpreter with the
// motif library loaded, as a user runs it in a plug-in's console: the
// classes are found by name, and the log file it names holds its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Figurel/NewBatchAnalyse.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyListTextReader.h"
#include "Platform/Scripting/ScriptError.h"
#include "Platform/Scripting/ScriptInterpreter.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"
#include "tests/Platform/Scripting/DocumentedScript.h"

TEST(BatchScript, TheDocumentedScriptRunsABatchIntoItsLogFile) {
  // Linking the library registers the classes the script names.
  ASSERT_EQ(ns::Class::named("NewBatchAnalyse"), &NewBatchAnalyse::staticClass());
  std::string script = documentedScript("motifs.md");
  const std::string documentedPath = "/tmp/three-melodies.log";
  const std::size_t at = script.find(documentedPath);
  ASSERT_NE(at, std::string::npos) << script;
  const TemporaryFolder folder;
  const std::string path = folder / "three-melodies.log";
  script.replace(at, documentedPath.size(), path);

  const ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  auto interpreter = ns::make<ns::script::ScriptInterpreter>();
  std::vector<std::string> printed;
  interpreter->setOutput([&](std::string_view s) { printed.emplace_back(s); });
  ns::Ref<ns::Object> result = interpreter->execute(script);
  ASSERT_EQ(ns::as<ns::script::ScriptError>(result.get()), nullptr) << result->description();

  auto lines = ns::as<ns::Array>(ns::PropertyListTextReader::read(*ns::AtomicFile::read(path)));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->count(), 3u);
  for (const auto& line : *lines)
    EXPECT_EQ(ns::as<ns::Dictionary>(line.get())->count(), 2u + 3u) << line->description();
  // One summary line printed per melody line.
  std::string output;
  for (const auto& p : printed) output += p;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 3) << output;
}
