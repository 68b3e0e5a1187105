// The patch plug-in's JVX models on arbitrary melody texts and orbit lists:
// the first byte switches the keyboard field (bit 0) and picks the carrying
// melody (bits 1 and 2, which may lie outside the melodies); the rest is
// melody 1, melody 2, a weight-distributor text and an orbit list, one per
// line ("|" starts a bucket, "/" an orbit, ";" a motif, "#" an entry that is
// no list, any other byte a tone position). Every model must parse as XML
// with a "jvx-model" root, whatever the melodies' value texts hold, and the
// distributor text must give as many weights as values.
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "Figurel/Melodie.h"
#include "Ombrettes/ArcolPatchOmbrette/JVXFormatter.h"
#include "Ombrettes/ArcolPatchOmbrette/WeightDistribution.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Latin1.h"
#include "Platform/Foundation/Log.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/MelodiesProvider.h"

namespace {

void expectModel(const std::string& model) {
  const std::string latin1 = ns::encodeLatin1(model);
  pugi::xml_document doc;
  if (!doc.load_buffer(latin1.data(), latin1.size())) __builtin_trap();
  if (std::string_view(doc.document_element().name()) != "jvx-model") __builtin_trap();
}

ns::Ref<ns::Array> orbitsOf(std::string_view text) {
  auto buckets = ns::Array::mutableArray();
  ns::Ref<ns::Array> bucket, orbit, motif;
  const auto open = [&](int level) {
    if (level <= 0 || !bucket) buckets->addObject((bucket = ns::Array::mutableArray()).get());
    if (level <= 1 || !orbit) bucket->addObject((orbit = ns::Array::mutableArray()).get());
    if (level <= 2 || !motif) orbit->addObject((motif = ns::Array::mutableArray()).get());
  };
  for (const char c : text) {
    if (c == '|') {
      open(0);
    } else if (c == '/') {
      open(1);
    } else if (c == ';') {
      open(2);
    } else if (c == '#') {
      open(3);
      orbit->addObject(ns::Number::withInt(-1).get());
    } else {
      open(3);
      motif->addObject(ns::Number::withInt(static_cast<unsigned char>(c) % 40 - 4).get());
    }
  }
  return buckets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  static const ns::log::ScopedSink quiet([](ns::log::Level, std::string_view) {});
  const std::string_view text(reinterpret_cast<const char*>(bytes + 1), size - 1);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; lines.size() < 4;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(std::min(start, text.size()), end - std::min(start, end)));
    start = end + 1;
  }
  auto provider = ns::make<MelodiesProvider>();
  provider->keyboard = bytes[0] & 1;
  for (std::size_t i = 0; i < 2; ++i) {
    auto m = ns::make<Melodie>();
    m->initWithStringToneSeparationValueSeparation(lines[i], " ", ",");
    provider->melodies->addObject(m.get());
  }
  const WeightDistribution d = valuesAndDistributorValues(lines[2]);
  if (d.values->count() != d.distributorValues->count() || d.values->count() == 0) __builtin_trap();

  auto formatter = ns::make<JVXFormatter>();
  formatter->initWithOriginalMelodiesProvider(provider.get());
  formatter->setMelodieIndex((bytes[0] >> 1) & 3);
  expectModel(formatter->jvxStringForAllMelodies()->str());
  const ns::Ref<ns::Array> orbits = orbitsOf(lines[3]);
  try {
    expectModel(formatter->jvxStringForAlleMotivBahnen(orbits.get())->str());
  } catch (const ns::Exception& e) {
    // Only a carrying melody outside the melodies is refused.
    if (formatter->melodieIndex() < 2) __builtin_trap();
  }
  return 0;
}
