// The analysis facade: melody changes reaching its parts and dropping what
// was made from the old melody, the operation selection and the lists it
// gathers, stored configurations, and the operations reached by name.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "Figurel/GesamtAnalyse.h"
#include "Platform/Foundation/Archiver.h"
#include "Platform/Foundation/Log.h"
#include "tests/Figurel/MotifTestSupport.h"

using motiftest::parse;
using motiftest::reasonOf;
using ns::Ref;

namespace {

// Swallows log lines for as long as the object lives. It has to be a named local: a temporary
// would end at once and let the log through again.
struct Quiet {
  ns::log::ScopedSink sink{[](ns::log::Level, std::string_view) {}};
};

// Motifs under every operation, stretched ones among them.
constexpr const char* Tune = "0,60 1,62 2,64 3,62 4,60 6,64 8,68 10,64 12,60 13,62 14,64 15,65";

Ref<ns::String> text(std::string_view s) { return ns::String::with(s); }

// Only sets the melody; nothing is calculated yet, so the caller decides which operations are
// selected before the motifs are made.
Ref<GesamtAnalyse> analysed(const char* tune = Tune) {
  auto g = ns::make<GesamtAnalyse>();
  g->setOriginalMelodie(parse(tune));
  return g;
}

// The codes of the gathered lists, found by identity among the parts' lists.
std::string gathered(const GesamtAnalyse& g) {
  // Indexed by operation number, so MU is 1 and K is 2. The gathered order may differ: for the
  // name MKU it is M K MU KU.
  static const char* const plain[] = {"M", "MU", "K", "KU"};
  static const char* const stretched[] = {"SM", "SMU", "SK", "SKU"};
  std::string out;
  for (const auto& list : *g.motiveListe()) {
    // Stays "?" if the list belongs to neither part, so a copied or foreign list shows up in the
    // comparison instead of passing as a known one.
    std::string code = "?";
    for (int i = 0; i < 4; ++i) {
      if (list.get() == g.motivAnalyse()->motiveForOperationNr(i)) code = plain[i];
      if (list.get() == g.streckungsSuche()->streckMotive()->objectAtIndex(i)) code = stretched[i];
    }
    out += (out.empty() ? "" : " ") + code;
  }
  return out;
}

}  // namespace

TEST(GesamtAnalyse, StartsWithAllOperationsAndNothingMade) {
  auto g = ns::make<GesamtAnalyse>();
  // Four entries count, as opscnt says; the fifth is spare. Read as operation numbers, 0 2 1 3
  // gives the initial order M K MU KU.
  EXPECT_EQ(g->ops(), (std::array<std::int32_t, 5>{0, 2, 1, 3, 0}));
  EXPECT_EQ(g->opscnt(), 4);
  EXPECT_EQ(g->streckops(), 15);
  // Plain operations fill the low four bits and stretched ones the next four: 15 + 15 * 16 = 255.
  EXPECT_EQ(g->intFromOps(), 255);
  EXPECT_EQ(g->motiveListe(), nullptr);
  EXPECT_EQ(g->pmaConfigurations()->count(), 0u);
  EXPECT_NE(g->motivAnalyse(), nullptr);
  EXPECT_NE(g->streckungsSuche(), nullptr);
  EXPECT_NE(g->pma(), nullptr);
}

TEST(GesamtAnalyse, PassesMelodyChangesOnToItsParts) {
  auto g = ns::make<GesamtAnalyse>();
  auto a = parse("0,60 1,62");
  auto b = parse("0,64 2,65");
  g->setOriginalMelodieAtIndex(a, 0);
  // Index 1 is skipped on purpose: the melodies are stored by index, and the parts have to receive
  // the same index, not the next free one.
  g->setOriginalMelodieAtIndex(b, 2);
  g->setCompareMelodieNr(2);
  g->setSameMelodie(false);
  for (TovanAnalyse* part :
       {static_cast<TovanAnalyse*>(g.get()), static_cast<TovanAnalyse*>(g->motivAnalyse()),
        static_cast<TovanAnalyse*>(g->streckungsSuche()), static_cast<TovanAnalyse*>(g->pma())}) {
    EXPECT_EQ(part->originalMelodieAtIndex(0), a.get());
    EXPECT_EQ(part->originalMelodieAtIndex(2), b.get());
  }
  for (TovanAnalyse* part : {static_cast<TovanAnalyse*>(g->motivAnalyse()),
                             static_cast<TovanAnalyse*>(g->streckungsSuche())}) {
    EXPECT_EQ(part->compareMelodieNr(), 2);
    EXPECT_FALSE(part->sameMelodie());
  }
  // The orbit analysis works on the original melody alone.
  EXPECT_EQ(g->pma()->compareMelodieNr(), 0);
  EXPECT_TRUE(g->pma()->sameMelodie());

  auto pma = ns::make<PMA>();
  g->setPma(pma);
  EXPECT_EQ(g->pma(), pma.get());
  // A PMA set from outside is taken as it is; the melodies set earlier are not copied into it.
  EXPECT_EQ(pma->originalMelodies()->count(), 0u);
  EXPECT_NE(reasonOf([&] { g->setPma(nullptr); }), "");
}

TEST(GesamtAnalyse, SelectionsGatherTheirLists) {
  const Quiet quiet;
  // A selection is a bit set or a name, after an earlier selection or none.
  using Selection = std::variant<std::int32_t, const char*>;
  struct Case {
    std::optional<Selection> before;
    Selection selection;
    std::int32_t bits;
    const char* lists;
  } cases[] = {
      {{}, 0x13, 0x13, "M MU SM"},
      {{}, "SMKU", 255, "M K MU KU SM SMU SK SKU"},
      {{}, "MKU", 15, "M K MU KU"},
      {{}, "M", 1, "M"},
      {{}, "MK", 0, ""},
      {{}, 0x0F, 15, "M MU K KU"},
      // A name counts from the initial order, whatever came before.
      {3, "MKU", 15, "M K MU KU"},
      {2, "M", 1, "M"},
  };
  auto select = [](GesamtAnalyse& g, const Selection& s) {
    if (auto* bits = std::get_if<std::int32_t>(&s))
      g.setOpsFromInt(*bits);
    else
      g.setOpsFromString(std::get<const char*>(s));
  };
  for (const auto& c : cases) {
    auto g = analysed();
    // The motifs must exist before lists can be gathered. The selection changes only afterwards,
    // so calculateMotiveListe has to gather again from the parts' existing lists.
    g->calculateMotifs();
    if (c.before) select(*g, *c.before);
    select(*g, c.selection);
    g->calculateMotiveListe();
    EXPECT_EQ(gathered(*g), c.lists) << c.lists;
    EXPECT_EQ(g->intFromOps(), c.bits) << c.lists;
    // Feeds the bits back in: the selection must survive the round trip. Only the bits are
    // compared, since the order of the lists may change from that of a name to that of the bits.
    g->setOpsFromInt(g->intFromOps());
    g->calculateMotiveListe();
    EXPECT_EQ(g->intFromOps(), c.bits) << c.lists;
  }

  // Without bit 0 no stretch search runs: the stretched list stays empty.
  auto g = analysed();
  // 0x20 is bit 5 alone, the stretched form of MU, with no plain operation selected. The list is
  // still gathered, so the result has one entry, and that entry is empty.
  g->setOpsFromInt(0x20);
  g->calculateMotifs();
  EXPECT_EQ(gathered(*g), "SMU");
  EXPECT_EQ(ns::as<ns::Array>(g->motiveListe()->objectAtIndex(0))->count(), 0u);
  EXPECT_EQ(g->streckungsSuche()->validOps(), 0);

  auto fresh = analysed();
  EXPECT_EQ(reasonOf([&] { fresh->calculateMotiveListe(); }),
            "NSInternalInconsistencyException: the motif lists are gathered before the motifs "
            "are calculated");
}

TEST(GesamtAnalyse, ConfigurationKeys) {
  auto g = ns::make<GesamtAnalyse>();
  // The number is right-aligned to four places and the extra text follows directly: 15 with x
  // gives two spaces, 15, x. A longer number such as 12345 is not cut off. Lookups must use the
  // padded form.
  EXPECT_EQ(g->pmaConfigurationKeyForOpsOtherKeyInfo(255, nullptr)->str(), " 255");
  EXPECT_EQ(g->pmaConfigurationKeyForOpsOtherKeyInfo(15, text("x"))->str(), "  15x");
  EXPECT_EQ(g->pmaConfigurationKeyForOpsOtherKeyInfo(12345, nullptr)->str(), "12345");
  EXPECT_EQ(g->currentConfigurationKey()->str(), " 255");
  g->setOpsFromString("M");
  EXPECT_EQ(g->currentConfigurationKey()->str(), "   1");
}

TEST(GesamtAnalyse, AStoredConfigurationComesBackWithItsListsAndRates) {
  const Quiet quiet;
  auto g = analysed();
  g->setOpsFromInt(1);
  g->calculateAll();
  const double rate = g->pma()->symmetrieRate();
  // These references keep the list and the PMA alive, so the pointer comparisons further down
  // cannot be fooled by a new object at a reused address.
  Ref<ns::Array> lists(g->motiveListe());
  Ref<PMA> pma(g->pma());
  g->setValuesToPMAConfigurationWithKey(text("plain"));
  ASSERT_EQ(g->pmaConfigurations()->count(), 1u);

  g->setOpsFromString("SMKU");
  g->calculateAll();
  // If both selections had the same rate, the checks on the stored rate would pass even if the
  // stored analysis had been overwritten.
  ASSERT_NE(g->pma()->symmetrieRate(), rate) << "the fixture needs selections that differ";
  // The stored configuration kept its own orbit analysis.
  EXPECT_NE(g->pma(), pma.get());
  EXPECT_EQ(pma->symmetrieRate(), rate);
  EXPECT_EQ(pma->originalMelodie(), g->originalMelodie());

  // An unknown key is no error and changes nothing: the selection stays at 255 and the lists stay
  // those of SMKU.
  g->setValuesFromPMAConfigurationWithKey(text("absent"));
  EXPECT_EQ(g->intFromOps(), 255);
  EXPECT_NE(g->motiveListe(), lists.get());

  g->setValuesFromPMAConfigurationWithKey(text("plain"));
  EXPECT_EQ(g->intFromOps(), 1);
  EXPECT_EQ(g->motiveListe(), lists.get());
  EXPECT_EQ(g->pma(), pma.get());
  EXPECT_EQ(g->pma()->symmetrieRate(), rate);
  // Computing again on the restored selection leaves the configuration whole.
  g->calculateComplex();
  // The restored PMA is shared with the stored configuration, so calculating again works on a new
  // PMA and leaves the stored one with its results.
  EXPECT_NE(g->pma(), pma.get());
  EXPECT_EQ(pma->symmetrieRate(), rate);

  auto empty = ns::make<PMAConfiguration>();
  g->setPMAConfigurationWithKey(empty, text("empty"));
  EXPECT_EQ(g->pmaConfigurationWithKey(text("empty")), empty.get());
  EXPECT_EQ(reasonOf([&] { g->setValuesFromPMAConfigurationWithKey(text("empty")); }),
            "NSInternalInconsistencyException: a PMAConfiguration without a PMA");
  // The refusal comes before a value is taken over, so the analysis keeps the selection 1 and is
  // not left half restored.
  EXPECT_EQ(g->intFromOps(), 1);
}

TEST(GesamtAnalyse, AMelodyChangeDropsWhatTheOldMelodyMade) {
  const Quiet quiet;
  // Two ways to change what is analysed: replacing melody 0, or adding a melody at index 1 and
  // making it the compare melody. Both have to drop the old results.
  for (const bool compareChange : {false, true}) {
    auto g = analysed();
    g->calculateAll();
    g->setValuesToPMAConfigurationWithKey(g->currentConfigurationKey());
    // Holds the PMA beyond the change. The analysis drops its configurations, and this reference
    // shows that it lets go of them without clearing the PMA itself.
    Ref<PMA> stored(g->pma());
    const double rate = stored->symmetrieRate();
    auto other = parse("0,60 5,61");
    if (compareChange) {
      g->setOriginalMelodieAtIndex(other, 1);
      g->setCompareMelodieNr(1);
    } else {
      g->setOriginalMelodie(other);
    }
    EXPECT_EQ(g->motiveListe(), nullptr);
    EXPECT_EQ(g->pmaConfigurations()->count(), 0u);
    EXPECT_EQ(g->pma()->motiveListe(), nullptr);
    EXPECT_EQ(g->pma()->komponentenAnalyse(), nullptr);
    EXPECT_EQ(g->pma()->originalMelodieAtIndex(compareChange ? 1 : 0), other.get());
    // A configuration someone still holds keeps its results.
    EXPECT_EQ(stored->symmetrieRate(), rate);
  }
  // Storing the same melody again changes nothing.
  auto g = analysed();
  g->calculateAll();
  // The setter gets the melody object it already holds, so the gathered lists survive; a change is
  // what drops them.
  g->setOriginalMelodie(g->originalMelodie());
  EXPECT_NE(g->motiveListe(), nullptr);
}

TEST(GesamtAnalyse, ReachedByName) {
  const Quiet quiet;
  auto g = ns::make<GesamtAnalyse>();
  // One call sets the melody, selects by name and calculates, so the bits and the orbit arrays can
  // be read directly afterwards.
  g->perform("gesamtAnalyse:operationString:", {parse(Tune), text("MKU")});
  EXPECT_EQ(g->perform("intFromOps")->description(), "15");
  auto* pma = ns::as<PMA>(g->perform("pma").get());
  ASSERT_NE(pma, nullptr);
  EXPECT_GT(pma->alleMotivBahnenArrays()->count(), 0u);
  g->perform("setValuesToPMAConfigurationWithKey:", {g->perform("currentConfigurationKey")});
  // The configuration was stored under the current key, which for 15 is padded to four places;
  // asking for 15 without the two spaces would be a different key.
  auto* configuration =
      ns::as<PMAConfiguration>(g->perform("pmaConfigurationWithKey:", {text("  15")}).get());
  ASSERT_NE(configuration, nullptr);
  EXPECT_EQ(configuration->perform("allOps")->description(), "15");
  // respondsTo only shows that a selector is registered, without calling it. Scripts reach these
  // operations by these exact strings, colons included.
  for (const char* selector : {"originalMelodies",
                               "originalMelodie",
                               "originalMelodieAtIndex:",
                               "setOriginalMelodie:",
                               "setOriginalMelodie:atIndex:",
                               "compareMelodieNr",
                               "setCompareMelodieNr:",
                               "sameMelodie",
                               "setSameMelodie:",
                               "motivAnalyse",
                               "setMotivAnalyse:",
                               "streckungsSuche",
                               "setStreckungsSuche:",
                               "pma",
                               "setPma:",
                               "motiveListe",
                               "setMotiveListe:",
                               "calculateMotifsWithoutMotiveListe",
                               "calculateMotiveListe",
                               "calculateMotifs",
                               "calculateComplex",
                               "calculateAll",
                               "setOpsFromInt:",
                               "setOpsFromString:",
                               "pmaConfigurations",
                               "pmaConfigurationKeyForOps:otherKeyInfo:",
                               "setPMAConfiguration:withKey:",
                               "setValuesFromPMAConfigurationWithKey:"})
    EXPECT_TRUE(g->respondsTo(selector)) << selector;
  for (const char* selector :
       {"motiveListe", "pma", "setValuesFromGesamtAnalyse:", "setValuesToGesamtAnalyse:"})
    EXPECT_TRUE(configuration->respondsTo(selector)) << selector;
}

TEST(GesamtAnalyse, IsNotArchivable) {
  auto g = ns::make<GesamtAnalyse>();
  EXPECT_EQ(reasonOf([&] { ns::Archiver::archivedDataWithRootObject(g.get()); }),
            "NSInvalidArgumentException: a GesamtAnalyse is not archivable");
}
