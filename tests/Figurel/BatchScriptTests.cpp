// The batch script of docs/motifs.md, run in a script interpreter with the
// motif library loaded, as a user runs it in a plug-in's console: the
// classes are found by name, and the log file it names holds its lines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Figurel/NewBatchAnalyse.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/PropertyListTextReader.h"
#include "Platform/Scripting/ScriptError.h"
#include "Platform/Scripting/ScriptInterpreter.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

namespace {

// The first Lua block of the page.
std::string documentedScript() {
  std::ifstream in(std::string(TQ_SOURCE_DIR) + "/docs/motifs.md");
  std::stringstream page;
  page << in.rdbuf();
  const std::string text = page.str();
  const std::size_t start = text.find("```lua\n");
  const std::size_t end = text.find("```", start + 7);
  if (start == std::string::npos || end == std::string::npos) return "";
  return text.substr(start + 7, end - start - 7);
}

}  // namespace

TEST(BatchScript, TheDocumentedScriptRunsABatchIntoItsLogFile) {
  // Linking the library registers the classes the script names.
  ASSERT_EQ(ns::Class::named("NewBatchAnalyse"), &NewBatchAnalyse::staticClass());
  std::string script = documentedScript();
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
