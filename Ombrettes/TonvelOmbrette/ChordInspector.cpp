/*
 * Shows one chord in an inspector: its onset, pitches, best locus, a matrix of levels and one of
 * its third streams. Displaying a patient fills the plain fields, then the level matrix, and
 * starts again at the first third stream. From there the next-stream operation steps through the
 * list, sharing the current index with the display. Whatever is shown is read from the patient
 * each time, so a patient that is not a chord leaves the chord fields as they were.
 */
#include "Ombrettes/TonvelOmbrette/ChordInspector.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <optional>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/TQAppKit/TQTitledScrollView.h"
#include "Ombrettes/TonvelOmbrette/SpaceTitles.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/CLocale.h"

using ns::Object;

NS_REGISTER_CLASS_WITH(ChordInspector, GenericObjectInspector, 0, [](ns::Class& c) {
  NS_OPERATION(c, "displayThirdStreamAt:", &ChordInspector::displayThirdStreamAt);
  NS_OPERATION(c, "displayNextThirdStream:", &ChordInspector::displayNextThirdStream);
  NS_OPERATION(c, "currentThirdStreamIndex", &ChordInspector::currentThirdStreamIndex);
  NS_OPERATION(c, "riemannMatrix", &ChordInspector::riemannMatrix);
  NS_OPERATION(c, "thirdStreamNamesMatrix", &ChordInspector::thirdStreamNamesMatrix);
  NS_OPERATION(c, "thirdStreamMatrix", &ChordInspector::thirdStreamMatrix);
  NS_OPERATION(c, "pitchCountField", &ChordInspector::pitchCountField);
  NS_OPERATION(c, "bestPathLocusField", &ChordInspector::bestPathLocusField);
  NS_OPERATION(c, "onsetField", &ChordInspector::onsetField);
  NS_OPERATION(c, "thirdStreamCountField", &ChordInspector::thirdStreamCountField);
  NS_OPERATION(c, "thirdStreamNumField", &ChordInspector::thirdStreamNumField);
})

namespace {

// Serves both as the background of pitch classes the chord contains and as the limit below which
// level cells switch to white text.
constexpr double darkGrey = 1.0 / 3.0;

void show(ns::Cell* field, const std::string& text) {
  if (field) field->setStringValue(text);
}

// A text cell's look: its background grey (whiteness 0 black to 1 white;
// none draws no background), white or black text, and its border.
void paint(ns::Cell* cell, const std::string& text, std::optional<double> background,
           bool whiteText, bool bordered) {
  if (!cell) return;
  // The text is set before the check for a line edit, so a cell with another control still gets
  // its text, only without the look.
  cell->setStringValue(text);
  auto* edit = qobject_cast<QLineEdit*>(cell->control());
  if (!edit) return;
  QPalette palette = edit->palette();
  if (background) {
    // A negative level gives a whiteness above 1: with a maximum of 2, a level of -1 gives 1.5,
    // held here to 1.
    const double w = std::clamp(*background, 0.0, 1.0);
    palette.setColor(QPalette::Base, QColor::fromRgbF(float(w), float(w), float(w)));
  } else {
    palette.setColor(QPalette::Base, Qt::transparent);
  }
  palette.setColor(QPalette::Text, whiteText ? Qt::white : Qt::black);
  edit->setPalette(palette);
  edit->setFrame(bordered);
}

}  // namespace

Chord* ChordInspector::chord() const { return ns::as<Chord>(patient()); }

void ChordInspector::displayPatient(Object* sender) {
  if (Chord* c = chord()) {
    show(onsetField(), ns::format("%g", c->onset()));
    show(pitchCountField(),
         ns::format("%d: ", c->pitchCount()) +
             c->pitchListStringWithPitchFormatDelimiterAsInt("%1.1f", " ", false));
    show(bestPathLocusField(), c->bestLocusName().value_or("Out of harmonic context"));
    // Each button carries its pitch class in a property. One without it would read as 0, and only
    // direct children of the view are looked at.
    if (QWidget* buttons = contentViewOfPage(outlets_.myPitchClassView))
      for (auto* b : buttons->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        b->setChecked(c->hasPitchClass(b->property(tagProperty).toInt()));
    displayLevels(*c);
    displayThirdStreamAt(0);
    ns::Array* streams = c->thirdStreamList();
    show(thirdStreamCountField(), std::to_string(streams ? streams->count() : 0));
  }
  GenericObjectInspector::displayPatient(sender);
}

void ChordInspector::displayLevels(const Chord& c) {
  ns::Matrix* m = riemannMatrix();
  if (!m) return;
  // Starting from 0 means that a chord with no positive level leaves the maximum at 0, and the
  // cells all stay white.
  double e = 0;
  for (int i = 0; i < c.locusCount(); ++i) e = std::max(e, c.levelAtLocus(i));
  // The titles come from the owning sequence's space; a chord without a sequence leaves the
  // present titles standing.
  if (const ChordSequence* owner = c.ownerSequence()) {
    setFunctionAndTonalityTitles(*m, owner->tonvelSpace());
  }
  for (int i = 0; i < m->numberOfRows(); ++i)
    for (int j = 0; j < m->numberOfColumns(); ++j) {
      ns::Cell* cell = m->cellAtRowColumn(i, j);
      // Cells beyond the chord's space keep nothing of an earlier chord.
      if (i >= c.functionCount() || j >= c.tonalityCount()) {
        paint(cell, "", 1.0, false, true);
        continue;
      }
      const double v = c.levelAtFunctionAndTonality(i, j);
      // The strongest level becomes black. With a maximum of 8, a level of 8 gives 0, 6 gives 0.25
      // with white text, and 4 gives 0.5 with black text. The test avoids dividing by zero.
      const double w = e > 0 ? 1 - v / e : 1;
      // Four digits fit a cell; the grey shows the level's weight.
      paint(cell, ns::format("%.4g", v), w, w < darkGrey, true);
    }
}

Object* ChordInspector::displayThirdStreamAt(std::int32_t n) {
  Chord* c = chord();
  ns::Array* streams = c ? c->thirdStreamList() : nullptr;
  const auto k = static_cast<std::int64_t>(streams ? streams->count() : 0);
  // Wraps in both directions: with three streams, 3 becomes 0 and -1 becomes 2. The second
  // addition is needed because % keeps the sign in C++. With no streams the index is stored
  // unwrapped.
  curThirdStreamIndex = k > 0 ? static_cast<std::int32_t>((n % k + k) % k) : n;
  const auto* s =
      k > 0 ? ns::as<ThirdStream>(streams->objectAtIndex(std::uint64_t(curThirdStreamIndex)))
            : nullptr;
  // Without a stream nothing is shown.
  const int length = s ? s->length() : -1;
  if (ns::Matrix* thirds = thirdStreamMatrix())
    for (int i = 0; i < thirdCells; ++i) {
      const bool shown = i < length;
      // Bit i stands for third i, counted from the lowest bit: set is a major third, shown as 4
      // semitones, clear a minor one, shown as 3.
      const bool major = shown && ((s->thirdBitList() >> i) & 1);
      paint(thirds->cellAtRowColumn(0, i), shown ? (major ? "4" : "3") : "", std::nullopt, false,
            shown);
    }
  if (ns::Matrix* names = thirdStreamNamesMatrix())
    for (int i = 0; i < nameCells; ++i) {
      ns::Cell* cell = names->cellAtRowColumn(0, i);
      // A stream of two thirds has three names, hence > and not >=. Without a stream the length is
      // -1, so each cell is cleared here and the null stream is never read below.
      if (i > length) {
        paint(cell, "", std::nullopt, false, false);
        continue;
      }
      const int pitchClass = s->pitchClassAt(i);
      paint(cell, c->pitchClassNameForIndex(pitchClass),
            c->hasPitchClass(pitchClass) ? darkGrey : 1.0, false, false);
    }
  // Counted from 1 for the reader; 0 means no stream is shown.
  show(thirdStreamNumField(), std::to_string(s ? curThirdStreamIndex + 1 : 0));
  return this;
}

Object* ChordInspector::displayNextThirdStream(Object*) {
  // Going past the last stream needs no check, as the index wraps to the first.
  return displayThirdStreamAt(curThirdStreamIndex + 1);
}
