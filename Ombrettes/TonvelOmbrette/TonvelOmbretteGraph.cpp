// The Riemann graph: a column per chord, a row per tonality named by its
// key, the function of each chord's best-path locus in the row of its
// tonic; and the installation of a harmonic space with the graph's own
// keys.
#include <QHeaderView>
#include <QTableWidget>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/HarmonicPrimitives.h"
#include "Ombrettes/TonvelOmbrette/SpaceTitles.h"
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"

using ns::Object;
using ns::Ref;

namespace {

constexpr int firstTonalityRow = 2;

QTableWidgetItem* cell(QTableWidget& graph, int row, int column, const QString& text,
                       const QColor& background) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  item->setBackground(background);
  graph.setItem(row, column, item);
  return item;
}

// The count of an array entry of the space, or -1 when the key is absent.
std::int64_t countOf(ns::Dictionary* space, const char* key) {
  auto* array = space ? ns::as<ns::Array>(space->objectForKey(key)) : nullptr;
  return array ? static_cast<std::int64_t>(array->count()) : -1;
}

}  // namespace

std::vector<int> TonvelOmbretteDriver::graphTonalities(int tonalityCount) const {
  std::vector<int> rows;
  if (!tonvelGraphTonalityNumbers_) {
    for (int i = 0; i < tonalityCount; ++i) rows.push_back(((42 - 7 * i) % 12 + 12) % 12);
  } else {
    NS_PARAMETER_ASSERT(static_cast<std::int64_t>(tonvelGraphTonalityNumbers_->count()) ==
                        tonalityCount);
    for (const auto& entry : *tonvelGraphTonalityNumbers_) {
      auto* number = ns::as<ns::Number>(entry.get());
      if (!number)
        ns::Exception::raise(ns::InternalInconsistencyException,
                             "TonvelOmbretteDriver showRiemannGraph : tonvelGraphTonalityNumbers "
                             "contains unexpected elements");
      rows.push_back(static_cast<int>(number->doubleValue()));
    }
  }
  for (int r : rows) NS_PARAMETER_ASSERT(r >= 0 && r < tonalityCount);
  return rows;
}

void TonvelOmbretteDriver::showRiemannGraph() {
  QTableWidget* graph = controls_.riemannGraph;
  if (!graph) return;
  const int count = myChordSequence->count();
  // Checked before anything is drawn: a refused list leaves the graph.
  const std::vector<int> rows = graphTonalities(myChordSequence->tonalityCount());
  const QSignalBlocker quiet(graph);
  graph->clearContents();
  graph->setRowCount(firstTonalityRow + static_cast<int>(rows.size()));
  graph->setColumnCount(count);
  // The rows by their keys: the space's titles, else the tonics' names.
  QStringList labels{"Chord #", "Onset"};
  auto* titles =
      myChordSequence->tonvelSpace()
          ? ns::as<ns::Array>(myChordSequence->tonvelSpace()->objectForKey("TonvelGraphTonalities"))
          : nullptr;
  for (std::size_t i = 0; i < rows.size(); ++i)
    labels << QString::fromStdString(titles && i < titles->count()
                                         ? titles->objectAtIndex(i)->description()
                                         : std::string(pitchClassName(rows[i])));
  graph->setVerticalHeaderLabels(labels);
  ns::Array* starts = myChordSequence->startoverPositions();
  std::uint64_t nextEntry = 0;
  auto nextStart = [&] {
    auto* n = starts && nextEntry < starts->count()
                  ? ns::as<ns::Number>(starts->objectAtIndex(nextEntry++))
                  : nullptr;
    return n ? n->intValue() : count + 1;
  };
  int start = nextStart();
  for (int c = 0; c < count; ++c) {
    const bool startColumn = c == start;
    if (startColumn) start = nextStart();
    Chord* chord = myChordSequence->chordAt(c);
    const int locus = chord->locusOfPath(0);
    const bool valid = locus >= 0 && locus < chord->locusCount();
    const int tonic = valid ? chord->tonicAt(locus) : -1;
    cell(*graph, 0, c, QString::number(c + 1), Qt::white);
    cell(*graph, 1, c, QString::fromStdString(ns::format("%g", chord->onset())), Qt::white);
    for (int i = 0; i < chord->tonalityCount() && i < static_cast<int>(rows.size()); ++i) {
      if (valid && rows[static_cast<std::size_t>(i)] == tonic)
        cell(*graph, firstTonalityRow + i, c,
             QString::fromStdString(chord->functionNameForIndex(chord->functionAt(locus))),
             Qt::lightGray);
      else
        cell(*graph, firstTonalityRow + i, c, QString(), startColumn ? Qt::red : Qt::white);
    }
  }
  graph->resizeColumnsToContents();
}

void TonvelOmbretteDriver::changedGraphSelection(Object*) {
  QTableWidget* graph = controls_.riemannGraph;
  if (!graph || graph->selectedItems().isEmpty()) return;
  const int column = graph->selectedItems().first()->column();
  if (column != selRowIndex) selectChordAtIndex(column);
}

void TonvelOmbretteDriver::setTonvelSpace(ns::Dictionary* space) {
  if (!space) return;
  // The graph's keys are checked against the tonality count the space
  // leaves (its own, or the sequence's when it names none) before anything
  // is installed, so a refused space leaves everything as it was.
  const std::int64_t named = countOf(space, "Tonalities");
  const std::int64_t tonalities = named >= 0 ? named : myChordSequence->tonalityCount();
  const std::int64_t numbers = countOf(space, "TonvelGraphTonalityNumbers");
  const std::int64_t titles = countOf(space, "TonvelGraphTonalities");
  NS_PARAMETER_ASSERT(numbers < 0 || numbers == tonalities);
  NS_PARAMETER_ASSERT(titles < 0 || titles == tonalities);
  myChordSequence->setTonvelSpace(space);
  if (myPreferences) myPreferences->setTonvelSpace(space);
  if (ns::Matrix* matrix =
          chordProbabilityController_ ? chordProbabilityController_->probabilityMatrix() : nullptr)
    setFunctionAndTonalityTitles(*matrix, space);
  if (numbers >= 0)
    setTonvelGraphTonalityNumbers(
        ns::as<ns::Array>(space->objectForKey("TonvelGraphTonalityNumbers")));
  if (controls_.riemannGraph) showRiemannGraph();  // the rows' order and names
}
