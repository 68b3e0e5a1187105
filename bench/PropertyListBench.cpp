// Property lists in XML and Lisp text: writing and reading, in bytes per second.
#include <benchmark/benchmark.h>

#include "Frameworks/TQFoundation/TQLisp2PropertyList.h"
#include "Frameworks/TQFoundation/TQPropertyList2Lisp.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/PropertyList.h"

using namespace ns;

namespace {

// A dictionary of n entries holding texts, integers and reals in turn.
Ref<Dictionary> entries(std::int64_t n) {
  auto d = Dictionary::mutableDictionary();
  for (std::int64_t i = 0; i < n; ++i) {
    const std::string key = "key " + std::to_string(i);
    if (i % 3 == 0)
      d->setObjectForKey(String::with("value <" + std::to_string(i) + ">").get(), key);
    else if (i % 3 == 1)
      d->setObjectForKey(Number::withLongLong(i * 7919).get(), key);
    else
      d->setObjectForKey(Number::withDouble(static_cast<double>(i) / 7.0).get(), key);
  }
  return d;
}

// A tree of texts with n nodes, ten children per inner node and four
// levels, like a score's parts, events and values.
Ref<Array> tree(std::int64_t& remaining, int depth) {
  auto node = Array::mutableArray();
  node->addObject(String::with("Note " + std::to_string(remaining--)).get());
  for (int i = 0; i < 10 && remaining > 0; ++i) {
    if (depth == 3) {
      node->addObject(String::with("E " + std::to_string(remaining--)).get());
    } else {
      node->addObject(tree(remaining, depth + 1).get());
    }
  }
  return node;
}

Ref<Array> treeOf(std::int64_t n) {
  auto root = Array::mutableArray();
  while (n > 0) root->addObject(tree(n, 0).get());
  return root;
}

}  // namespace

static void BM_WriteXmlPropertyList(benchmark::State& state) {
  Ref<Dictionary> d = entries(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string xml = PropertyList::write(d.get(), PropertyListFormat::Xml);
    bytes += xml.size();
    benchmark::DoNotOptimize(xml.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteXmlPropertyList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

static void BM_ReadXmlPropertyList(benchmark::State& state) {
  const std::string xml =
      PropertyList::write(entries(state.range(0)).get(), PropertyListFormat::Xml);
  for (auto _ : state) benchmark::DoNotOptimize(PropertyList::read(xml).get());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ReadXmlPropertyList)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

static void BM_WriteLispMacroText(benchmark::State& state) {
  Ref<Array> t = treeOf(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = TQPropertyList2Lisp::macroStringForArraysOf(t.get());
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteLispMacroText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_WriteLispProgramText(benchmark::State& state) {
  Ref<Array> t = treeOf(state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = TQPropertyList2Lisp::stringFromPropertyListOf(t.get());
    bytes += text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_WriteLispProgramText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

static void BM_ReadLispText(benchmark::State& state) {
  const std::string text =
      TQPropertyList2Lisp::macroStringForArraysOf(treeOf(state.range(0)).get());
  for (auto _ : state)
    benchmark::DoNotOptimize(TQLisp2PropertyList::plistForCyclicLispString(text).get());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadLispText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
