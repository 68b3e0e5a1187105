// The JVX models of the text panel's writer, each parsed as XML: melodies
// as point sets and vector fields, orbits as face sets with their colours
// and the keyboard vector field, the empty model, entries left out, the
// carrying melody refused, and texts from melodies kept well-formed.
#include <pugixml.hpp>

#include "Figurel/GesamtAnalyse.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Latin1.h"
#include "tests/Ombrettes/ArcolPatchOmbrette/ArcolPatchFixture.h"

namespace {

using ns::Object;
using ns::Ref;

// Puts melodies straight into the analysis and asks the panel's formatter for the model, so no
// text field and no calculation takes part. The model is then parsed and its elements are compared
// by path.
class ArcolPatchJVX : public ArcolPatchFixture {
 protected:
  void SetUp() override {
    ArcolPatchFixture::SetUp();
    ASSERT_NE(loadArcolPatch(), nullptr);
    formatter = panel->perform("jvxFormatter");
  }
  GesamtAnalyse& gesamt() const { return *ns::as<GesamtAnalyse>(analysis()); }
  // Numbers the melodies from 0 in the order given; a second call starts at 0 again and so
  // replaces the earlier ones place by place.
  void melodies(std::initializer_list<const char*> texts) const {
    std::int32_t i = 0;
    for (const char* t : texts) {
      auto m = ns::make<Melodie>();
      m->initWithStringToneSeparationValueSeparation(t, " ", ",");
      gesamt().setOriginalMelodieAtIndex(m.get(), i++);
    }
  }
  std::string melodyModel() const {
    return formatter->perform("jvxStringForAllMelodies")->description();
  }
  std::string orbitModel(ns::Array* orbits) const {
    return formatter->perform("jvxStringForAlleMotivBahnen:", {Ref<Object>(orbits)})->description();
  }
  // The model as a document, whose parse must succeed.
  static pugi::xml_node parse(pugi::xml_document& doc, const std::string& model) {
    // The model string is UTF-8 but its header declares ISO-8859-1, so the bytes are converted to
    // match before pugixml reads them. Without this an accented letter would be read as two
    // characters.
    const std::string latin1 = ns::encodeLatin1(model);
    const auto result = doc.load_buffer(latin1.data(), latin1.size());
    EXPECT_TRUE(result) << result.description() << "\n" << model;
    EXPECT_STREQ(doc.document_element().name(), "jvx-model");
    return doc.document_element().child("geometries");
  }
  static std::vector<std::string> texts(pugi::xml_node parent, const char* path) {
    std::vector<std::string> out;
    for (const auto& n : parent.select_nodes(path)) out.emplace_back(n.node().child_value());
    return out;
  }
  static Ref<ns::Array> list(std::initializer_list<Ref<Object>> items) {
    return ns::Array::with(items);
  }
  static Ref<ns::Array> motif(std::initializer_list<int> positions) {
    auto m = ns::Array::mutableArray();
    for (int p : positions) m->addObject(ns::Number::withInt(p).get());
    return m;
  }
  // Buckets 0 to 2 empty, bucket 3 an orbit of one motif and one of two.
  static Ref<ns::Array> threeToneOrbits() {
    // The nesting is bucket, orbit, motif, position, and a bucket's index is the length of its
    // motifs. Bucket 3 therefore holds the orbits {(0, 1, 2)} and {(1, 2, 3), (2, 3, 4)}.
    return list({list({}), list({}), list({}),
                 list({list({motif({0, 1, 2})}), list({motif({1, 2, 3}), motif({2, 3, 4})})})});
  }

  Ref<Object> formatter;
};

TEST_F(ArcolPatchJVX, TwoMelodiesArePointSetsWithVectorFieldsInTheirHues) {
  EXPECT_EQ(formatter->perform("melodieIndex")->description(), "0");
  EXPECT_EQ(formatter->perform("defaultParameters")->description(), "(-1, 0, 80, 1, 0, 0)");
  melodies({"0,60 1,62 2,64", "5,70 6,72 7,74"});
  const std::string model = melodyModel();
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // that the model begins with this header.
  EXPECT_EQ(model.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
                        "<jvx-model>\n  <version type=\"dump\">0.02</version>\n  <geometries>\n"
                        "  <title>Melodies</title>\n",
                        0),
            0u)
      << model;
  pugi::xml_document doc;
  pugi::xml_node geometries = parse(doc, model);
  std::vector<std::string> names;
  for (auto g : geometries.children("geometry")) names.emplace_back(g.attribute("name").value());
  ASSERT_EQ(names, (std::vector<std::string>{"Melody0", "Melody1"}));
  auto first = geometries.find_child_by_attribute("geometry", "name", "Melody0");
  auto second = geometries.find_child_by_attribute("geometry", "name", "Melody1");
  // The tones give only two values, so the third coordinate is the 80 of the default parameters.
  // The vectors below are the last three defaults, 1 0 0, for the same reason.
  EXPECT_EQ(texts(first, "pointSet/points/p"),
            (std::vector<std::string>{"0 60 80 ", "1 62 80 ", "2 64 80 "}));
  EXPECT_EQ(texts(second, "pointSet/points/p"),
            (std::vector<std::string>{"5 70 80 ", "6 72 80 ", "7 74 80 "}));
  EXPECT_EQ(texts(first, "vectorField/vectors/v"),
            (std::vector<std::string>{"1 0 0 ", "1 0 0 ", "1 0 0 "}));
  // The hue is the melody's index divided by the number of melodies: 0 / 2 is red, 1 / 2 is the
  // opposite side of the colour circle, cyan.
  EXPECT_EQ(texts(first, "pointSet/points/color"), (std::vector<std::string>{"255 0 0"}));
  EXPECT_EQ(texts(second, "pointSet/points/color"), (std::vector<std::string>{"0 255 255"}));
  EXPECT_EQ(texts(second, "vectorField/vectors/color"), (std::vector<std::string>{"0 255 255"}));
  EXPECT_STREQ(first.child("pointSet").child("points").child_value("thickness"), "6.0");
  EXPECT_STREQ(first.child("vectorField").attribute("name").value(), "dgl");

  // Two equal melodies keep the hues of their places.
  melodies({"0,60 1,62 2,64", "0,60 1,62 2,64"});
  pugi::xml_document same;
  geometries = parse(same, melodyModel());
  EXPECT_EQ(texts(geometries, "geometry/pointSet/points/color"),
            (std::vector<std::string>{"255 0 0", "0 255 255"}));
}

TEST_F(ArcolPatchJVX, OrbitsAreFacesOverTheCarryingMelodysPoints) {
  melodies({"0,60 1,62 2,64 3,65 4,67"});
  for (bool keyboard : {false, true}) {
    textControl("keyboardSwitch")->setState(keyboard);
    const Ref<ns::Array> orbits = threeToneOrbits();
    pugi::xml_document doc;
    pugi::xml_node geometries = parse(doc, orbitModel(orbits.get()));
    EXPECT_STREQ(geometries.child_value("title"), "Orbits");
    std::vector<std::string> names;
    for (auto g : geometries.children("geometry")) names.emplace_back(g.attribute("name").value());
    ASSERT_EQ(names, (std::vector<std::string>{keyboard ? "Keyboard-OrbitsWithLength3"
                                                        : "OrbitsWithLength3"}));
    pugi::xml_node geometry = geometries.child("geometry");
    // There is one point for each tone of the melody, and the numbers in a face are indices into
    // this list. Overlapping motifs such as (0, 1, 2) and (1, 2, 3) therefore share points instead
    // of repeating them.
    EXPECT_EQ(texts(geometry, "pointSet/points/p").size(), 5u);
    pugi::xml_node faces = geometry.child("faceSet");
    EXPECT_EQ(texts(faces, "faces/f"), (std::vector<std::string>{"0 1 2 ", "1 2 3 ", "2 3 4 "}));
    // Colours are counted by face, not by orbit: two orbits with one and two motifs make three
    // entries.
    EXPECT_STREQ(faces.child("colors").attribute("num").value(), "3");
    // The hue belongs to the orbit. Orbit 0 of 2 is red, and orbit 1 has the hue 1 / 2, written
    // once for each of its two motifs.
    EXPECT_EQ(texts(faces, "colors/c"),
              (std::vector<std::string>{"255 0 0", "0 255 255", "0 255 255"}));
    // The keyboard field repeats each motif as one vector of its (e, h) pairs.
    pugi::xml_node keys = geometry.find_child_by_attribute("vectorField", "name", "midi-E/H");
    // The field must be there exactly when the switch is on. This is an ASSERT because the checks
    // after it read the node.
    ASSERT_EQ(static_cast<bool>(keys), keyboard);
    if (!keyboard) continue;
    // Three tones with two values each make vectors of six components.
    EXPECT_STREQ(keys.attribute("dim").value(), "6");
    EXPECT_EQ(std::string(keys.previous_sibling().name()), "faceSet");
    // Motif (0, 1, 2) takes the tones 0,60 and 1,62 and 2,64 and writes them one after the other
    // as 0 60 1 62 2 64.
    EXPECT_EQ(texts(keys, "vectors/v"),
              (std::vector<std::string>{"0 60 1 62 2 64 ", "1 62 2 64 3 65 ", "2 64 3 65 4 67 "}));
  }
}

TEST_F(ArcolPatchJVX, AnEmptyOrbitListIsTheFrameOnly) {
  const Ref<ns::Array> none = ns::Array::mutableArray();
  // A list without buckets and a list whose buckets hold no orbits must give the same text, with
  // no geometry element for an empty bucket.
  for (const auto& orbits : {none, list({list({}), list({})})})
    EXPECT_EQ(orbitModel(orbits.get()),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n<jvx-model>\n"
              "  <version type=\"dump\">0.02</version>\n  <geometries>\n"
              "  <title>Orbits</title>\n  </geometries>\n</jvx-model>\n");
}

TEST_F(ArcolPatchJVX, EntriesThatAreNoPositionsOfTheMelodyAreLeftOutOnce) {
  melodies({"0,60 1,62 2,64"});
  // The melody has positions 0 to 2. Five entries of the first orbit fall out: the bare number -1,
  // (1, 5) with 5 past the end, (-1, 0), the string, and the list holding 0.5. The string among
  // the orbits is not counted as a motif but still takes up orbit number 1, so the last orbit is
  // number 2.
  const Ref<ns::Array> orbits = list(
      {list({}), list({list({motif({0, 1}), ns::Number::withInt(-1), motif({1, 5}), motif({-1, 0}),
                             ns::String::with("0 1"), list({ns::Number::withDouble(0.5)})}),
                       ns::String::with("no orbit"), list({motif({1, 2})})})});
  // Messages from loading must go first, because the number of messages is checked below.
  logged.clear();
  pugi::xml_document doc;
  pugi::xml_node faces = parse(doc, orbitModel(orbits.get())).child("geometry").child("faceSet");
  EXPECT_EQ(texts(faces, "faces/f"), (std::vector<std::string>{"0 1 ", "1 2 "}));
  EXPECT_STREQ(faces.child("colors").attribute("num").value(), "2");
  // The orbits keep their numbers: the third of three has the hue 2 / 3.
  EXPECT_EQ(texts(faces, "colors/c"), (std::vector<std::string>{"255 0 0", "0 0 255"}));
  // The entries left out are reported in one message with their total, not one message each.
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged.front().find("leaves out 5 motifs"), std::string::npos) << logged.front();

  // Orbits need their melody: one outside the melodies is refused.
  formatter->perform("setMelodieIndex:", {ns::Number::withInt(1)});
  try {
    orbitModel(orbits.get());
    // Reached only if the model was made without an exception.
    ADD_FAILURE();
  } catch (const ns::Exception& e) {
    EXPECT_EQ(e.reason(), "the orbits' melody 1 is not among the 1 melodies");
  }
}

TEST_F(ArcolPatchJVX, TextsOfMelodiesStayWellFormedLatinOne) {
  // Parameter texts are the values the melody text gave.
  melodies({"0,60,<&>\"',1 1,62,caf\xc3\xa9,\xe2\x82\xac,x\x01y"});
  const std::string model = melodyModel();
  EXPECT_NE(model.find("<p>0 60 &lt;&amp;&gt;&quot;&apos; </p>"), std::string::npos) << model;
  EXPECT_NE(model.find("<p>1 62 caf\xc3\xa9 </p>"), std::string::npos) << model;
  // The euro sign has no place in Latin-1 and becomes a character reference, while the accented
  // letter above can stay as it is. XML 1.0 does not allow the control character 1, which is
  // replaced by a question mark. The final 0 is the default for the sixth value.
  EXPECT_NE(model.find("<v>&#8364; x?y 0 </v>"), std::string::npos) << model;
  EXPECT_NE(model.find("<v>1 0 0 </v>"), std::string::npos) << model;
  pugi::xml_document doc;
  pugi::xml_node geometries = parse(doc, model);
  // The parser turns the entities back into characters, so the text equals what the melody gave.
  EXPECT_EQ(texts(geometries, "geometry/pointSet/points/p").front(), "0 60 <&>\"' ");
  // The Latin-1 document reads back as the text it shows.
  EXPECT_EQ(texts(geometries, "geometry/vectorField/vectors/v").back(), "\xe2\x82\xac x?y 0 ");
  EXPECT_EQ(texts(geometries, "geometry/pointSet/points/p").back(), "1 62 caf\xc3\xa9 ");
}

}  // namespace
