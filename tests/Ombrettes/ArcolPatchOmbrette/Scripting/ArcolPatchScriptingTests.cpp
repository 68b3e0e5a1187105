// The patch plug-in's console with the script interpreter in the process
// but not the motif library: the bundle brings it, so the batch script of
// docs/motifs.md finds its classes by name there and writes its log file.
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/PropertyListTextReader.h"
#include "Platform/ScriptingViews/ScriptInterpreterView.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/ArcolPatchFixture.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"
#include "tests/Platform/Scripting/DocumentedScript.h"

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

  std::string script = documentedScript("motifs.md");
  const std::string documentedPath = "/tmp/three-melodies.log";
  const std::size_t at = script.find(documentedPath);
  ASSERT_NE(at, std::string::npos) << script;
  const TemporaryFolder folder;
  const std::string path = folder / "three-melodies.log";
  script.replace(at, documentedPath.size(), path);
  const ns::Ref<ns::Object> result = run(script);
  EXPECT_TRUE(!result || result->className() != "ScriptError") << result->description();
  auto lines = ns::as<ns::Array>(ns::PropertyListTextReader::read(*ns::AtomicFile::read(path)));
  ASSERT_NE(lines, nullptr);
  ASSERT_EQ(lines->count(), 3u);
  for (const auto& line : *lines)
    EXPECT_EQ(ns::as<ns::Dictionary>(line.get())->count(), 2u + 3u) << line->description();
}

}  // namespace
