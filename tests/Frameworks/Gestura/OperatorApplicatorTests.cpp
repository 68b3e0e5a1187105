// The operator dialogs from their layouts, answered through the modal hook
// as a person fills them in: what a new dialog shows, what confirming and
// cancelling give, the limits of the values and a layout that is missing.
#include <QAbstractButton>
#include <QLineEdit>

#include "Frameworks/Gestura/GenericFieldOperator.h"
#include "Frameworks/Gestura/GesturaLayout.h"
#include "Frameworks/Gestura/OperatorApplicators.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/Application.h"
#include "Platform/Foundation/Log.h"
#include "tests/Frameworks/Gestura/GesturaFixtures.h"

using ns::Ref;

// A dialog no layout is registered for, and the operator it applies.
class LayoutlessApplicator : public PerformanceOperatorApplicator {
  NS_CLASS(LayoutlessApplicator)
};
class LayoutlessOperator : public PerformanceOperator {
  NS_CLASS(LayoutlessOperator)
 public:
  LayoutlessOperator() : PerformanceOperator(staticClass()) {}
  // applyTo gets the dialog class through this operation, so it has to be registered under exactly
  // this name, as is done below. The class it answers has no layout, which makes applying the
  // operator fail before a dialog can run.
  static ns::Class* applicatorClass() { return &LayoutlessApplicator::staticClass(); }
};

NS_REGISTER_CLASS(LayoutlessApplicator, PerformanceOperatorApplicator, 0)
NS_REGISTER_CLASS_WITH(LayoutlessOperator, PerformanceOperator, 0, [](ns::Class& c) {
  NS_CLASS_OPERATION(c, "applicatorClass", &LayoutlessOperator::applicatorClass);
})

namespace {

// What a person does in the dialog; the texts are typed into the cells of
// these tags.
struct Entry {
  // In distribution, tags 0 to 5 are the translations of E to C and 6 to 11 their dilatations; in
  // splitBox, 0 to 5 are origins and 6 to 11 ends. Tag 7 is therefore the dilatation of H or its
  // end. The lists below hold the index of a dimension, not its mask: 0 means E.
  std::vector<std::pair<std::int64_t, std::string>> distribution{}, splitBox{};
  std::vector<std::int64_t> direction{}, initialOn{}, finalOn{};
  std::string name{};
  bool confirm = true;
};

// A failed ASSERT_TRUE leaves this helper and not the test that called it, so a missing matrix or
// cell is reported with its tag and the entries after it are still typed.
void type(ns::Matrix* m, std::int64_t tag, const std::string& text) {
  ASSERT_TRUE(m && m->cellWithTag(tag)) << tag;
  m->cellWithTag(tag)->setStringValue(text);
}

void tick(ns::Matrix* m, std::int64_t tag) {
  ASSERT_TRUE(m && m->cellWithTag(tag)) << tag;
  m->cellWithTag(tag)->setState(1);
}

// Applies the operator class to the score with the entry, and answers what
// applyTo: answered; seen gets the dialog as it first showed.
ns::Class* applyWith(ns::Class& cls, LocalGestura* score, const Entry& entry,
                     std::function<void(GenericOperatorApplicator&)> seen = {}) {
  // The answer is in force while this object lives, so it has to be made before applyTo opens the
  // dialog. The lambda then runs inside the modal session: seen looks at the untouched dialog
  // first, the entry is filled in next, and the action sent last confirms or cancels. The casts
  // pick the matrices that suit the kind of dialog.
  ns::ScopedModalAnswer answer([&](ns::Window& window) {
    auto* dialog = ns::as<GenericOperatorApplicator>(window.delegate());
    ASSERT_TRUE(dialog);
    if (seen) seen(*dialog);
    if (auto* p = dynamic_cast<PerformanceOperatorApplicator*>(dialog)) {
      for (const auto& [tag, text] : entry.distribution) type(p->distributionMatrix(), tag, text);
      for (std::int64_t tag : entry.direction) tick(p->directionMatrix(), tag);
    }
    if (auto* s = dynamic_cast<GenericSplitterApplicator*>(dialog)) {
      for (std::int64_t tag : entry.initialOn) tick(s->initialActivMatrix(), tag);
      for (std::int64_t tag : entry.finalOn) tick(s->finalActivMatrix(), tag);
      for (const auto& [tag, text] : entry.splitBox) type(s->splitFrameMatrix(), tag, text);
    }
    if (!entry.name.empty()) dialog->nameField()->setStringValue(entry.name);
    ns::sendAction(dialog, entry.confirm ? "ok:" : "cancel:", nullptr);
  });
  return PerformanceOperator::applyTo(cls, score);
}

}  // namespace

TEST(OperatorDialog, ConfirmingTakesTheValuesAsTheDialogCollectsThem) {
  // A negative dilatation is taken without its sign, and texts that give no finite number leave
  // the defaults 0 and 1. Dilatation 0 is refused beside translation 0 but accepted beside 0.5.
  // When both arrive in one confirmation the translation has to count first, or the 0 for H would
  // meet the old translation 0 and be refused. Without a name the daughter is called after its
  // class.
  struct Case {
    const char* what;
    Entry entry;
    bool applied;
    std::uint8_t direction;
    std::array<double, 2> translation, dilatation;  // of E and H
    const char* name;
  } cases[] = {
      {"unchanged", {}, true, 0, {0, 0}, {1, 1}, "PerformanceOperator"},
      {"cancelled", {.confirm = false}, false, 0, {}, {}, ""},
      {"a negative dilatation",
       {.distribution = {{6, "-2"}}},
       true,
       0,
       {0, 0},
       {2, 1},
       "PerformanceOperator"},
      {"translation 0.5 and dilatation 0 in one confirmation",
       {.distribution = {{1, "0.5"}, {7, "0"}}},
       true,
       0,
       {0, 0.5},
       {1, 0},
       "PerformanceOperator"},
      {"dilatation 0 beside translation 0",
       {.distribution = {{6, "0"}}},
       true,
       0,
       {0, 0},
       {1, 1},
       "PerformanceOperator"},
      {"no numbers",
       {.distribution = {{0, "fast"}, {6, "inf"}}},
       true,
       0,
       {0, 0},
       {1, 1},
       "PerformanceOperator"},
      {"direction E and a name",
       {.direction = {0}, .name = "Tempo"},
       true,
       E,
       {0, 0},
       {1, 1},
       "Tempo"},
  };
  for (const Case& c : cases) {
    auto root = rootOver(events(E | H, {{0, 60}, {2, 64}}).get());
    // Set from inside the session, so it also shows that a dialog really ran. The cases follow one
    // another, and values typed into an earlier dialog must not turn up in the next one.
    bool newDialogShown = false;
    ns::Class* answer = applyWith(
        PerformanceOperator::staticClass(), root.get(), c.entry, [&](GenericOperatorApplicator& d) {
          auto& p = dynamic_cast<PerformanceOperatorApplicator&>(d);
          newDialogShown = d.nameField()->stringValue().empty() &&
                           p.directionMatrix()->cellWithTag(0)->state() == 0 &&
                           p.distributionMatrix()->cellWithTag(0)->stringValue() == "0" &&
                           p.distributionMatrix()->cellWithTag(6)->stringValue() == "1";
        });
    EXPECT_TRUE(newDialogShown) << c.what;
    EXPECT_EQ(answer != nullptr, c.applied) << c.what;
    ASSERT_EQ(root->daughterCount(), c.applied ? 1 : 0) << c.what;
    // Cancelling makes no daughter, so there is nothing to read, and the empty numbers of that
    // case are never compared.
    if (!c.applied) continue;
    auto* d = ns::as<PerformanceOperator>(root->daughterAt(0));
    EXPECT_STREQ(d->nameString(), c.name) << c.what;
    EXPECT_EQ(d->space(), c.direction) << c.what;
    for (std::int32_t i = 0; i < 2; ++i) {
      EXPECT_EQ(d->fieldTranslationAt(i), c.translation[i]) << c.what << " " << i;
      EXPECT_EQ(d->fieldDilatationAt(i), c.dilatation[i]) << c.what << " " << i;
    }
  }
}

TEST(OperatorDialog, TheSplitBoxStaysWithinTheScoresFrame) {
  // The frame of E runs from 0 to just above 4.
  const std::string frameEnd = gestura_layout::numberText(4 + 1e-6);
  // A box whose switch is on gives the events from its origin up to, but not including, its end to
  // the first daughter and the rest to the second: an end of 3 makes {0, 1} and {3, 4}. A refused
  // edge leaves the box at the whole frame, and then one daughter takes everything. The text of
  // the frame's end has to read back as the same number, or the box would end beside the frame's
  // end.
  struct Case {
    const char* what;
    Entry entry;
    std::vector<std::vector<double>> kernels;
  } cases[] = {
      {"no switch on", {}, {{0, 1, 3, 4}}},
      {"an end at the frame's end is taken",
       {.splitBox = {{0, "1"}, {6, frameEnd}}, .initialOn = {0}, .finalOn = {0}},
       {{1, 3, 4}, {0}}},
      {"an end at the frame's origin is refused",
       {.splitBox = {{6, "0"}}, .finalOn = {0}},
       {{0, 1, 3, 4}}},
      {"an origin at the frame's end is refused",
       {.splitBox = {{0, frameEnd}}, .initialOn = {0}},
       {{0, 1, 3, 4}}},
      {"a cut at 3", {.splitBox = {{6, "3"}}, .finalOn = {0}}, {{0, 1}, {3, 4}}},
  };
  for (const Case& c : cases) {
    auto root = rootOver(events(E, {{0}, {1}, {3}, {4}}).get());
    bool newDialogShown = false;
    applyWith(
        GenericSplitter::staticClass(), root.get(), c.entry, [&](GenericOperatorApplicator& d) {
          auto& s = dynamic_cast<GenericSplitterApplicator&>(d);
          ns::Cell* origin = s.splitFrameMatrix()->cellWithTag(0);
          ns::Cell* end = s.splitFrameMatrix()->cellWithTag(6);
          newDialogShown = origin->stringValue() == "0" && !origin->isEnabled() &&
                           gestura_layout::numberFrom(end->stringValue()) == root->frameEndAt(0) &&
                           !end->isEnabled() &&
                           s.initialActivMatrix()->cellWithTag(0)->state() == 0 &&
                           !s.directionMatrix() && !s.distributionMatrix();
        });
    EXPECT_TRUE(newDialogShown) << c.what;
    // Asserted and not merely expected, because the loop uses the daughter's index to read
    // c.kernels.
    ASSERT_EQ(root->daughterCount(), static_cast<std::int32_t>(c.kernels.size())) << c.what;
    for (std::int32_t i = 0; i < root->daughterCount(); ++i) {
      std::vector<double> onsets;
      for (std::uint64_t k = 0; k < root->daughterAt(i)->kernel()->count(); ++k)
        onsets.push_back(
            static_cast<MatrixEvent*>(root->daughterAt(i)->kernel()->objectAt(k))->coordinate(0));
      EXPECT_EQ(onsets, c.kernels[static_cast<std::size_t>(i)]) << c.what << " daughter " << i;
    }
  }
}

TEST(OperatorDialog, ASwitchEnablesItsSplitCellWhileTheDialogRuns) {
  auto root = rootOver(events(E, {{0}, {4}}).get());
  ns::ScopedModalAnswer answer([&](ns::Window& window) {
    auto* s = ns::as<GenericSplitterApplicator>(window.delegate());
    ns::Matrix* finals = s->finalActivMatrix();
    // Clicks the real button so that its action runs. The final switch of E, tag 0, frees the end
    // cell of E, which is tag 6, and leaves the origin cell at tag 0 locked.
    qobject_cast<QAbstractButton*>(finals->cellWithTag(0)->control())->click();
    EXPECT_TRUE(s->splitFrameMatrix()->cellWithTag(6)->isEnabled());
    EXPECT_FALSE(s->splitFrameMatrix()->cellWithTag(0)->isEnabled());
    auto* end = qobject_cast<QLineEdit*>(s->splitFrameMatrix()->cellWithTag(6)->control());
    // setText does not emit editingFinished, so the signal is sent by hand to make the dialog
    // judge the entry. 9 lies past the end just above 4, and the text goes back to the value still
    // held.
    end->setText("9");  // outside the frame: the dialog shows its end again
    emit end->editingFinished();
    EXPECT_EQ(gestura_layout::numberFrom(end->text().toStdString()), root->frameEndAt(0));
    ns::sendAction(s, "cancel:", nullptr);
  });
  EXPECT_EQ(PerformanceOperator::applyTo(GenericFieldOperator::staticClass(), root.get()), nullptr);
}

TEST(OperatorDialog, AFieldOperatorIsAppliedThroughTheSplittersDialog) {
  auto root = rootOver(events(E | H, {{0, 60}, {2, 64}}).get());
  // The default entry confirms without touching anything. The class answered is that of the
  // operator, not that of the dialog, and the daughter gets its initial set even though no switch
  // was turned on.
  ns::Class* answer = applyWith(GenericFieldOperator::staticClass(), root.get(), {});
  EXPECT_EQ(answer, &GenericFieldOperator::staticClass());
  ASSERT_EQ(root->daughterCount(), 1);
  EXPECT_TRUE(ns::as<GenericFieldOperator>(root->daughterAt(0)));
  EXPECT_TRUE(root->daughterAt(0)->initialSet());
}

TEST(OperatorDialog, ADialogWithoutItsLayoutAnswersNothingAndSaysWhy) {
  std::vector<std::string> logged;
  // Collects the log while the test runs. Together with the session counter it shows that a
  // missing layout is reported in one message naming the layout, and that no modal session starts
  // and no daughter is made.
  ns::log::ScopedSink sink([&](ns::log::Level, std::string_view m) { logged.emplace_back(m); });
  auto root = rootOver(events(E, {{0}, {1}}).get());
  int sessions = 0;
  ns::ScopedModalAnswer answer([&](ns::Window&) { ++sessions; });
  EXPECT_EQ(PerformanceOperator::applyTo(LayoutlessOperator::staticClass(), root.get()), nullptr);
  EXPECT_EQ(root->daughterCount(), 0);
  EXPECT_EQ(sessions, 0);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("LayoutlessApplicator.nib"), std::string::npos) << logged[0];
}

TEST(OperatorDialog, SplitEdgesStayWithinTheScoresInterval) {
  auto root = rootOver(events(E, {{0}, {4}}).get());
  const double end = root->frameEndAt(0);
  // Runs no dialog: taking the score's frame through initFromLG is enough for the setters to know
  // their limits.
  auto d = ns::make<GenericSplitterApplicator>();
  d->initFromLG(root.get());
  struct Step {
    const char* what;
    std::function<void()> set;
    double origin, end;
  } steps[] = {
      {"an end inside", [&] { d->setSplitEndAtTo(0, 3); }, 0, 3},
      {"the frame's end is taken", [&] { d->setSplitEndAtTo(0, end); }, 0, end},
      {"the frame's origin as end is refused", [&] { d->setSplitEndAtTo(0, 0); }, 0, end},
      {"an origin inside", [&] { d->setSplitOriginAtTo(0, 1); }, 1, end},
      {"the frame's origin is taken", [&] { d->setSplitOriginAtTo(0, 0); }, 0, end},
      {"the frame's end as origin is refused", [&] { d->setSplitOriginAtTo(0, end); }, 0, end},
      {"a dimension past C", [&] { d->setSplitOriginAtTo(6, 1); }, 0, end},
  };
  // The steps build on each other, so both edges are checked after each one, and a refused value
  // shows up as the value from the step before. An end may equal the frame's end and an origin the
  // frame's origin; the other way round the box would be empty.
  for (const Step& s : steps) {
    s.set();
    EXPECT_EQ(d->splitOriginAt(0), s.origin) << s.what;
    EXPECT_EQ(d->splitEndAt(0), s.end) << s.what;
  }
}
