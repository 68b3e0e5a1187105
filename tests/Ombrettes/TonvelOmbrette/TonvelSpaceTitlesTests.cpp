// The probability window's matrix is titled by the functions and
// tonalities of the harmonic space in use: the default one's at first, an
// installed one's after; a refused space titles nothing.
#include <gtest/gtest.h>

#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Platform/Foundation/Exception.h"
#include "tests/Ombrettes/TonvelOmbrette/TonvelFixture.h"

namespace {

using ns::Ref;

Ref<ns::Array> texts(const char* prefix, int n) {
  auto a = ns::Array::mutableArray();
  for (int i = 0; i < n; ++i) a->addObject(ns::String::with(prefix + std::to_string(i)));
  return a;
}

// The titles of the matrix's rows (vertical) or columns.
std::vector<std::string> titlesOf(const ns::Matrix& matrix, bool vertical) {
  TQTitledScrollView* view = tqTitledScrollView(matrix);
  auto* wrapper =
      ns::as<ns::ScrollView>(vertical ? view->verticalTitleView() : view->horizontalTitleView());
  auto* titles = wrapper ? ns::as<ns::Matrix>(wrapper->documentView()) : nullptr;
  std::vector<std::string> out;
  if (!titles) return out;
  const std::int64_t n = vertical ? titles->numberOfRows() : titles->numberOfColumns();
  for (std::int64_t i = 0; i < n; ++i)
    out.push_back(
        (vertical ? titles->cellAtRowColumn(i, 0) : titles->cellAtRowColumn(0, i))->stringValue());
  return out;
}

std::vector<std::string> names(const ns::Array& a) {
  std::vector<std::string> out;
  for (const auto& item : a) out.push_back(item->description());
  return out;
}

using TonvelSpaceTitles = TonvelFixture;

TEST_F(TonvelSpaceTitles, TheProbabilityWindowTakesItsTitlesFromTheSpace) {
  OmbretteDriver* driver = loadTonvel();
  ASSERT_NE(driver, nullptr);
  const Ref<ns::Object> controller = driver->perform("chordProbabilityController");
  ASSERT_NE(controller, nullptr);
  const Ref<ns::Object> found = controller->perform("probabilityMatrix");
  auto* matrix = ns::as<ns::Matrix>(found.get());
  ASSERT_NE(matrix, nullptr);
  // Before any space, the default space's functions and tonalities.
  EXPECT_EQ(titlesOf(*matrix, true), (std::vector<std::string>{"T", "D", "S", "t", "d", "s"}));
  EXPECT_EQ(titlesOf(*matrix, false), (std::vector<std::string>{"C", "C#", "D", "D#", "E", "F",
                                                                "F#", "G", "G#", "A", "A#", "B"}));

  const auto functions = texts("F", 6);
  const auto tonalities = texts("K", 12);
  auto space = ns::Dictionary::mutableDictionary();
  space->setObjectForKey(functions, ns::String::with("Functions"));
  space->setObjectForKey(tonalities, ns::String::with("Tonalities"));
  driver->perform("setTonvelSpace:", {space});
  EXPECT_EQ(titlesOf(*matrix, true), names(*functions));
  EXPECT_EQ(titlesOf(*matrix, false), names(*tonalities));
  EXPECT_EQ(matrix->numberOfRows(), 6);
  EXPECT_EQ(matrix->numberOfColumns(), 12);

  // A space the graph keys refuse leaves the titles as they were.
  auto refused = ns::Dictionary::mutableDictionary();
  refused->setObjectForKey(texts("G", 6), ns::String::with("Functions"));
  refused->setObjectForKey(texts("n", 5), ns::String::with("TonvelGraphTonalities"));
  EXPECT_THROW(driver->perform("setTonvelSpace:", {refused}), ns::Exception);
  EXPECT_EQ(titlesOf(*matrix, true), names(*functions));

  // A space without the keys keeps them too.
  driver->perform("setTonvelSpace:", {ns::Dictionary::mutableDictionary()});
  EXPECT_EQ(titlesOf(*matrix, false), names(*tonalities));
}

}  // namespace
