// The batch analysis of one line of 100 tones over 100 groups (bit sets
// spread over 1 to 255), without a log file and with one (written after the
// line and at the end): time per run and per group. Then the log text of
// those results (the property-list text of the line's dictionary) beside
// pugixml writing the same dictionaries as an XML property list.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <string>

#include "Figurel/NewBatchAnalyse.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyListTextWriter.h"

namespace {

const ns::log::ScopedSink quiet{[](ns::log::Level, std::string_view) {}};

constexpr int Groups = 100;
constexpr const char* LogFile = "/tmp/bench_Batch.log";

// Onset steps 1 to 4, pitches over two octaves, as "e,h" tones.
std::string randomLine(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::string line;
  long e = 0;
  for (int i = 0; i < n; ++i) {
    e += 1 + random() % 4;
    line += (i ? " " : "") + std::to_string(e) + "," + std::to_string(55 + random() % 24);
  }
  return line;
}

ns::Ref<NewBatchAnalyse> configured(bool withLog) {
  auto batch = ns::make<NewBatchAnalyse>();
  batch->setInputLines(ns::Array::with({ns::String::with(randomLine(100, 1))}));
  auto groups = ns::Array::mutableArray();
  for (int i = 0; i < Groups; ++i)
    groups->addObject(ns::String::with(std::to_string(1 + i * 254 / (Groups - 1))));
  batch->setGroups(groups);
  if (withLog) batch->setLogFileName(ns::String::with(LogFile));
  return batch;
}

void BM_ProcessLines(benchmark::State& state) {
  const bool withLog = state.range(0) != 0;
  for (auto _ : state) {
    auto batch = configured(withLog);
    batch->processLines();
    benchmark::DoNotOptimize(batch->results());
  }
  // The log of one run is half a gigabyte.
  if (withLog) std::remove(LogFile);
  state.counters["s/group"] = benchmark::Counter(
      Groups, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

ns::Array* results() {
  static ns::Ref<NewBatchAnalyse> done = [] {
    auto batch = configured(false);
    batch->processLines();
    return batch;
  }();
  return done->results();
}

void BM_LogText(benchmark::State& state) {
  ns::Array* lines = results();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = ns::PropertyListTextWriter::write(lines);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The XML property-list form of the same values, built with pugixml.
void appendPlist(pugi::xml_node parent, const ns::Object* o) {
  if (const auto* d = ns::as<ns::Dictionary>(o)) {
    pugi::xml_node dict = parent.append_child("dict");
    for (const auto& [key, value] : *d) {
      dict.append_child("key").text().set(key->description().c_str());
      appendPlist(dict, value.get());
    }
  } else if (const auto* a = ns::as<ns::Array>(o)) {
    pugi::xml_node array = parent.append_child("array");
    for (const auto& element : *a) appendPlist(array, element.get());
  } else if (const auto* n = ns::as<ns::Number>(o)) {
    parent.append_child(n->isReal() ? "real" : "integer").text().set(n->description().c_str());
  } else {
    parent.append_child("string").text().set(o->description().c_str());
  }
}

void BM_PugixmlPlistPeer(benchmark::State& state) {
  ns::Array* lines = results();
  std::size_t bytes = 0;
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    appendPlist(plist, lines);
    std::ostringstream out;
    doc.save(out, "\t");
    bytes = out.str().size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(BM_ProcessLines)->Arg(0)->Arg(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LogText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlPlistPeer)->Unit(benchmark::kMillisecond);
