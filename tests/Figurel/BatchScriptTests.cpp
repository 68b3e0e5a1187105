// The batch script of docs/motifs.md, run in a script interpreter with the
// motif library loaded, as a user runs it in a plug-in's console: the
// classes are found by name, and the log file it names holds its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Figurel/NewBatchAnalyse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Scripting/ScriptError.h"
#include "Platform/Scripting/ScriptInterpreter.h"
#include "tests/Platform/Scripting/DocumentedBatch.h"

TEST(BatchScript, TheDocumentedScriptRunsABatchIntoItsLogFile) {
  // Linking the library registers the classes the script names.
  ASSERT_EQ(ns::Class::named("NewBatchAnalyse"), &NewBatchAnalyse::staticClass());
  const DocumentedBatch batch;
  ASSERT_FALSE(batch.script().empty()) << "docs/motifs.md names no log file to move";
  const ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  auto interpreter = ns::make<ns::script::ScriptInterpreter>();
  std::vector<std::string> printed;
  interpreter->setOutput([&](std::string_view s) { printed.emplace_back(s); });
  ns::Ref<ns::Object> result = interpreter->execute(batch.script());
  ASSERT_EQ(ns::as<ns::script::ScriptError>(result.get()), nullptr) << result->description();

  batch.expectLogOfThreeLines();
  // One summary line printed per melody line.
  std::string output;
  for (const auto& p : printed) output += p;
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 3) << output;
}
