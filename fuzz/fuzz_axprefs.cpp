// Mark-shaping preference files of arbitrary bytes, read as the menu's
// "Load Preferences" reads them but without panels. Whatever a file that is
// taken holds, the three weights of fixed lists of marks must have finite
// points only.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "Frameworks/OmbrinoAnalysis/Aspexa.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

namespace {

ns::Ref<MatrixEvent> mark(double e, double value, std::optional<double> span = {},
                          std::optional<double> pitch = {}) {
  auto m = ns::make<MatrixEvent>();
  m->initWithSpace(static_cast<std::uint8_t>(1 | (pitch ? 2 : 0) | (span ? 8 : 0)));
  m->setDoubleValueAtIndex(e, 0);
  if (pitch) m->setDoubleValueAtIndex(*pitch, 1);
  if (span) m->setDoubleValueAtIndex(*span, 3);
  m->setDoubleValue(value);
  return m;
}

ns::Ref<OrderedList> list(std::initializer_list<ns::Ref<MatrixEvent>> marks) {
  auto l = OrderedList::arrayWithCapacity(0);
  for (const auto& m : marks) l->myArray()->addObject(m.get());
  return l;
}

void expectFinite(const Weight& w) {
  for (std::uint32_t i = 0; i < w.count(); ++i) {
    const MatrixEvent* e = w.eventAt(i);
    for (double c : e->makePointer())
      if (!std::isfinite(c)) std::abort();
    if (!std::isfinite(e->doubleValue())) std::abort();
  }
}

const std::string& path() {
  static const std::string p = "/tmp/fuzz_axprefs_" + std::to_string(::getpid()) + ".AXPrefs";
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool quiet = [] {
    ns::log::setSink([](ns::log::Level, std::string_view) {});
    return true;
  }();
  (void)quiet;
  std::ofstream(path(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
  auto prefs = ns::make<AspexaPreferences>();
  try {
    prefs->readPrefsFromFile(path().c_str());
  } catch (const ns::Exception&) {
    // Refused: the defaults stay.
  }
  auto ax = ns::make<Aspexa>();
  ax->setPrefs(prefs.get());
  ax->setAbsDynEventList(list({mark(0, 8), mark(8, 10), mark(12, 9, 1), mark(20, 0)}));
  ax->setRelDynEventList(list({mark(-3, 3, 2), mark(2, 2, 10), mark(9, 1, 2), mark(13, 0, 20)}));
  ax->setAbsTpoEventList(list({mark(0, 120), mark(10, 60), mark(16, 200, 1)}));
  ax->setRelTpoEventList(list({mark(-1, 0, 0.5), mark(4, 1, 2), mark(11, 4, 1), mark(14, 2, 1),
                               mark(15, 3, 4), mark(17, 4, 0.001)}));
  ax->setArtiEventList(
      list({mark(0, 0, 1, 60), mark(0, 1, 0.5, 64), mark(1, 2, 2, 62), mark(2, 3, 1, 67),
            mark(3, 4, 0, 60), mark(4, double(Aspexa::notFound), 1, 55)}));
  ax->setMakeArtiSpikes(true);
  ax->setMakeArtiDuration(size % 2 == 0);
  expectFinite(*ax->makeDynWeight());
  expectFinite(*ax->makeTpoWeight());
  expectFinite(*ax->makeArtiWeight());
  return 0;
}
