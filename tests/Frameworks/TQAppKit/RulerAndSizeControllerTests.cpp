// The ruler tab applied to a scroll view, and the size tab applied to a
// view: cycles, factors, offsets and unit names; relative and absolute
// sizes, sliders, reset and the current-size switch; what each control sends
// when the panel applies every change at once.
#include <gtest/gtest.h>

#include <QTest>
#include <cmath>

#include "Frameworks/TQAppKit/TQScrollViewRulerController.h"
#include "Frameworks/TQAppKit/TQViewSizeController.h"
#include "Frameworks/TQFoundation/NSBundleTq.h"
#include "Platform/AppKit/CustomView.h"

namespace {

// Gives the field's text as a std::string, so that a failed comparison prints it readably.
std::string text(const QLineEdit* f) { return f->text().toStdString(); }

// The horizontal ruler is turned on and the scroll view handed over before the nib loads. The
// first test relies on this order: it expects the freshly loaded switches to show the horizontal
// ruler on and the vertical one off.
struct Rulers {
  Rulers() {
    scroll->setHasHorizontalRuler(true);
    controller->setScrollView(scroll.get());
    EXPECT_TRUE(tqLoadNibNamedFu("TQScrollViewRulerController", controller.get()));
  }
  ns::Ref<ns::ScrollView> scroll = ns::make<ns::ScrollView>();
  ns::Ref<TQScrollViewRulerController> controller = ns::make<TQScrollViewRulerController>();
};

}  // namespace

TEST(TQScrollViewRulerController, AppliesCyclesFactorsAndOffsetsAndRewritesTheFields) {
  Rulers r;
  auto& c = *r.controller;
  EXPECT_TRUE(c.hasHorizontalRulerSwitch->isChecked());
  EXPECT_FALSE(c.hasVerticalRulerSwitch->isChecked());
  c.showRulersSwitch->setChecked(true);
  // Each entry here needs correcting. A step-up cycle keeps only numbers above 1, whatever the
  // spacing, so "0 1   2  5" becomes "2 5". An empty step-down cycle falls back to 0.1 and a
  // factor of 0 to 1. The corrected values are written back into the fields.
  c.horizontal.stepUp->setText("0 1   2  5");
  c.horizontal.stepDown->setText("");
  c.horizontal.factor->setText("0");
  c.horizontal.offset->setText("5");
  c.vertical.stepUp->setText("3");
  c.changeDone(nullptr);  // neither OK nor applying at once
  EXPECT_FALSE(r.scroll->rulersVisible());
  c.changeDoneFromControl(c.okButton);
  EXPECT_TRUE(r.scroll->rulersVisible());
  EXPECT_EQ(text(c.horizontal.stepUp), "2 5");
  EXPECT_EQ(text(c.horizontal.stepDown), "0.1");
  EXPECT_EQ(text(c.horizontal.factor), "1.000000");
  EXPECT_EQ(text(c.horizontal.offset), "5.000000");
  EXPECT_EQ(text(c.vertical.stepUp), "3");  // no vertical ruler: skipped
  ns::RulerView* ruler = r.scroll->horizontalRulerView();
  EXPECT_EQ(ruler->measurementUnits(), c.unitNameWithDirection("x"));
  EXPECT_EQ(ruler->originOffset(), 5);
  // The unit is looked up under the name the ruler reports, which proves that the cycle and factor
  // reached the unit the ruler uses and not only the text fields.
  const auto unit = ns::RulerView::unitNamed(ruler->measurementUnits());
  ASSERT_TRUE(unit);
  EXPECT_EQ(unit->stepUpCycle, (std::vector<double>{2, 5}));
  EXPECT_EQ(unit->pointsPerUnit, 1);
}

TEST(TQScrollViewRulerController, FractionsSurviveApplyingTwice) {
  Rulers r;
  auto& c = *r.controller;
  // Neither value is whole, so reading "2.500000" or "1.500000" back as an integer on the second
  // pass would show as 2 or 1.
  c.horizontal.offset->setText("2.5");
  c.horizontal.factor->setText("1.5");
  c.changeDoneFromControl(c.okButton);
  c.changeDoneFromControl(c.okButton);  // reads what the first one wrote
  EXPECT_EQ(text(c.horizontal.offset), "2.500000");
  EXPECT_EQ(text(c.horizontal.factor), "1.500000");
  EXPECT_EQ(r.scroll->horizontalRulerView()->originOffset(), 2.5);
}

TEST(TQScrollViewRulerController, ReturnInAnyFieldAppliesWhenEveryChangeApplies) {
  Rulers r;
  auto& c = *r.controller;
  r.scroll->setHasVerticalRuler(true);
  // The vertical ruler arrives after the nib was loaded, so the controls have to be brought up to
  // date before Return is sent to the y fields.
  c.updateButtons();
  const std::pair<const char*, QLineEdit*> fields[] = {
      {"x step up", c.horizontal.stepUp}, {"x step down", c.horizontal.stepDown},
      {"x factor", c.horizontal.factor},  {"x offset", c.horizontal.offset},
      {"y step up", c.vertical.stepUp},   {"y step down", c.vertical.stepDown},
      {"y factor", c.vertical.factor},    {"y offset", c.vertical.offset}};
  for (const auto& [name, field] : fields) {
    SCOPED_TRACE(name);
    c.okSwitch->setChecked(false);
    // Each round sets the switch to the opposite of what the scroll view shows, so applying always
    // makes a visible difference. The first Return must leave the two unequal; the second, with
    // okSwitch on, must make them equal.
    c.showRulersSwitch->setChecked(!r.scroll->rulersVisible());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_NE(r.scroll->rulersVisible(), c.showRulersSwitch->isChecked());  // not at once
    c.okSwitch->setChecked(true);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(r.scroll->rulersVisible(), c.showRulersSwitch->isChecked());
  }
}

TEST(TQScrollViewRulerController, CyclesDefaultAndUnitNamesAreOwnPerController) {
  // Neither 0 nor 1 can be a step in either direction, so this text leaves both cycles empty and
  // each falls back to its default, 10 upwards and 0.1 downwards.
  QLineEdit field("0 1");
  EXPECT_EQ(TQScrollViewRulerController::numbersFromTextFieldIsStepUp(&field, true),
            (std::vector<double>{10}));
  EXPECT_EQ(TQScrollViewRulerController::numbersFromTextFieldIsStepUp(&field, false),
            (std::vector<double>{0.1}));
  auto a = ns::make<TQScrollViewRulerController>(), b = ns::make<TQScrollViewRulerController>();
  // Units are found by name through a static lookup, so two controllers sharing a name would refer
  // to the same unit.
  EXPECT_NE(a->unitNameWithDirection("x"), b->unitNameWithDirection("x"));
  EXPECT_EQ(a->unitNameWithDirection("x").substr(0, 2), "x ");
}

namespace {

// The view has its 100 x 80 frame before it becomes the target; resetAction returns to that size.
// apply() fills both fields and names okButton as the sender, so the values count even while
// okSwitch is off.
struct Sized {
  Sized() {
    view->setFrame({0, 0, 100, 80});
    EXPECT_TRUE(tqLoadNibNamedFu("TQViewSizeController", controller.get()));
    controller->setTargetView(view.get());
  }
  void apply(const char* x, const char* y) {
    controller->xTextField->setText(x);
    controller->yTextField->setText(y);
    controller->changeValueFromControl(controller->okButton);
  }
  ns::Ref<ns::CustomView> view = ns::make<ns::CustomView>();
  ns::Ref<TQViewSizeController> controller = ns::make<TQViewSizeController>();
};

}  // namespace

TEST(TQViewSizeController, RelativeFrameSizesScaleTheContentsUnlessSynced) {
  Sized s;
  s.apply("2", "0.5");
  // The factors work on 100 x 80: 2 x 100 = 200 and 0.5 x 80 = 40.
  EXPECT_EQ(s.view->frame().size(), (ns::Size{200, 40}));
  EXPECT_EQ(s.view->bounds().size(), (ns::Size{100, 80}));  // the contents scale
  s.controller->syncFrameBoundsSwitch->setChecked(true);
  s.apply("0", "-3");  // acts as 1: no change
  EXPECT_EQ(s.view->frame().size(), (ns::Size{200, 40}));
  s.controller->resetAction(nullptr);
  EXPECT_EQ(s.view->frame(), (ns::Rect{0, 0, 100, 80}));
  EXPECT_EQ(s.view->bounds(), (ns::Rect{0, 0, 100, 80}));
}

TEST(TQViewSizeController, AbsoluteBoundsAreClampedAndShownAsUsed) {
  Sized s;
  s.controller->absRelSwitch->setChecked(true);
  s.controller->boundsFrameSwitch->setChecked(true);
  s.apply("1e30", "50");
  // The upper limit depends on the view's width: 100 points times maxScale. The field shows the
  // clamped 100000000 and not the typed 1e30, which makes maxScale one million.
  EXPECT_EQ(s.view->bounds().size(), (ns::Size{100 * ns::View::maxScale, 50}));
  EXPECT_EQ(text(s.controller->xTextField), "100000000.000000");
  // As an absolute size, 0 is raised to the smallest width, 1.
  s.apply("0", "50");
  EXPECT_EQ(s.view->bounds().width, 1);
}

TEST(TQViewSizeController, FractionsSurviveApplyingTwice) {
  Sized s;
  s.controller->absRelSwitch->setChecked(true);
  s.controller->boundsFrameSwitch->setChecked(true);  // a frame takes whole points
  // Both numbers are exact in binary, even in single precision, so the sizes can be compared
  // without a tolerance.
  s.apply("12.5", "40.25");
  s.controller->changeValueFromControl(s.controller->okButton);  // reads what it wrote
  EXPECT_EQ(s.view->bounds().size(), (ns::Size{12.5, 40.25}));
  EXPECT_EQ(text(s.controller->xTextField), "12.500000");
}

TEST(TQViewSizeController, TheSwitchesShowTheDestinationTheyName) {
  Sized s;
  s.apply("2", "0.5");  // frame 200 x 40, bounds kept at 100 x 80
  // click() emits clicked(), which setChecked() does not, so the fields are refilled without a
  // direct call to the controller.
  s.controller->absRelSwitch->click();
  EXPECT_EQ(text(s.controller->xTextField), "200.000000");
  EXPECT_EQ(text(s.controller->yTextField), "40.000000");
  s.controller->boundsFrameSwitch->click();
  EXPECT_EQ(text(s.controller->xTextField), "100.000000");
  EXPECT_EQ(text(s.controller->yTextField), "80.000000");
  s.controller->okButton->click();  // nothing typed: nothing changes
  EXPECT_EQ(s.view->frame().size(), (ns::Size{200, 40}));
  EXPECT_EQ(s.view->bounds().size(), (ns::Size{100, 80}));
  s.controller->boundsFrameSwitch->click();
  s.controller->absRelSwitch->click();
  EXPECT_EQ(text(s.controller->xTextField), "2.000000");  // the frame's factor
}

TEST(TQViewSizeController, SlidersApplyAtOnceWhileTheyMove) {
  Sized s;
  s.controller->absRelSwitch->click();
  s.controller->boundsFrameSwitch->click();  // a frame takes whole points
  s.controller->okSwitch->setChecked(true);
  QSlider& x = *s.controller->xSlider;
  auto widthAt = [](int position) {
    // The scale is logarithmic: position 0 gives 300, and each tenth of sliderSteps multiplies the
    // width by e. One tenth gives 300 x 2.71828 = 815.4845.
    return 300 * std::exp(10.0 * position / TQViewSizeController::sliderSteps);
  };
  const int start = x.value();
  QTest::keyClick(&x, Qt::Key_Right);  // one step by the keyboard
  EXPECT_EQ(x.value(), start + 1);
  EXPECT_NEAR(s.view->bounds().width, widthAt(start + 1), 1e-3);
  x.setSliderDown(true);  // dragged: the mouse holds it
  // Moving the position while the slider is down imitates a drag. The width is checked before the
  // release, so a controller that waited for the mouse to come up would fail here.
  x.setSliderPosition(TQViewSizeController::sliderSteps / 10);
  EXPECT_NEAR(s.view->bounds().width, widthAt(TQViewSizeController::sliderSteps / 10), 1e-3);
  EXPECT_EQ(text(s.controller->xTextField), "815.484558");  // read in single precision
  x.setSliderDown(false);
  EXPECT_EQ(s.view->frame().size(), (ns::Size{100, 80}));
}

TEST(TQViewSizeController, SlidersAreLogarithmicAroundTheCompareSize) {
  Sized s;
  s.controller->xSlider->setValue(0);
  s.controller->ySlider->setValue(TQViewSizeController::sliderSteps / 10);
  // Position 0 means a factor of exp(0) = 1, so 300 can be compared exactly; the height's factor
  // of e needs a tolerance.
  EXPECT_EQ(s.controller->sliderValue().width, 300);
  EXPECT_NEAR(s.controller->sliderFactor().height, std::exp(1.0), 1e-9);
  s.controller->setTextFieldsFromSlider();
  EXPECT_EQ(text(s.controller->xTextField), "1.000000");  // relative: the factor
}

TEST(TQViewSizeController, ShowingTheCurrentSizeDisablesEditing) {
  Sized s;
  s.controller->absRelSwitch->setChecked(true);
  s.controller->orgCurrentSwitch->setChecked(true);
  // setChecked() does not emit clicked(), so the action is called by hand.
  s.controller->currentNextSwitchAction(nullptr);
  EXPECT_FALSE(s.controller->xTextField->isEnabled());
  EXPECT_FALSE(s.controller->okButton->isEnabled());
  EXPECT_EQ(text(s.controller->xTextField), "100.000000");
  // Leaving the current-size display must make the controls editable again.
  s.controller->orgCurrentSwitch->setChecked(false);
  s.controller->currentNextSwitchAction(nullptr);
  EXPECT_TRUE(s.controller->ySlider->isEnabled());
}
