#pragma once
// The batch script of docs/motifs.md with its log file moved into a folder
// of the test's own, and the checks of that log: one dictionary per melody
// line, of the line's two entries and its three results.

#include <gtest/gtest.h>

#include <string>

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/PropertyListTextReader.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"
#include "tests/Platform/Scripting/DocumentedScript.h"

class DocumentedBatch {
 public:
  DocumentedBatch() : script_(documentedScript("motifs.md")) {
    const std::string documented = "/tmp/three-melodies.log";
    const std::size_t at = script_.find(documented);
    if (at == std::string::npos) {
      script_.clear();
      return;
    }
    script_.replace(at, documented.size(), logPath());
  }
  // Empty when the page no longer names its log file.
  const std::string& script() const { return script_; }
  std::string logPath() const { return folder_ / "three-melodies.log"; }

  void expectLogOfThreeLines() const {
    auto lines =
        ns::as<ns::Array>(ns::PropertyListTextReader::read(*ns::AtomicFile::read(logPath())));
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->count(), 3u);
    for (const auto& line : *lines)
      EXPECT_EQ(ns::as<ns::Dictionary>(line.get())->count(), 2u + 3u) << line->description();
  }

 private:
  TemporaryFolder folder_;
  std::string script_;
};
