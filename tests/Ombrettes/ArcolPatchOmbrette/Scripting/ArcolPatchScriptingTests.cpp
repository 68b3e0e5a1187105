// The patch plug-in's console with the script interpreter in the process
// but not the motif library: the bundle brings it, so the batch script of
// docs/motifs.md finds its classes by name there and writes its log file.
#include "Platform/ScriptingViews/ScriptInterpreterView.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/ArcolPatchFixture.h"
#include "tests/Platform/Scripting/DocumentedBatch.h"

namespace {

using ArcolPatchScripting = ArcolPatchFixture;

TEST_F(ArcolPatchScripting, TheDocumentedBatchRunsInThePlugInsConsole) {
  ASSERT_EQ(ns::Class::named("ScriptInterpreterView"),
            &ns::script::ScriptInterpreterView::staticClass());
  EXPECT_EQ(ns::Class::named("NewBatchAnalyse"), nullptr);
  ASSERT_NE(loadArcolPatch(), nullptr);
  ns::Object* interpreter = driver->scriptInterpreterCreateIfNecessary(true);
  ASSERT_NE(interpreter, nullptr);

  const auto run = [&](const std::string& script) {
    return interpreter->perform("execute:", {ns::String::with(script)});
  };
  const ns::Ref<ns::Object> found = run("return class(\"NewBatchAnalyse\") ~= nil");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->description(), "1");

  const DocumentedBatch batch;
  ASSERT_FALSE(batch.script().empty()) << "docs/motifs.md names no log file to move";
  const ns::Ref<ns::Object> result = run(batch.script());
  EXPECT_TRUE(!result || result->className() != "ScriptError") << result->description();
  batch.expectLogOfThreeLines();
}

}  // namespace
