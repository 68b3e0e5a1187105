#pragma once
// What the plug-ins' end-to-end tests share: the example score, the notes a
// driver found and the events of a weight as sorted (onset, pitch) pairs,
// the checks of a calculated weight, and a wait that lets the event loop
// run the steps.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/Predicates/CompoundPredicate.h"

using Points = std::vector<std::pair<double, double>>;

inline std::string example() { return std::string(TQ_SOURCE_DIR) + "/examples/minuet-in-g.mid"; }

inline Points foundNotes(const OmbretteDriver& driver) {
  Points points;
  CompoundPredicate* found = driver.foundPredicates();
  for (std::uint32_t i = 0; found && i < found->count(); ++i) {
    auto* note = ns::as<GenericPredicate>(found->getValueAt(i));
    points.emplace_back(note->doubleValueOf("E"), note->doubleValueOf("H"));
  }
  std::sort(points.begin(), points.end());
  return points;
}

inline Points eventsOf(const Weight& w) {
  Points points;
  for (std::uint32_t i = 0; i < w.count(); ++i)
    points.emplace_back(w.eventAt(i)->doubleValueAtIndex(0), w.eventAt(i)->doubleValueAtIndex(1));
  std::sort(points.begin(), points.end());
  return points;
}

// The weight of a calculation: named, made by the plug-in over E × H, its
// values finite and some above 0.
inline void expectACalculatedWeight(const Weight& w, const char* name, const char* creator) {
  EXPECT_STREQ(w.nameString(), name);
  EXPECT_STREQ(w.ombretteName(), creator);
  EXPECT_EQ(w.space(), 3);
  bool someAboveZero = false;
  for (std::uint32_t i = 0; i < w.count(); ++i) {
    EXPECT_TRUE(std::isfinite(w.weightAt(i))) << i;
    someAboveZero |= w.weightAt(i) > 0;
  }
  EXPECT_TRUE(someAboveZero);
}

// Runs the event loop until done answers true or a minute has passed.
inline bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 60000) QApplication::processEvents();
  return done();
}
