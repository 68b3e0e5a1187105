// A driver's searches over a score of 10^5 predicates (parts of notes, each
// note a list of its onset and pitch): one search for the notes from the
// score, then a cascade search for the onsets in that result; per search and
// per predicate of the score. Beside them the same search written by hand,
// a walk over the tree comparing names into a vector (the floor of any
// search over these objects), over the same tree, and the two in turns with
// the median ratio of their times. Then filling the import table from 10^4
// found notes, alone and with the offscreen table view's reload, beside a
// QStandardItemModel given the same texts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <ctime>
#include <vector>

#include "Frameworks/Ombrette/FindPredicatesWindowController.h"
#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Predicates/CompoundForm.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/SimpleForm.h"
#include "Frameworks/TQAppKit/TQTableData.h"
#include "Platform/AppKit/TableView.h"

using ns::Ref;

class BenchDriver : public OmbretteDriver {
  NS_CLASS(BenchDriver)
 public:
  static const char* classOmbretteName() { return "BenchOmbrette"; }
};

NS_REGISTER_CLASS_WITH(BenchDriver, OmbretteDriver, 0,
                       [](ns::Class& c) { describeOmbrette<BenchDriver>(c); })

namespace {

constexpr int Parts = 10;

void ensureApplication() {
  static int argc = 1;
  static char name[] = "bench_Driver";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  (void)app;
}

Ref<GenericPredicate> value(const char* name, double v) {
  auto p = ns::as<GenericPredicate>(SimpleForm::valueForm()->makePredicate());
  p->setNameString(name);
  p->setDoubleValue(v);
  return p;
}

Ref<CompoundPredicate> list(const char* name) {
  auto l = ns::as<CompoundPredicate>(CompoundForm::listForm()->makePredicate());
  l->setNameString(name);
  return l;
}

// About n predicates: a score of Parts parts of notes of three predicates.
Ref<CompoundPredicate> score(std::int64_t n) {
  auto s = list("Score");
  const std::int64_t notes = n / 3 / Parts;
  for (int p = 0; p < Parts; ++p) {
    auto part = list("Part");
    for (std::int64_t k = 0; k < notes; ++k) {
      auto note = list("Note");
      note->addValue(value("E", static_cast<double>(k)).get());
      note->addValue(value("H", 48.0 + static_cast<double>(k % 40)).get());
      part->addValue(note.get());
    }
    s->addValue(part.get());
  }
  return s;
}

// One document with the score selected, and a driver bound to it.
struct Setting {
  Ref<PrediBaseDocument> document = ns::make<PrediBaseDocument>();
  Ref<BenchDriver> driver = ns::make<BenchDriver>();
  Ref<CompoundPredicate> scorePredicate;

  explicit Setting(std::int64_t n) : scorePredicate(score(n)) {
    ensureApplication();
    document->setPredicateForKey(scorePredicate.get(), "Scores");
    driver->setOmbretteKey("BenchOmbrette_1");
    driver->setPrediBase(document.get());
    document->setSelectedObject(scorePredicate.get());
  }
  ~Setting() { driver->setPrediBase(nullptr); }
  FindPredicatesWindowController& panel() { return *driver->findPredicatesWindowController(); }
};

// One score for the searches and the walk alike: a tree built after another
// was freed lies differently in memory, which alone moves the figures.
Setting& shared(std::int64_t n) {
  static Setting* setting = nullptr;
  if (!setting) setting = new Setting(n);
  return *setting;
}

void BM_Search(benchmark::State& state) {
  Setting& s = shared(state.range(0));
  s.panel().setFindString("Note");
  s.panel().setCascadeSearch(false);
  for (auto _ : state) {
    Ref<CompoundPredicate> found =
        s.driver->searchForPredicatesWithFindPredicateSpecification(&s.panel());
    benchmark::DoNotOptimize(found.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CascadeSearch(benchmark::State& state) {
  Setting& s = shared(state.range(0));
  s.panel().setFindString("Note");
  s.panel().setCascadeSearch(false);
  s.driver->doSearchWithFindPredicateSpecification(&s.panel());
  s.panel().setFindString("E");
  s.panel().setCascadeSearch(true);
  for (auto _ : state) {
    Ref<CompoundPredicate> found =
        s.driver->searchForPredicatesWithFindPredicateSpecification(&s.panel());
    benchmark::DoNotOptimize(found.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The floor: a walk over the tree by hand, names compared as texts.
void walk(const GenericPredicate& p, const std::string& name,
          std::vector<const GenericPredicate*>& out) {
  for (std::uint32_t i = 0; i < p.count(); ++i) {
    const auto* child = ns::as<GenericPredicate>(p.getValueAt(i));
    if (!child) continue;
    if (child->name()->str() == name) out.push_back(child);
    walk(*child, name, out);
  }
}

void BM_SearchByHand(benchmark::State& state) {
  Setting& s = shared(state.range(0));
  const std::string name = "Note";
  for (auto _ : state) {
    std::vector<const GenericPredicate*> found;
    walk(*s.scorePredicate, name, found);
    benchmark::DoNotOptimize(found.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The search (its result freed, as when the next replaces it) and the walk
// by hand in turns, so that both meet the same load on the shared machine,
// each timed by the thread's CPU clock, which a preempted run does not
// advance: the time is the search's; the counters give the walk's per run
// and the median of the runs' ratios. The second argument 1 searches again, the
// notes held by the last result too; 0 after "New", held by their parts
// alone.
void BM_SearchBesideWalk(benchmark::State& state) {
  Setting& s = shared(state.range(0));
  s.panel().setFindString("Note");
  s.panel().setCascadeSearch(false);
  if (state.range(1))
    s.driver->doSearchWithFindPredicateSpecification(&s.panel());
  else
    s.driver->initSearchWithFindPredicateSpecification(&s.panel());
  const std::string name = "Note";
  const auto cpuSeconds = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
  };
  double walked = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double start = cpuSeconds();
    {
      Ref<CompoundPredicate> found =
          s.driver->searchForPredicatesWithFindPredicateSpecification(&s.panel());
      benchmark::DoNotOptimize(found.get());
    }
    const double searched = cpuSeconds();
    {
      std::vector<const GenericPredicate*> found;
      walk(*s.scorePredicate, name, found);
      benchmark::DoNotOptimize(found.data());
    }
    const double search = searched - start;
    const double byHand = cpuSeconds() - searched;
    state.SetIterationTime(search);
    walked += byHand;
    ratios.push_back(search / byHand);
  }
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  state.counters["walk_ms"] = 1e3 * walked / static_cast<double>(state.iterations());
  state.counters["ratio"] = ratios[ratios.size() / 2];
}

BENCHMARK(BM_Search)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBesideWalk)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CascadeSearch)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchByHand)->Arg(100000)->Unit(benchmark::kMillisecond);

// The first n notes of a score as a found list.
Ref<CompoundPredicate> foundNotes(std::int64_t n) {
  auto found = list("Note");
  for (std::int64_t k = 0; k < n; ++k) {
    auto note = list("Note");
    note->addValue(value("E", static_cast<double>(k)).get());
    note->addValue(value("H", 60).get());
    found->addValue(note.get());
  }
  return found;
}

void fillImportTable(benchmark::State& state, bool reload) {
  ensureApplication();
  auto found = foundNotes(state.range(0));
  auto titles = ns::Array::mutableArray();
  for (const char* t : {"E", "H", "W"}) titles->addObject(ns::String::with(t));
  auto table = ns::make<TQTableData>(*titles);
  auto view = ns::make<ns::TableView>();
  view->setDataSource(table.get());
  // Shown on the offscreen screen, so that a reload lays out and draws.
  view->widget()->resize(600, 400);
  view->widget()->show();
  for (auto _ : state) {
    table->removeRowsInRange(0, table->rowCount());
    OmbretteDriver::tableDataAddRecordsForListPredicate(*table, found.get());
    if (reload) {
      view->reloadData();
      view->widget()->repaint();
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportTable(benchmark::State& state) { fillImportTable(state, false); }
void BM_ImportTableReload(benchmark::State& state) { fillImportTable(state, true); }

// The peer: Qt's own item model given the same texts.
void BM_StandardItemModel(benchmark::State& state) {
  ensureApplication();
  auto found = foundNotes(state.range(0));
  QStandardItemModel model(0, 3);
  for (auto _ : state) {
    model.setRowCount(0);
    for (std::uint32_t i = 0; i < found->count(); ++i) {
      const auto* note = ns::as<GenericPredicate>(found->getValueAt(i));
      QList<QStandardItem*> row;
      for (const char* d : {"E", "H"})
        row.append(new QStandardItem(QString::fromStdString(note->stringValueOf(d))));
      row.append(new QStandardItem("."));
      model.appendRow(row);
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ImportTable)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTableReload)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StandardItemModel)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
