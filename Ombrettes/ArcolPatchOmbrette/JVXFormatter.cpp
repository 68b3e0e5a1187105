/*
 * Builds XML models by appending to one string and passes finished models to JavaViewTasks for
 * viewing. Both kinds of model run from header through geometries to footer, and share the code
 * that writes a melody's points and vectors. The melodies are asked of the provider anew for each
 * model, while the default parameters and the melody index are kept here. Faces refer to points by
 * tone position, so points must be written one per tone and in melody order. Texts from outside go
 * through appendEscaped, numbers are written directly.
 */
#include "Ombrettes/ArcolPatchOmbrette/JVXFormatter.h"

#include <QColor>
#include <algorithm>
#include <charconv>
#include <limits>

#include "Figurel/EHTon.h"
#include "Ombrettes/ArcolPatchOmbrette/JavaViewTasks.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Log.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(JVXFormatter, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(
      c, "initWithOriginalMelodiesProvider:", &JVXFormatter::initWithOriginalMelodiesProvider);
  NS_OPERATION(c, "melodieIndex", &JVXFormatter::melodieIndex);
  NS_OPERATION(c, "setMelodieIndex:", &JVXFormatter::setMelodieIndex);
  NS_OPERATION(c, "defaultParameters", &JVXFormatter::defaultParameters);
  NS_OPERATION(c, "setDefaultParameters:", &JVXFormatter::setDefaultParameters);
  NS_OPERATION(c, "originalMelodies", &JVXFormatter::originalMelodies);
  NS_OPERATION(c, "jvxIncludeKeyboardVectorField", &JVXFormatter::jvxIncludeKeyboardVectorField);
  NS_OPERATION(c, "jvxStringForAllMelodies", &JVXFormatter::jvxStringForAllMelodies);
  NS_OPERATION(c, "jvxStringForAlleMotivBahnen:", &JVXFormatter::jvxStringForAlleMotivBahnen);
  NS_OPERATION(c, "showJavaViewJVXString:", &JVXFormatter::showJavaViewJVXString);
  NS_OPERATION(c, "setViewerProgram:", &JVXFormatter::setViewerProgram);
  NS_OPERATION(c, "viewerProgram", &JVXFormatter::viewerProgram);
  NS_OPERATION(c, "tasks", &JVXFormatter::tasks);
})

namespace {

// The longest 64-bit value, "-9223372036854775808", has 20 characters, so the buffer always
// suffices and the result needs no error check. to_chars writes no terminating zero, hence the
// append up to the end pointer.
void appendInteger(std::string& s, std::int64_t v) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  s.append(digits, end);
}

// "%d": wider values saturate at 32 bits.
void appendInt32(std::string& s, std::int64_t v) {
  // For example, 3000000000 is written as 2147483647.
  appendInteger(s, std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max()));
}

// The UTF-8 sequence at i as a code point, advancing i; -1 for a byte that
// starts no well-formed sequence.
std::int32_t nextCodePoint(std::string_view t, std::size_t& i) {
  // The cast matters where char is signed, since bytes from 0x80 up would be negative. The index
  // moves on before any check, so a caller's loop advances even over a bad byte.
  const auto b = static_cast<unsigned char>(t[i++]);
  if (b < 0x80) return b;
  // The number of bytes that follow the lead byte. Bytes 0x80 to 0xBF only continue a sequence,
  // 0xC0 and 0xC1 could only begin an overlong one, and from 0xF5 up the value would exceed
  // 0x10FFFF.
  const int extra = b < 0xC2 ? -1 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF5 ? 3 : -1;
  if (extra < 0) return -1;
  // The mask keeps the payload of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes.
  // For E2 82 AC this gives 2, then 0x82, then 0x20AC, which is 8364.
  std::int32_t cp = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k, ++i) {
    // The offending byte is not consumed and is read again as a start of its own, so a lone E2
    // before "A" gives "?A" and the letter survives.
    if (i >= t.size() || (static_cast<unsigned char>(t[i]) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (static_cast<unsigned char>(t[i]) & 0x3F);
  }
  // The smallest code point each length may encode, which rejects overlong forms: E0 80 80 decodes
  // to 0, below 0x800. Surrogates and values above 0x10FFFF are refused as well.
  const std::int32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return -1;
  return cp;
}

// A text as XML character data: markup characters escaped, characters
// beyond Latin 1 as references; what XML cannot hold (control characters,
// broken UTF-8) becomes "?", as the Latin-1 encoding would write it.
void appendEscaped(std::string& s, std::string_view text) {
  // Most texts are plain numbers.
  if (std::all_of(text.begin(), text.end(), [](char c) {
        // Bytes of multi-byte sequences fail this range whether char is signed or not, so a text
        // with any of them takes the slow path.
        return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
      }))
    return s.append(text), void();
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const std::int32_t cp = nextCodePoint(text, i);
    // Each "continue" below belongs to the for loop, not to the switch: an escaped character is
    // finished and skips the tests that follow.
    switch (cp) {
      case '&':
        s += "&amp;";
        continue;
      case '<':
        s += "&lt;";
        continue;
      case '>':
        s += "&gt;";
        continue;
      case '"':
        s += "&quot;";
        continue;
      case '\'':
        s += "&apos;";
        continue;
      default:
        break;
    }
    // Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
    if (cp < 0 || (cp < 0x20 && cp != '\t' && cp != '\n' && cp != '\r') || cp == 0xFFFE ||
        cp == 0xFFFF) {
      s += '?';
    } else if (cp > 0xFF) {
      s += "&#";
      appendInteger(s, cp);
      s += ';';
    } else {
      // Characters up to 0xFF are copied in their UTF-8 form. The model is therefore still UTF-8
      // in memory and only becomes Latin-1 when JavaViewTasks writes the file.
      s.append(text.substr(start, i - start));
    }
  }
}

// The parameter texts of a tone's root, or null.
const ns::Array* parametersOf(const EHTon& tone) {
  static const ns::Ref<ns::String> key = ns::String::with("parameters");
  // The parameters are read from the root tone, not from the tone itself. Anything but a
  // dictionary holding an array gives null, and the callers then use defaults.
  const auto* info = ns::as<ns::Dictionary>(tone.rootTone()->otherInfo());
  return info ? ns::as<ns::Array>(info->objectForKey(key.get())) : nullptr;
}

// A motif entry as the tone positions of a melody of count tones, or false.
bool positionsOf(const ns::Object* entry, std::int64_t count, std::vector<std::int64_t>& out) {
  // Accepts whole numbers from 0 to count - 1: with count 5, the list 0, 2, 4 passes and 0, 5
  // fails. After a failure the output may hold part of the list or that of an earlier call, so it
  // may only be read when the answer is true. An empty list passes.
  const auto* list = ns::as<ns::Array>(entry);
  if (!list) return false;
  out.clear();
  for (const auto& o : *list) {
    const auto* n = ns::as<ns::Number>(o.get());
    if (!n || n->isReal()) return false;
    const std::int64_t v = n->longLongValue();
    if (v < 0 || v >= count) return false;
    out.push_back(v);
  }
  return true;
}

}  // namespace

// The first three texts are a point and the last three its vector, so a tone takes from here at
// most the point -1, 0, 80 and the vector 1, 0, 0.
JVXFormatter::JVXFormatter()
    : defaultParameters_(
          ns::Array::with({ns::String::with("-1"), ns::String::with("0"), ns::String::with("80"),
                           ns::String::with("1"), ns::String::with("0"), ns::String::with("0")})),
      tasks_(std::make_unique<JavaViewTasks>()) {}

// Defined here because the header only declares JavaViewTasks, and unique_ptr needs the complete
// type to delete it.
JVXFormatter::~JVXFormatter() = default;

JVXFormatter* JVXFormatter::initWithOriginalMelodiesProvider(ns::Object* provider) {
  provider_ = provider;
  return this;
}

void JVXFormatter::setDefaultParameters(ns::Array* parameters) {
  // appendParameter reads the entries 0 to 5 of this list without checking its length, so a
  // shorter one must not get in.
  NS_PARAMETER_ASSERT(parameters && parameters->count() >= 6);
  defaultParameters_ = parameters;
}

// An answer that is missing or is no array becomes an empty array, so callers need no null test.
Ref<ns::Array> JVXFormatter::originalMelodies() const {
  ns::Object* provider = provider_.get();
  Ref<ns::Object> answer = provider ? provider->perform("originalMelodies") : nullptr;
  auto* melodies = ns::as<ns::Array>(answer.get());
  return melodies ? Ref<ns::Array>(melodies) : ns::Array::mutableArray();
}

bool JVXFormatter::jvxIncludeKeyboardVectorField() const {
  ns::Object* provider = provider_.get();
  Ref<ns::Object> answer = provider ? provider->perform("jvxIncludeKeyboardVectorField") : nullptr;
  auto* on = ns::as<ns::Number>(answer.get());
  return on && on->boolValue();
}

std::string JVXFormatter::javaviewCodeBase() const {
  ns::Object* provider = provider_.get();
  Ref<ns::Object> answer = provider ? provider->perform("javaviewCodeBase") : nullptr;
  return answer ? answer->description() : std::string();
}

// ---- pieces

void JVXFormatter::appendJVXHeaderToString(std::string& s) {
  s += "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n";
  s += "<jvx-model>\n";
  s += "  <version type=\"dump\">0.02</version>\n";
  s += "  <geometries>\n";
}

void JVXFormatter::appendJVXFooterToString(std::string& s) {
  s += "  </geometries>\n";
  s += "</jvx-model>\n";
}

// Writes a fully saturated, fully bright colour as three numbers from 0 to 255, cut down to whole
// numbers: hue 0 gives "255 0 0" and hue 0.5 gives "0 255 255". Hue 1 would be red again, but the
// place divided by the count, as used in the models, stays below 1.
void JVXFormatter::stringAppendJVXColorHue(std::string& s, float hue) {
  const QColor colour = QColor::fromHsvF(std::clamp(hue, 0.0f, 1.0f), 1, 1, 1);
  appendInteger(s, static_cast<std::int64_t>(colour.redF() * 255));
  s += ' ';
  appendInteger(s, static_cast<std::int64_t>(colour.greenF() * 255));
  s += ' ';
  appendInteger(s, static_cast<std::int64_t>(colour.blueF() * 255));
}

void JVXFormatter::appendColorElement(std::string& s, float hue) {
  s += "        <color type=\"rgb\">";
  stringAppendJVXColorHue(s, hue);
  s += "</color>\n";
}

void JVXFormatter::appendParameter(std::string& s, const ns::Array* parameters,
                                   std::size_t i) const {
  // The fallback works entry by entry: a tone with only two texts keeps both and takes its third
  // from the defaults.
  const ns::Object* p = parameters && parameters->count() > i
                            ? parameters->objectAtIndex(i)
                            : defaultParameters_->objectAtIndex(i);
  if (const auto* text = ns::as<ns::String>(p))
    appendEscaped(s, text->str());
  else
    appendEscaped(s, p ? p->description() : std::string("(null)"));
  s += ' ';
}

void JVXFormatter::stringAppendJVXPointSetForMelodieHue(std::string& s, const Melodie& melodie,
                                                        float hue) const {
  s += "    <pointSet dim=\"3\" point=\"show\">\n";
  s += "      <points>\n";
  for (std::int64_t i = 0; i < melodie.count(); ++i) {
    const EHTon& tone = *melodie.tonAt(i);
    s += "        <p>";
    // A tone with parameters is placed by its first three. Otherwise its root's e and h are the
    // first two coordinates and default 2 is the third, so e = 1 and h = 2 give "1 2 80" with the
    // initial defaults.
    if (const ns::Array* parameters = parametersOf(tone)) {
      for (std::size_t k = 0; k < 3; ++k) appendParameter(s, parameters, k);
    } else {
      const EHTon& root = *tone.rootTone();
      appendInt32(s, root.e());
      s += ' ';
      appendInt32(s, root.h());
      s += ' ';
      appendParameter(s, nullptr, 2);
    }
    s += "</p>\n";
  }
  s += "        <thickness>6.0</thickness>\n";
  appendColorElement(s, hue);
  s += "      </points>\n";
  s += "    </pointSet>\n";
}

void JVXFormatter::stringAppendJVXVectorFieldForMelodieHue(std::string& s, const Melodie& melodie,
                                                           float hue) const {
  s += "    <vectorField  name=\"dgl\" arrow=\"show\" base=\"vertex\">\n";
  s += "      <vectors>\n";
  // Each tone gets a vector, from the defaults if it has none, so the vectors match the points of
  // the set in number and order.
  for (std::int64_t i = 0; i < melodie.count(); ++i) {
    const ns::Array* parameters = parametersOf(*melodie.tonAt(i));
    s += "        <v>";
    for (std::size_t k = 3; k < 6; ++k) appendParameter(s, parameters, k);
    s += "</v>\n";
  }
  appendColorElement(s, hue);
  s += "      </vectors>\n";
  s += "    </vectorField>\n";
}

void JVXFormatter::appendPointsAndVectors(std::string& s, const Melodie& melodie, std::size_t place,
                                          std::size_t count) const {
  // The hue circle is divided among the melodies: place 1 of 4 has hue 0.25. A count of 0 gives
  // hue 0 instead of a division by zero.
  const float hue = count ? static_cast<float>(place) / static_cast<float>(count) : 0.0f;
  stringAppendJVXPointSetForMelodieHue(s, melodie, hue);
  stringAppendJVXVectorFieldForMelodieHue(s, melodie, hue);
}

void JVXFormatter::stringAppendJVXPointsAndVectorsForMelodie(std::string& s,
                                                             const Melodie& melodie) const {
  const Ref<ns::Array> melodies = originalMelodies();
  // The search is by identity, so an equal copy of a melody does not count as one of them.
  const std::uint64_t place = melodies->indexOfObjectIdenticalTo(&melodie);
  appendPointsAndVectors(s, melodie, place == ns::NotFound ? 0 : place, melodies->count());
}

// ---- models

Ref<ns::String> JVXFormatter::jvxStringForAllMelodies() const {
  const Ref<ns::Array> melodies = originalMelodies();
  std::string s;
  appendJVXHeaderToString(s);
  s += "  <title>Melodies</title>\n";
  for (std::size_t i = 0; i < melodies->count(); ++i) {
    const auto* melodie = ns::as<Melodie>(melodies->objectAtIndex(i));
    // A skipped entry still uses up its index. With a foreign object in the middle of three
    // entries the geometries are Melody0 and Melody2, and the hues stay 0 and 2/3.
    if (!melodie) continue;
    s += "    <geometry name=\"Melody";
    appendInteger(s, static_cast<std::int64_t>(i));
    s += "\">\n";
    // By place, not by equality: two equal melodies keep their own hues.
    appendPointsAndVectors(s, *melodie, i, melodies->count());
    s += "    </geometry>\n";
  }
  appendJVXFooterToString(s);
  return ns::String::with(std::move(s));
}

// Writes one geometry per non-empty bucket, with the melody's points and a face per motif. Faces,
// colours and keyboard vectors grow in three separate strings within the same loop and are joined
// at the end of the bucket.
Ref<ns::String> JVXFormatter::jvxStringForAlleMotivBahnen(ns::Array* orbits) const {
  const Ref<ns::Array> melodies = originalMelodies();
  const bool keyboard = jvxIncludeKeyboardVectorField();
  const Melodie* carrier = nullptr;
  // Looks up the melody on first use and remembers it. A model without any orbits can thus be
  // written whatever melodieIndex_ is. Once this has returned, the index is known to be in range,
  // which the cast to an unsigned place further down relies on.
  const auto carrying = [&]() -> const Melodie& {
    if (carrier) return *carrier;
    if (melodieIndex_ < 0 || static_cast<std::size_t>(melodieIndex_) >= melodies->count() ||
        !ns::as<Melodie>(melodies->objectAtIndex(static_cast<std::size_t>(melodieIndex_))))
      ns::Exception::raise(ns::InvalidArgumentException,
                           "the orbits' melody " + std::to_string(melodieIndex_) +
                               " is not among the " + std::to_string(melodies->count()) +
                               " melodies");
    carrier =
        static_cast<Melodie*>(melodies->objectAtIndex(static_cast<std::size_t>(melodieIndex_)));
    return *carrier;
  };
  std::string s;
  appendJVXHeaderToString(s);
  s += "  <title>Orbits</title>\n";
  std::size_t leftOut = 0;
  std::vector<std::int64_t> positions;
  const std::size_t buckets = orbits ? orbits->count() : 0;
  for (std::size_t k = 0; k < buckets; ++k) {
    const auto* bucket = ns::as<ns::Array>(orbits->objectAtIndex(k));
    // Skipped buckets keep their number, so the k in a geometry's name is still the tone count.
    if (!bucket || bucket->count() == 0) continue;
    const Melodie& m = carrying();
    s += keyboard ? "    <geometry name=\"Keyboard-OrbitsWithLength"
                  : "    <geometry name=\"OrbitsWithLength";
    appendInteger(s, static_cast<std::int64_t>(k));
    s += "\">\n";
    // Every geometry repeats the points, because the positions in its faces refer to them.
    appendPointsAndVectors(s, m, static_cast<std::size_t>(melodieIndex_), melodies->count());
    std::string vectors = "      <vectorField name=\"midi-E/H\" dim=\"";
    // Each tone adds two numbers, e and h, so motifs of 3 tones give vectors of dimension 6.
    appendInteger(vectors, 2 * static_cast<std::int64_t>(k));
    vectors += "\" arrow=\"hide\" base=\"element\">\n";
    vectors += "        <vectors>\n";
    s += "      <faceSet face=\"show\" edge=\"show\">\n";
    s += "        <faces>\n";
    // The colours stand after the faces and their opening tag needs the number of faces, so they
    // are held back until the loop has ended.
    std::string colours;
    std::int64_t faces = 0;
    const std::size_t n = bucket->count();
    for (std::size_t j = 0; j < n; ++j) {
      const auto* orbit = ns::as<ns::Array>(bucket->objectAtIndex(j));
      if (!orbit) continue;
      std::string colour = "        <c>";
      // All motifs of an orbit share one colour, set by the orbit's place in the bucket: orbit 1
      // of 4 has hue 0.25.
      stringAppendJVXColorHue(colour, static_cast<float>(j) / static_cast<float>(n));
      colour += "</c>\n";
      for (const auto& motif : *orbit) {
        // A refused motif is left out before anything is written for it, so face, colour and
        // vector number i always belong to the same motif. The check also keeps the tonAt calls
        // below within the melody.
        if (!positionsOf(motif.get(), m.count(), positions)) {
          ++leftOut;
          continue;
        }
        s += "          <f>";
        for (std::int64_t v : positions) {
          appendInt32(s, v);
          s += ' ';
        }
        s += "</f>\n";
        // The keyboard text is only written when it is shown.
        if (keyboard) {
          vectors += "          <v>";
          for (std::int64_t v : positions) {
            const EHTon& tone = *m.tonAt(v);
            appendInteger(vectors, tone.e());
            vectors += ' ';
            appendInteger(vectors, tone.h());
            vectors += ' ';
          }
          vectors += "</v>\n";
        }
        colours += colour;
        ++faces;
      }
    }
    vectors += "        </vectors>\n";
    vectors += "      </vectorField>\n";
    s += "        </faces>\n";
    s += "        <colors type=\"rgb\" num=\"";
    appendInt32(s, faces);
    s += "\">\n";
    s += colours;
    s += "        </colors>\n";
    s += "      </faceSet>\n";
    if (keyboard) s += vectors;
    s += "    </geometry>\n";
  }
  appendJVXFooterToString(s);
  // Counted over all buckets, so that a model with many unusable motifs makes a single log entry.
  // The model is returned all the same.
  if (leftOut > 0)
    ns::log::error("The orbit model leaves out " + std::to_string(leftOut) +
                   " motifs that are no positions of the tones of melody " +
                   std::to_string(melodieIndex_) + ".");
  return ns::String::with(std::move(s));
}

// ---- viewer

void JVXFormatter::showJavaViewJVXString(ns::String* text) {
  // A null text is passed on as an empty model. What showModel raises is not caught here and
  // reaches the caller.
  tasks_->showModel(viewerProgram_, javaviewCodeBase(), text ? text->str() : std::string());
}

Ref<ns::Array> JVXFormatter::tasks() const {
  auto ids = ns::Array::mutableArray();
  for (qint64 id : tasks_->processIds()) ids->addObject(ns::Number::withLongLong(id).get());
  return ids;
}
