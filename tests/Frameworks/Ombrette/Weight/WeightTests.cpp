/*
 * Checks the state a Weight holds rather than its spline: norms, events, text parameters, the
 * parameter object, copies and archives. Raw event values are mapped onto the span between low and
 * high norm, so many expectations follow from the smallest and largest value held and from how the
 * setters clamp the norms. Current archives go through a plain round trip. Older layouts are
 * written by a subclass that archives itself as Weight while the class version is lowered for the
 * time of encoding, and are then read by the normal decoder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "Frameworks/Ombrette/Weight/Weight.h"
#include "MatrixFixtures.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Log.h"
#include "WeightFixtures.h"

using ns::Ref;

TEST(Weight, NewWeightDefaults) {
  auto w = ns::make<Weight>();
  EXPECT_EQ(w->startNorm(), 0.8);
  EXPECT_EQ(w->range(), 0.4);
  EXPECT_EQ(w->tolerance(), 1e-5);
  EXPECT_EQ(w->lowNorm(), 0.8);
  // Written as a sum because the comparison is exact, and 0.8 + 0.4 in doubles is not the double
  // nearest to 1.2.
  EXPECT_EQ(w->highNorm(), 0.8 + 0.4);
  EXPECT_EQ(w->count(), 0u);
  EXPECT_EQ(w->space(), 0);
  // There is no event 0, so the start norm is returned. An index without an event gives 0 for the
  // raw weight.
  EXPECT_EQ(w->normWeightAt(0), 0.8);
  EXPECT_EQ(w->weightAt(3), 0);
  EXPECT_EQ(w->minCoordinate(0), 0);
  EXPECT_EQ(w->maxCoordinate(1), 0);
  EXPECT_EQ(w->nameString(), nullptr);
  // An unset name is null as a C string but an empty object through name(), so that result can be
  // used without a null check.
  EXPECT_EQ(w->name()->str(), "");
  EXPECT_EQ(Weight::staticClass().version(), 6);
}

TEST(Weight, NormalisationAndInversion) {
  auto w = weightOf(1, {{0, 2}, {1, 4}, {2, 6}});
  EXPECT_DOUBLE_EQ(w->normWeightAt(0), 0.8);
  // The middle value is 0.8 + 0.4 * (4 - 2) / (6 - 2) = 1.0.
  EXPECT_DOUBLE_EQ(w->normWeightAt(1), 1.0);
  EXPECT_DOUBLE_EQ(w->normWeightAt(2), 1.2);
  EXPECT_DOUBLE_EQ(w->meanNormalizedWeight(), 1.0);
  w->invert();
  // Inversion swaps which event gets which norm. The norms themselves stay at 0.8 and 1.2.
  EXPECT_DOUBLE_EQ(w->normWeightAt(0), 1.2);
  EXPECT_DOUBLE_EQ(w->normWeightAt(2), 0.8);
  EXPECT_DOUBLE_EQ(w->lowNorm(), 0.8);
  EXPECT_DOUBLE_EQ(w->highNorm(), 1.2);
  EXPECT_TRUE(w->isInverted());

  // With equal smallest and largest values there is no span to divide by, and each event takes the
  // start norm.
  auto flat = weightOf(1, {{0, 3}, {1, 3}});
  EXPECT_EQ(flat->normWeightAt(1), 0.8);
  EXPECT_EQ(flat->meanNormalizedWeight(), 0.8);
}

TEST(Weight, SettersCleanAndClamp) {
  struct Case {
    const char* what;
    void (*apply)(Weight&);
    double low, high, range;
  };
  // A new weight has norms 0.8 and 1.2. Range -0.4 runs down from 0.8 to 0.4, but -1 would end at
  // -0.2, so its sign is dropped and the range goes up to 1.8. A norm moved past the other stops
  // 1e-5 short of it, and a negative low norm loses its sign while the high one stays, giving the
  // range 1.2 - 0.3 = 0.9.
  const Case cases[] = {
      {"range 0", [](Weight& w) { w.setRange(0); }, 0.8, 0.8 + 1e-5, 1e-5},
      {"range -0.4", [](Weight& w) { w.setRange(-0.4); }, 0.8 - 0.4, 0.8, -0.4},
      {"range -1", [](Weight& w) { w.setRange(-1.0); }, 0.8, 1.8, 1.0},
      {"low 1.5", [](Weight& w) { w.setLowNorm(1.5); }, (0.8 + 0.4) - 1e-5, 1.2, 1e-5},
      {"high 0.5", [](Weight& w) { w.setHighNorm(0.5); }, 0.8, 0.8 + 1e-5, 1e-5},
      {"low -0.3", [](Weight& w) { w.setLowNorm(-0.3); }, 0.3, 1.2, 0.4 + (0.8 - 0.3)},
  };
  for (const auto& c : cases) {
    // Clamping depends on the norms already set, so each case needs a new weight.
    auto w = ns::make<Weight>();
    c.apply(*w);
    EXPECT_DOUBLE_EQ(w->lowNorm(), c.low) << c.what;
    EXPECT_DOUBLE_EQ(w->highNorm(), c.high) << c.what;
    EXPECT_DOUBLE_EQ(w->range(), c.range) << c.what;
  }
  auto w = ns::make<Weight>();
  w->setStartNorm(-0.5);
  EXPECT_EQ(w->startNorm(), 0.5);
  w->setTolerance(0);
  EXPECT_EQ(w->tolerance(), 1e-5);
  w->setInversion(true);
  EXPECT_TRUE(w->isInverted());
  // Inverted clamping keeps the norms positive and 1e-5 apart.
  w->setLowNorm(5);
  // The difference of two doubles near each other carries rounding error, hence the small
  // allowance.
  EXPECT_NEAR(w->highNorm() - w->lowNorm(), 1e-5, 1e-12);
  w->setHighNorm(0.1);
  EXPECT_GT(w->lowNorm(), 0);
  EXPECT_NEAR(w->highNorm() - w->lowNorm(), 1e-5, 1e-12);
}

TEST(Weight, AddingEvents) {
  auto w = ns::make<Weight>();
  w->setSpaceTo(3);
  // Space 3 takes the first two coordinates, 1 and 60. The four values of 99 belong to dimensions
  // the weight lacks and are dropped.
  EXPECT_TRUE(w->addWeightAtEHLDGC(2, 1, 60, 99, 99, 99, 99));
  EXPECT_EQ(w->eventAt(0)->makePointer(), (std::vector<double>{1, 60}));
  EXPECT_EQ(w->minWeight(), 2);
  EXPECT_EQ(w->maxWeight(), 2);
  EXPECT_FALSE(w->addEvent(point(3, {1, 60}, 2).get()));  // equal to one held
  EXPECT_TRUE(w->addEvent(point(3, {1, 60}, 4).get()));   // same place, other value
  // An event of another space is refused, and so is a plain numeric matrix, even with fitting
  // numbers.
  EXPECT_FALSE(w->addEvent(point(1, {1}, 4).get()));
  EXPECT_FALSE(w->addEvent(numeric({{1}, {60}}).get()));
  EXPECT_EQ(w->count(), 2u);
  EXPECT_EQ(w->meanWeight(), 3);

  // An event held elsewhere is stored as a clone.
  auto shared = point(3, {2, 62}, 1);
  // The second reference makes the event count as held elsewhere, which is what forces the clone.
  Ref<MatrixEvent> other = shared;
  w->addEvent(shared.get());
  // The list is not sorted, so the new event is found at the end, at index 2.
  EXPECT_NE(w->eventAt(2), shared.get());
  EXPECT_EQ(w->minWeight(), 1);

  // addWeight:atEvent: needs an event whose space contains the weight's.
  EXPECT_FALSE(w->addWeightAtEvent(5, point(1, {3}).get()));
  // Space 11 is 1 + 2 + 8 and so contains the weight's 3. The event is reduced to that space
  // before it is added, losing 0.5.
  auto wide = point(11, {3, 64, 0.5});
  EXPECT_TRUE(w->addWeightAtEvent(5, wide.get()));
  EXPECT_EQ(wide->space(), 3);  // held by the caller only: changed in place
  EXPECT_EQ(w->maxWeight(), 5);

  // Removal goes by equality, as the event passed is a new object. The event with value 2 at the
  // same place stays, which is why the smallest second coordinate is still 60.
  EXPECT_TRUE(w->removeEvent(point(3, {1, 60}, 4).get()));
  EXPECT_FALSE(w->removeEvent(point(3, {9, 9}, 4).get()));
  EXPECT_EQ(w->count(), 3u);
  EXPECT_EQ(w->minWeight(), 1);
  EXPECT_EQ(w->minCoordinate(1), 60);
  EXPECT_EQ(w->maxCoordinate(1), 64);
}

TEST(Weight, TextParametersAndMatrices) {
  auto w = ns::make<Weight>();
  w->setNameString("New Weight 1");
  w->setOmbretteName("Tonvel");
  w->setParameterToIntValue("Steps", -7);
  w->setParameterToDoubleValue("Ratio", 1.0 / 3.0);
  w->setParameterToBoolValue("Flag", true);
  // A null name or a null value leaves the table unchanged, so "x" stays missing below.
  w->setParameterToStringValue(nullptr, "x");
  w->setParameterToStringValue("x", nullptr);
  EXPECT_STREQ(w->nameString(), "New Weight 1");
  EXPECT_STREQ(w->ombretteName(), "Tonvel");
  // Doubles are stored as text with 15 significant digits, so reading one back may not give the
  // identical bits.
  EXPECT_STREQ(w->stringValueOfParameter("Ratio"), "0.333333333333333");
  EXPECT_EQ(w->intValueOfParameter("Steps"), -7);
  EXPECT_TRUE(w->boolValueOfParameter("Flag"));
  EXPECT_EQ(w->intValueOfParameter("missing"), 0);
  EXPECT_FALSE(w->boolValueOfParameter("missing"));
  EXPECT_EQ(w->stringValueOfParameter("x"), nullptr);

  w->setParameterToMatrix("M", numeric({{0.5, 1, 2}}).get());
  EXPECT_STREQ(w->stringValueOfParameter("M"), "{0.5, 1, 2, }");
  auto back = numeric({{0, 0, 0}});
  // The numbers are filled into a matrix the caller has already shaped, here one row of three.
  w->getParameterForMatrix("M", back.get());
  EXPECT_EQ(values(*back), (Rows{{0.5, 1, 2}}));
  w->setParameterToMatrix("Q", numeric({{1, 2}, {3, 4}}).get());
  // The text lists the values row by row and keeps no trace of the 2 by 2 shape.
  EXPECT_STREQ(w->stringValueOfParameter("Q"), "{1, 2, 3, 4, }");

  w->removeParameter("M");
  EXPECT_EQ(w->stringValueOfParameter("M"), nullptr);
  auto text = ns::String::mutableWith("");
  w->writeParametersToString(text.get());
  // Indented entry lines sort before "{" and "}".
  const std::string& s = text->str();
  EXPECT_EQ(s.substr(s.size() - 4), "\n{\n}");
  // This also proves that the creator was written: a failed search returns the largest size, which
  // cannot be less than any position.
  EXPECT_LT(s.find("Creator"), s.find("Flag"));
  EXPECT_EQ(s.back(), '}');
}

TEST(Weight, ModulesNeededByTheParameterObject) {
  auto w = ns::make<Weight>();
  // The value "Module" marks the key as the name of a class that must be available. Other entries
  // are not counted.
  w->setParameterToStringValue("NoSuchModuleClass", "Module");
  w->setParameterToStringValue("Weight", "Module");  // defined by a loaded library
  std::string names;
  EXPECT_EQ(w->needsBundles(&names), 1);
  EXPECT_EQ(names, "NoSuchModuleClass");
  // The count is available without collecting the names.
  EXPECT_EQ(w->needsBundles(nullptr), 1);

  auto object = ns::String::with("state");
  w->setParameterObjectRequiredBundles(object.get(), nullptr);
  EXPECT_EQ(w->parameterObject(), object.get());
  w->removeParameterObject();
  EXPECT_EQ(w->parameterObject(), nullptr);
}

TEST(Weight, CopyIsIndependentButSharesEvents) {
  auto w = weightOf(1, {{0, 2}, {1, 4}});
  w->setNameString("A");
  w->setRange(-0.4);
  auto c = w->copyWeight();
  EXPECT_EQ(c->count(), 2u);
  // Same pointer, not just equal contents: the copy shares its events, while the table of names
  // and parameters is its own.
  EXPECT_EQ(c->eventAt(0), w->eventAt(0));
  EXPECT_STREQ(c->nameString(), "A");
  c->setNameString("B");
  EXPECT_STREQ(w->nameString(), "A");
  // Comparing the bits demands the identical double, including the sign that expresses the
  // inversion.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(c->range()), std::bit_cast<std::uint64_t>(w->range()));
  EXPECT_TRUE(c->isInverted());
  EXPECT_TRUE(c->events().isSorted());
}

TEST(Weight, ArchiveRoundTrip) {
  auto w = weightOf(3, {{0, 60, 2}, {1, 62, 4}, {1, 64, 5}});
  w->setNameString("Harmonic");
  w->setOmbretteName("Tonvel");
  w->setRange(-0.3);
  w->setTolerance(0.25);
  w->setParameterObjectRequiredBundles(ns::String::with("analysis state").get(), nullptr);
  Ref<Weight> r = roundTrip<Weight>(w.get());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->space(), 3);
  EXPECT_EQ(r->count(), 3u);
  // Decoded events are new objects, so they are compared by content and not by pointer.
  for (std::uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(r->eventAt(i)->isEqual(w->eventAt(i)));
  EXPECT_STREQ(r->nameString(), "Harmonic");
  EXPECT_EQ(r->minWeight(), 2);
  EXPECT_EQ(r->maxWeight(), 5);
  EXPECT_EQ(r->meanWeight(), w->meanWeight());
  EXPECT_EQ(std::bit_cast<std::uint64_t>(r->range()), std::bit_cast<std::uint64_t>(w->range()));
  EXPECT_TRUE(r->isInverted());
  EXPECT_EQ(r->tolerance(), 0.25);
  ASSERT_TRUE(ns::as<ns::String>(r->parameterObject()));
  EXPECT_EQ(ns::as<ns::String>(r->parameterObject())->str(), "analysis state");
}

namespace {
// Writes the layout of an older weight version under the class name "Weight".
class OldWeight : public Weight {
 public:
  int layout = 5;
  // Kept apart from the size of bytes so that a test can announce more bytes than it writes.
  std::int32_t count = 0;
  std::vector<std::int8_t> bytes;
  // The archive then names Weight as the class, so reading runs Weight's own decoder and not this
  // subclass.
  ns::Class& classForCoder() const override { return Weight::staticClass(); }
  void encodeWithCoder(ns::Coder& coder) const override {
    // A coder reads values back in the order they were written, so the sequence and types here
    // must match what the decoder expects for old versions.
    coder.encodeObject(&parameterTable());
    coder.encodeObject(&events());
    const std::int8_t space = 1;
    const double zero = 0;
    const double start = 0.5;
    // One character for the space and six doubles. Just the fourth, the start norm, is nonzero,
    // which lets the reader's defaults for the others show.
    coder.encodeValues("cdddddd", &space, &zero, &zero, &zero, &start, &zero, &zero);
    if (layout != 5) return;
    // Version 5 holds the parameter object as a counted run of single bytes, which are themselves
    // an archive.
    coder.encodeValue("i", count);
    for (std::int8_t b : bytes) coder.encodeValue("c", b);
  }
};

Ref<ns::Data> archiveAsVersion(const OldWeight& w) {
  // The version belongs to the class and is shared by all weights. It has to be lowered before
  // encoding, and put back to 6 so that later archives are written as current ones.
  Weight::staticClass().setVersion(w.layout);
  Ref<ns::Data> data = ns::Archiver::archivedDataWithRootObject(&w);
  Weight::staticClass().setVersion(6);
  return data;
}

// The reason of the read failure that the interface shows, or "" when the
// data reads; it names the place where the read stopped.
std::string readFailure(const ns::Data& data) {
  try {
    ns::Unarchiver::unarchiveObjectWithData(data);
  } catch (const ns::Exception& e) {
    EXPECT_EQ(e.name(), Weight::ReadException);
    // The reason is returned as a copy, since the exception is gone once the handler ends.
    return e.reason();
  }
  return "";
}
}  // namespace

TEST(Weight, ReadsVersionFiveAndOlder) {
  auto v5 = ns::make<OldWeight>();
  Ref<ns::Data> inner = ns::Archiver::archivedDataWithRootObject(ns::String::with("old").get());
  // The cast keeps the bit pattern, so a byte of 200 is written as -56 and reads back as the same
  // byte.
  for (unsigned char b : inner->bytes()) v5->bytes.push_back(static_cast<std::int8_t>(b));
  v5->count = static_cast<std::int32_t>(v5->bytes.size());
  Ref<Weight> r = ns::as<Weight>(ns::Unarchiver::unarchiveObjectWithData(*archiveAsVersion(*v5)));
  ASSERT_TRUE(r);
  ASSERT_TRUE(ns::as<ns::String>(r->parameterObject()));
  EXPECT_EQ(ns::as<ns::String>(r->parameterObject())->str(), "old");
  // Zero norms read as the defaults.
  EXPECT_EQ(r->startNorm(), 0.5);
  // The archive stored 0 for both the range and the tolerance, and neither is a usable setting.
  // The start norm of 0.5 was stored and is kept.
  EXPECT_EQ(r->range(), 0.4);
  EXPECT_EQ(r->tolerance(), 1e-5);

  // A count beyond the data fails at its end, without reserving for it.
  v5->count = 0x7FFFFFFF;
  // Two bytes follow a count of 2147483647, so the reader runs out of data long before the count
  // is reached.
  v5->bytes = {1, 2};
  EXPECT_THROW(ns::Unarchiver::unarchiveObjectWithData(*archiveAsVersion(*v5)), ns::Exception);

  // Bytes that are no archive: the read fails naming the missing modules,
  // rather than giving a weight that would lose its parameter object when
  // saved.
  v5->bytes = {1, 2, 3};
  // The count fits the bytes again, so the failure comes from their content and not from running
  // out of data.
  v5->count = 3;
  // This entry travels in the archived parameter table, where the reader finds the module to name
  // in its message.
  v5->setParameterToStringValue("MissingModule", "Module");
  EXPECT_THAT(readFailure(*archiveAsVersion(*v5)),
              testing::StartsWith("The following Modules must be loaded in order to read all "
                                  "weight parameters: MissingModule at byte offset "));

  // Declared before the sink, which holds a reference to it and must be gone first. Each message
  // is copied, as a view need not outlive the call.
  std::vector<std::string> logged;
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  auto v4 = ns::make<OldWeight>();
  v4->layout = 4;
  EXPECT_THAT(readFailure(*archiveAsVersion(*v4)),
              testing::StartsWith("Weight previous to version 5. Please reload and save with "
                                  "Ombrino 1.0 on NextStep. at byte offset "));
  // Stops the test here if nothing was logged, as the next check reads the first entry.
  ASSERT_FALSE(logged.empty());
  EXPECT_EQ(logged[0],
            "Trying to load Weight with Version<5. Please resave on Nextstep with newer Ombrino "
            "version.");
}
