// Outside bytes into the predicate windows. The first byte picks the path
// of the rest: a form-list file loaded by a form manager, "pred" data pasted
// into a form manager, or "pred" data or plain Lisp text pasted into the
// predicate window of a document that shows no window. Then the first
// columns are browsed, what was pasted is copied again as text, and a find
// runs over it. Panels answer without a person.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Frameworks/Ombrino/AbstractDistributor.h"
#include "Frameworks/Predicates/FormManager.h"
#include "Frameworks/Predicates/PrediBaseDocument.h"
#include "Frameworks/Predicates/PredicateFinder.h"
#include "Frameworks/Predicates/PredicateManager.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/AppKit/QtApplication.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Log.h"
#include "fuzz/NoLeakDetection.h"

namespace {

class SilentPanels : public ns::PanelService {
 public:
  std::size_t runAlert(const ns::AlertRequest&) override { return 1; }
  std::optional<std::string> runOpenPanel(const ns::OpenPanelRequest&) override { return {}; }
  std::optional<std::string> runSavePanel(const ns::SavePanelRequest&) override { return {}; }
};

// The first rows of the first columns, choosing the first row of each.
void browse(ns::Browser& browser) {
  for (int column = 0; column <= browser.lastColumn() && column < 4; ++column) {
    const int rows = browser.numberOfRowsInColumn(column);
    for (int row = 0; row < rows && row < 4; ++row) browser.loadedCellAtRowColumn(row, column);
    if (rows == 0) break;
    browser.userSelectsRowInColumn(0, column);
  }
}

void put(const std::string& type, std::string_view bytes) {
  ns::Pasteboard& pb = ns::Pasteboard::general();
  pb.declareTypesOwner({type}, nullptr);
  if (type == ns::StringPboardType)
    pb.setStringForType(std::string(bytes), type);
  else
    pb.setDataForType(*ns::Data::with(bytes), type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  static const std::string file = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ns::log::setSink([](ns::log::Level, std::string_view) {});
    static int argc = 1;
    static char name[] = "fuzz_predicate_paste";
    static char* argv[] = {name, nullptr};
    new ns::QtApplication(argc, argv);  // for the run: panels and pasteboard need it
    static SilentPanels panels;
    static ns::ScopedPanelService use(panels);
    return "/tmp/fuzz_predicate_paste." + std::to_string(getpid()) + ".form";
  }();
  const std::string_view rest(reinterpret_cast<const char*>(bytes + 1), size - 1);

  auto doc = ns::make<PrediBaseDocument>();
  auto window = ns::make<PredicateManager>();
  doc->addWindowController(window.get());
  auto windowBrowser = ns::make<ns::Browser>();
  window->setBrowser(windowBrowser.get());
  windowBrowser->setDelegate(window.get());
  windowBrowser->setTarget(window.get());
  windowBrowser->setAction("setSelectedFrom:");
  window->setRootPredicate(doc->predicateList().get());
  auto forms = ns::make<FormManager>();
  auto formBrowser = ns::make<ns::Browser>();
  forms->setBrowser(formBrowser.get());
  formBrowser->loadColumnZero();

  const int path = bytes[0] % 4;
  switch (path) {
    case 0:
      ns::AtomicFile::write(file, rest);
      forms->loadFile(file);
      unlink(file.c_str());
      break;
    case 1:
      put("pred", rest);
      forms->paste(nullptr);
      break;
    case 2:
      put("pred", rest);
      window->paste(nullptr);
      break;
    default:
      put(ns::StringPboardType, rest);
      window->paste(nullptr);
      break;
  }
  ns::Object* searched = path <= 1 ? static_cast<ns::Object*>(forms.get()) : window.get();
  if (path <= 1) {
    browse(*formBrowser);
    forms->copy(nullptr);
  } else {
    browse(*windowBrowser);
    window->selectPredicate(doc->scorePredicate()->getValueAt(0));
    window->copy(nullptr);
    ns::Pasteboard::general().stringForType(ns::StringPboardType);
  }

  auto* coordinator = ns::as<AbstractDistributor>(doc->distributor());
  if (auto* finder =
          ns::as<PredicateFinder>(coordinator ? coordinator->predicateFinder() : nullptr)) {
    finder->setManager(searched);
    finder->outlets().findName->setStringValue("Note");
    finder->outlets().findLevels->setStringValue("-2");
    finder->doSearch(nullptr);
  }
  doc->close();
  return 0;
}
