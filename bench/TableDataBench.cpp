// Tables of six columns: the text form written and read, 10^4 rows pasted
// in the middle, every other row removed. Beside each, a peer on the same
// data: plain strings joined and split without objects, and removal one row
// at a time from the last, as a list of rows would do it.
#include <benchmark/benchmark.h>

#include <sstream>

#include "Frameworks/TQAppKit/TQTableData.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Foundation/Foundation.h"

using namespace ns;

namespace {

Ref<TQTableData> sixColumns(std::int64_t rows) {
  auto titles = Array::mutableArray();
  for (const char* t : {"E", "H", "L", "D", "G", "C"}) titles->addObject(String::with(t));
  auto table = make<TQTableData>(*titles);
  std::vector<Ref<Object>> fields;
  fields.reserve(static_cast<std::size_t>(rows * 6));
  for (std::int64_t r = 0; r < rows; ++r)
    for (int c = 0; c < 6; ++c) fields.push_back(String::with(std::to_string(r * 6 + c) + ".25"));
  table->fields()->insertObjectsAtIndex(fields, 0);
  return table;
}

std::vector<std::string> plainFields(std::int64_t rows) {
  std::vector<std::string> f;
  for (std::int64_t i = 0; i < rows * 6; ++i) f.push_back(std::to_string(i) + ".25");
  return f;
}

void BM_TableText(benchmark::State& state) {
  auto table = sixColumns(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(table->tableText());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PeerJoinStrings(benchmark::State& state) {
  const auto fields = plainFields(state.range(0));
  for (auto _ : state) {
    std::ostringstream out;
    for (std::size_t i = 0; i < fields.size(); ++i) out << fields[i] << (i % 6 == 5 ? '\n' : '\t');
    benchmark::DoNotOptimize(out.str());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadText(benchmark::State& state) {
  const std::string text = sixColumns(state.range(0))->tableText();
  for (auto _ : state) {
    auto table = sixColumns(0);
    table->addFieldsFromTextGetTitlesSkipUnderline(text, false, false);
    benchmark::DoNotOptimize(table->rowCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PeerSplitStrings(benchmark::State& state) {
  const std::string text = sixColumns(state.range(0))->tableText();
  for (auto _ : state) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::istringstream cells(line);
      for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    }
    benchmark::DoNotOptimize(fields.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PasteInTheMiddle(benchmark::State& state) {
  auto pb = Pasteboard::withUniqueName();
  pb->declareTypesOwner({TabularTextPboardType}, nullptr);
  pb->setStringForType(sixColumns(10'000)->tableText(), TabularTextPboardType);
  for (auto _ : state) {
    state.PauseTiming();
    auto table = sixColumns(state.range(0));
    state.ResumeTiming();
    table->pasteboardPasteToRow(*pb, table->rowCount() / 2);
    benchmark::DoNotOptimize(table->rowCount());
  }
}

Ref<Array> everyOtherRow(std::int64_t rows) {
  auto a = Array::mutableArray();
  for (std::int64_t r = 0; r < rows; r += 2) a->addObject(Number::withLongLong(r));
  return a;
}

void BM_RemoveEveryOtherRow(benchmark::State& state) {
  const auto rows = everyOtherRow(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto table = sixColumns(state.range(0));
    state.ResumeTiming();
    table->removeRowsSortedAscending(*rows, true);
  }
}

void BM_PeerRemoveOneRowAtATime(benchmark::State& state) {
  const auto rows = everyOtherRow(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto table = sixColumns(state.range(0));
    state.ResumeTiming();
    for (auto it = rows->items().rbegin(); it != rows->items().rend(); ++it)
      table->removeRowsInRange(as<Number>(it->get())->longLongValue(), 1);
  }
}

}  // namespace

BENCHMARK(BM_TableText)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerJoinStrings)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerSplitStrings)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteInTheMiddle)->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveEveryOtherRow)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerRemoveOneRowAtATime)
    ->RangeMultiplier(10)
    ->Range(1'000, 100'000)
    ->Unit(benchmark::kMillisecond);
