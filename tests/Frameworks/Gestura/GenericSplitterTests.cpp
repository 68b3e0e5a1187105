// The splitter: the four ways a box divides a kernel, names and numbers,
// refusal of a second split, and kernels replaced from above.
#include "tests/Frameworks/Gestura/GesturaFixtures.h"

using ns::Ref;

namespace {

std::vector<double> onsetsOf(const LocalGestura* s) {
  std::vector<double> x;
  for (std::uint64_t i = 0; i < s->kernel()->count(); ++i)
    x.push_back(static_cast<MatrixEvent*>(s->kernel()->objectAt(i))->coordinate(0));
  return x;
}

}  // namespace

TEST(GenericSplitter, TheBoxDividesTheKernel) {
  struct Case {
    const char* what;
    std::uint8_t initialOn, finalOn;
    // The box on the onset axis; an edge counts only where its switch is on. It takes its start
    // but not its end: from 2 to 4 it holds the event at 2 and leaves the one at 4 outside.
    double origin, end;
    // Number 1 is the box and 2 the outside, and a part without events gets no daughter. The box
    // from 2.5 to 3.5 is empty, so the only daughter is number 2.
    std::vector<std::string> names;
    std::vector<std::vector<double>> kernels;
  } cases[] = {
      {"no switch on", 0, 0, 0, 0, {"GenericSplitter 1"}, {{1, 2, 4, 6}}},
      {"a box without events", E, E, 2.5, 3.5, {"GenericSplitter 2"}, {{1, 2, 4, 6}}},
      {"edges on events", E, E, 2, 4, {"GenericSplitter 1", "GenericSplitter 2"}, {{2}, {1, 4, 6}}},
      {"the end alone", 0, E, 0, 4, {"GenericSplitter 1", "GenericSplitter 2"}, {{1, 2}, {4, 6}}},
  };
  for (const Case& c : cases) {
    StandInDialog::reset();
    StandInDialog::initialOn = c.initialOn;
    StandInDialog::finalOn = c.finalOn;
    StandInDialog::origin[0] = c.origin;
    StandInDialog::end[0] = c.end;
    // The rows are out of order; the kernels expected above ascend.
    auto root = rootOver(events(E | H, {{4, 60}, {1, 62}, {6, 64}, {2, 65}}).get());
    auto dialog = ns::make<StandInDialog>();
    GenericSplitter::applyTo(GenericSplitter::staticClass(), dialog.get(), root.get());
    ASSERT_EQ(root->daughterCount(), static_cast<std::int32_t>(c.names.size())) << c.what;
    for (std::int32_t i = 0; i < root->daughterCount(); ++i) {
      LocalGestura* d = root->daughterAt(i);
      EXPECT_EQ(d->nameString(), c.names[i]) << c.what;
      EXPECT_EQ(d->operatorIndex(), c.names[i].back() - '0') << c.what;
      EXPECT_EQ(onsetsOf(d), c.kernels[i]) << c.what;
      EXPECT_FALSE(d->isCalculated());
    }
  }
  // The outside daughter keeps the mother's frame.
  auto root = rootOver(events(E, {{1}, {5}}).get());
  StandInDialog::reset();
  StandInDialog::name = "Phrase";
  StandInDialog::finalOn = E;
  StandInDialog::end[0] = 3;
  const auto kept = GenericSplitter::split(GenericSplitter::staticClass(),
                                           ns::make<StandInDialog>().get(), root.get());
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_STREQ(kept[0]->nameString(), "Phrase 1");
  EXPECT_EQ(kept[0]->frameEndAt(0), 3);
  EXPECT_EQ(kept[1]->frame()[0], root->frame()[0]);
}

TEST(GenericSplitter, WithoutEventsOrDialogTheSplitKeepsWhatItCan) {
  // Without events there is nothing to hand on, so no daughter is made. Without a dialog, below,
  // one daughter takes all events.
  auto empty = ns::make<LocalGestura>();
  GenericSplitter::applyTo(GenericSplitter::staticClass(), nullptr, empty.get());
  EXPECT_EQ(empty->daughterCount(), 0);
  auto root = rootOver(events(E, {{1}, {2}}).get());
  GenericSplitter::applyTo(GenericSplitter::staticClass(), nullptr, root.get());
  ASSERT_EQ(root->daughterCount(), 1);
  EXPECT_EQ(onsetsOf(root->daughterAt(0)), (std::vector<double>{1, 2}));
}

TEST(GenericSplitter, AScoreIsSplitOnceByOneClass) {
  StandInDialog::reset();
  auto root = rootOver(events(E, {{1}, {2}}).get());
  ns::Class& cls = DialogSplitter::staticClass();
  EXPECT_EQ(GenericSplitter::applyTo(cls, root.get()), &cls);
  EXPECT_FALSE(GenericSplitter::applyTo(cls, root.get()));
  // The second call has to be refused before it asks the user, so the dialog has run only once.
  EXPECT_EQ(StandInDialog::runs, 1);
  EXPECT_EQ(root->daughterAt(0)->scoreOperator(), &cls);
}

TEST(GenericSplitter, AReplacedKernelIsSplitAlongTheSameBoxes) {
  StandInDialog::reset();
  StandInDialog::finalOn = E;
  StandInDialog::end[0] = 3;
  auto root = rootOver(events(E, {{1}, {5}}).get());
  GenericSplitter::applyTo(GenericSplitter::staticClass(), ns::make<StandInDialog>().get(),
                           root.get());
  root->setKernel(events(E, {{0.5}, {2}, {4}, {5.5}, {9}}).get());
  // The first frame still runs from 1 up to 3, so of the new onsets only 2 fits and 0.5 is
  // dropped.
  EXPECT_EQ(onsetsOf(root->daughterAt(0)), (std::vector<double>{2}));
  EXPECT_EQ(onsetsOf(root->daughterAt(1)), (std::vector<double>{2, 4}));  // its frame holds the box
  // The frame is not stretched to the new events at 5.5 and 9. It ends just past the old last
  // event, because an end itself is excluded and 5 would otherwise have been lost.
  EXPECT_EQ(root->daughterAt(1)->frameEndAt(0), 5 + 1e-6);
}
