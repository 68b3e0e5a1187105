// The patch plug-in's JVX models beside pugixml building and writing the
// same documents: the melody model of a random melody (10^2 and 10^3
// tones, onset steps 1 to 4, pitches over two octaves, the parameter texts
// of its melody text), and the orbit model of 10^3 and 10^4 random motifs
// of 3 to 8 tones over 10^3 tones, in orbits of 1 to 6 motifs, with and
// without the keyboard vector field. Times per tone and per face.

#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <random>
#include <sstream>
#include <string>

#include "Figurel/EHTon.h"
#include "Ombrettes/ArcolPatchOmbrette/JVXFormatter.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Number.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/MelodiesProvider.h"

namespace {

ns::Ref<Melodie> randomMelodie(std::int64_t tones, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> step(1, 4), pitch(48, 72);
  std::ostringstream text;
  int e = 0;
  for (std::int64_t i = 0; i < tones; ++i, e += step(random))
    text << (i ? " " : "") << e << "," << pitch(random);
  auto m = ns::make<Melodie>();
  m->initWithStringToneSeparationValueSeparation(text.str(), " ", ",");
  return m;
}

// Buckets by tone count, orbits of one to six motifs of positions.
ns::Ref<ns::Array> randomOrbits(std::int64_t motifs, std::int64_t tones, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> size(3, 8), orbitSize(1, 6);
  std::uniform_int_distribution<std::int64_t> position(0, tones - 1);
  auto buckets = ns::Array::mutableArray();
  for (int k = 0; k <= 8; ++k) buckets->addObject(ns::Array::mutableArray().get());
  for (std::int64_t made = 0; made < motifs;) {
    const int k = size(random);
    auto orbit = ns::Array::mutableArray();
    for (int n = orbitSize(random); n > 0 && made < motifs; --n, ++made) {
      auto motif = ns::Array::mutableArray();
      for (int t = 0; t < k; ++t)
        motif->addObject(ns::Number::withLongLong(position(random)).get());
      orbit->addObject(motif.get());
    }
    static_cast<ns::Array*>(buckets->objectAtIndex(k))->addObject(orbit.get());
  }
  return buckets;
}

struct Setup {
  explicit Setup(std::int64_t tones, bool keyboard = false) {
    provider->melodies->addObject(randomMelodie(tones, 7).get());
    provider->keyboard = keyboard;
    formatter->initWithOriginalMelodiesProvider(provider.get());
  }
  ns::Ref<MelodiesProvider> provider = ns::make<MelodiesProvider>();
  ns::Ref<JVXFormatter> formatter = ns::make<JVXFormatter>();
};

std::string colour(float hue) {
  std::string s;
  JVXFormatter::stringAppendJVXColorHue(s, hue);
  return s;
}

// What a pugixml document of the model's points and vectors holds.
void pugiPointsAndVectors(pugi::xml_node geometry, const Melodie& m, float hue) {
  pugi::xml_node set = geometry.append_child("pointSet");
  set.append_attribute("dim") = "3";
  set.append_attribute("point") = "show";
  pugi::xml_node points = set.append_child("points");
  const std::string c = colour(hue);
  for (std::int64_t i = 0; i < m.count(); ++i) {
    const auto* info = ns::as<ns::Dictionary>(m.tonAt(i)->rootTone()->otherInfo());
    const auto* p = ns::as<ns::Array>(info->objectForKey("parameters"));
    const std::string text =
        p->objectAtIndex(0)->description() + " " + p->objectAtIndex(1)->description() + " 80 ";
    points.append_child("p").text().set(text.c_str());
  }
  points.append_child("thickness").text().set("6.0");
  pugi::xml_node pc = points.append_child("color");
  pc.append_attribute("type") = "rgb";
  pc.text().set(c.c_str());
  pugi::xml_node field = geometry.append_child("vectorField");
  field.append_attribute("name") = "dgl";
  field.append_attribute("arrow") = "show";
  field.append_attribute("base") = "vertex";
  pugi::xml_node vectors = field.append_child("vectors");
  for (std::int64_t i = 0; i < m.count(); ++i) vectors.append_child("v").text().set("1 0 0 ");
  pugi::xml_node vc = vectors.append_child("color");
  vc.append_attribute("type") = "rgb";
  vc.text().set(c.c_str());
}

pugi::xml_node pugiFrame(pugi::xml_document& doc, const char* title) {
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "ISO-8859-1";
  declaration.append_attribute("standalone") = "yes";
  pugi::xml_node model = doc.append_child("jvx-model");
  pugi::xml_node version = model.append_child("version");
  version.append_attribute("type") = "dump";
  version.text().set("0.02");
  pugi::xml_node geometries = model.append_child("geometries");
  geometries.append_child("title").text().set(title);
  return geometries;
}

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, std::size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

std::size_t written(const pugi::xml_document& doc) {
  StringWriter out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_latin1);
  return out.text.size();
}

void perUnit(benchmark::State& state, const char* unit, std::int64_t n) {
  state.counters[unit] =
      benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void BM_MelodyModel(benchmark::State& state) {
  Setup s(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(s.formatter->jvxStringForAllMelodies());
  perUnit(state, "per_tone", state.range(0));
}

void BM_MelodyModelPugixml(benchmark::State& state) {
  Setup s(state.range(0));
  const Melodie& m = *static_cast<Melodie*>(s.provider->melodies->objectAtIndex(0));
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_node geometry = pugiFrame(doc, "Melodies").append_child("geometry");
    geometry.append_attribute("name") = "Melody0";
    pugiPointsAndVectors(geometry, m, 0);
    benchmark::DoNotOptimize(written(doc));
  }
  perUnit(state, "per_tone", state.range(0));
}

void BM_OrbitModel(benchmark::State& state) {
  Setup s(1000, state.range(1) != 0);
  const ns::Ref<ns::Array> orbits = randomOrbits(state.range(0), 1000, 11);
  for (auto _ : state) benchmark::DoNotOptimize(s.formatter->jvxStringForAlleMotivBahnen(orbits));
  perUnit(state, "per_face", state.range(0));
}

void BM_OrbitModelPugixml(benchmark::State& state) {
  Setup s(1000);
  const bool keyboard = state.range(1) != 0;
  const Melodie& m = *static_cast<Melodie*>(s.provider->melodies->objectAtIndex(0));
  const ns::Ref<ns::Array> orbits = randomOrbits(state.range(0), 1000, 11);
  for (auto _ : state) {
    pugi::xml_document doc;
    pugi::xml_node geometries = pugiFrame(doc, "Orbits");
    for (std::size_t k = 0; k < orbits->count(); ++k) {
      const auto* bucket = static_cast<ns::Array*>(orbits->objectAtIndex(k));
      if (bucket->count() == 0) continue;
      pugi::xml_node geometry = geometries.append_child("geometry");
      const std::string name =
          (keyboard ? "Keyboard-OrbitsWithLength" : "OrbitsWithLength") + std::to_string(k);
      geometry.append_attribute("name") = name.c_str();
      pugiPointsAndVectors(geometry, m, 0);
      pugi::xml_node set = geometry.append_child("faceSet");
      set.append_attribute("face") = "show";
      set.append_attribute("edge") = "show";
      pugi::xml_node faces = set.append_child("faces");
      pugi::xml_node keys;
      if (keyboard) {
        pugi::xml_node field = geometry.append_child("vectorField");
        field.append_attribute("name") = "midi-E/H";
        field.append_attribute("dim") = static_cast<long long>(2 * k);
        field.append_attribute("arrow") = "hide";
        field.append_attribute("base") = "element";
        keys = field.append_child("vectors");
      }
      std::vector<std::string> colours;
      for (std::size_t j = 0; j < bucket->count(); ++j) {
        const auto* orbit = static_cast<ns::Array*>(bucket->objectAtIndex(j));
        const std::string c = colour(static_cast<float>(j) / static_cast<float>(bucket->count()));
        for (const auto& motif : *orbit) {
          std::string face, key;
          for (const auto& v : *static_cast<ns::Array*>(motif.get())) {
            const std::int64_t t = static_cast<ns::Number*>(v.get())->longLongValue();
            face += std::to_string(t) + " ";
            if (keyboard)
              key += std::to_string(m.tonAt(t)->e()) + " " + std::to_string(m.tonAt(t)->h()) + " ";
          }
          faces.append_child("f").text().set(face.c_str());
          if (keyboard) keys.append_child("v").text().set(key.c_str());
          colours.push_back(c);
        }
      }
      pugi::xml_node list = set.append_child("colors");
      list.append_attribute("type") = "rgb";
      list.append_attribute("num") = static_cast<long long>(colours.size());
      for (const std::string& c : colours) list.append_child("c").text().set(c.c_str());
    }
    benchmark::DoNotOptimize(written(doc));
  }
  perUnit(state, "per_face", state.range(0));
}

BENCHMARK(BM_MelodyModel)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MelodyModelPugixml)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrbitModel)->ArgsProduct({{1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrbitModelPugixml)
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
