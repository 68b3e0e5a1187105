#pragma once
// The melodic plug-in loaded as a built-in for a document of its own, driven
// through its windows: the evaluation view's fields, pop-ups and buttons
// (found by name), its browser and its panels (found by their menu items).

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Platform/AppKit/Browser.h"
#include "tests/Frameworks/Ombrette/PlugInFixture.h"
#include "tests/Frameworks/Predicates/PredicateTrees.h"

class ArcolFixture : public PlugInFixture {
 protected:
  struct Settings {
    const char* epsilon;
    const char* span;
    const char* card;
    int group, paradigm;
  };

  OmbretteDriver* loadArcol() { return driver = loadPlugIn("Arcol"); }

  template <class Widget>
  Widget* named(const char* name) const {
    return driver->myWindow()->contentView()->findChild<Widget*>(name);
  }
  QLineEdit* field(const char* name) const { return named<QLineEdit>(name); }
  void set(const Settings& s) {
    field("neighbourhood")->setText(s.epsilon);
    field("span")->setText(s.span);
    field("cardinality")->setText(s.card);
    named<QComboBox>("symmetryGroup")->setCurrentIndex(s.group - 1);
    named<QComboBox>("gestaltParadigm")->setCurrentIndex(s.paradigm - 1);
  }
  void press(const char* action) const { named<QPushButton>(action)->click(); }
  // The notes as a search leaves them found.
  void find(const std::vector<std::pair<double, double>>& melody) {
    auto found = listPredicate("Note");
    for (auto [e, h] : melody) found->addValue(note(e, h).get());
    driver->setFoundPredicates(found.get());
    if (CompoundPredicate* last = driver->lastFoundPredicates()) last->setValue(found.get());
  }
  // The found notes, then the three buttons.
  void run(const std::vector<std::pair<double, double>>& melody, const Settings& s) {
    find(melody);
    set(s);
    press("doMakeAllMotifs:");
    press("doCalculateMotifWeights:");
    press("doCalculateWeight:");
  }
  ns::Browser* browser() const { return ns::as<ns::Browser>(driver->perform("browser").get()); }
  // The weights of the current weight, in event order.
  std::vector<double> weights() const {
    std::vector<double> w;
    for (std::uint32_t i = 0; driver->weight() && i < driver->weight()->count(); ++i)
      w.push_back(driver->weight()->weightAt(i));
    return w;
  }
  std::string weightText() const { return driver->perform("weightTextString")->description(); }

  OmbretteDriver* driver = nullptr;
};
