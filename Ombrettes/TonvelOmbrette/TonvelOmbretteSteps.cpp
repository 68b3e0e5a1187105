// The driver's road from found events to the weight: chords, Riemann logic,
// best path and weight, the Viterbi context kept between calculations, the
// weight's displays and the distance of the Viterbi transitions.
#include <cmath>
#include <numbers>

#include "Frameworks/OmbrinoAnalysis/Chord.h"
#include "Frameworks/OmbrinoAnalysis/TQViterbiContext.h"
#include "Ombrettes/TonvelOmbrette/SpaceTitles.h"
#include "Ombrettes/TonvelOmbrette/TonvelOmbretteDriver.h"
#include "Platform/Foundation/CLocale.h"

using ns::Object;
using ns::Ref;

namespace {

std::string fixed5(double v) { return ns::format("%.5f", v); }

// The leading number of a control's text, 0 when it has none.
double numberIn(const std::string& text) { return ns::strtodC(text.c_str(), nullptr); }

// A count of calculations, in whole numbers however large.
void showAmount(QLineEdit* field, double amount) {
  if (field) field->setText(QString::fromStdString(ns::format("%.0f", amount)));
}

}  // namespace

// Rebuilds everything from the found predicates. The sorted event list must exist before the
// chords, the chords before the third streams, and the weight is renewed before the chords'
// weights are added, so a second run does not pile onto the first. The Viterbi context comes last
// because it is made from the finished sequence.
void TonvelOmbretteDriver::doMakeChordSequence(Object*) {
  updateFieldsWithBrowser(nullptr);
  makeEventList();
  // Without preferences the chords are made from onset and pitch alone, as when the duration
  // switch is off.
  if (myPreferences && myPreferences->useDuration())
    myChordSequence->generateChordsFromEHDList(myEventList.get());
  else
    myChordSequence->generateChordsFromEHList(myEventList.get());
  myChordSequence->installThirdStreams();
  resetBrowser();
  newWeight();
  myChordSequence->addTonvelWeightsToWeight(weight());
  showWeight(nullptr);
  showWeightText();
  showAmount(controls_.calcAmountField, myChordSequence->approxCalculations());
  update();
  viterbiAfterMakeChords();
}

void TonvelOmbretteDriver::viterbiAfterMakeChords() {
  Ref<TQViterbiContext> context = myChordSequence->makeViterbiContextUseLevelMatrix(true);
  // With no new context, neither the controller nor the sequence is touched.
  if (!context) return;
  if (context->viterbi) context->viterbi->viterbiAllocateDelta();
  if (chordProbabilityController_) {
    chordProbabilityController_->setViterbi(context->viterbi.get());
    chordProbabilityController_->setValuesForNewViterbi();
  }
  // The sequence holds the new context before the controller's final updateAll, which closes the
  // change.
  myChordSequence->setViterbiContext(context.get());
  if (chordProbabilityController_) chordProbabilityController_->updateAll();
}

void TonvelOmbretteDriver::doCalculateRiemannLogic(Object*) {
  // Writes the panels' values into the sequence first, so the logic is computed with what the user
  // sees.
  if (myPreferences) myPreferences->resetChordSequence(this);
  myChordSequence->generateRiemannLogic();
  showAmount(controls_.calcAmountField, myChordSequence->approxCalculations());
  showRiemannGraph();
  update();
  if (Object* inspector = globalInspector(); inspector && inspector->respondsTo("update"))
    inspector->perform("update");
  viterbiAfterMakeRiemannLogic();
}

void TonvelOmbretteDriver::viterbiAfterMakeRiemannLogic() {
  TQViterbiContext* context = myChordSequence->viterbiContext();
  if (!context) return;
  // The context outlives a calculation, so it is rewound: no symbols processed, next observation
  // and next time step at 0. Otherwise a second run would carry on from where the last one
  // stopped.
  context->processedSymbols = ns::Set::mutableSet();
  context->nextObservationPosition = 0;
  if (context->viterbi) context->viterbi->nextT = 0;
  myChordSequence->addProbabilitiesToViterbiContext(context);
  if (chordProbabilityController_) chordProbabilityController_->updateAll();
}

void TonvelOmbretteDriver::doCalculatePath(Object*) {
  myChordSequence->calcBestPath();
  update();
  setDataChanged(true);
  viterbiAfterCalculatePath();
}

void TonvelOmbretteDriver::viterbiAfterCalculatePath() {
  if (chordProbabilityController_) chordProbabilityController_->updateAll();
}

void TonvelOmbretteDriver::doCalculateWeight(Object*) {
  newWeight();
  // Takes over just the weight profile settings, and does so before the weights are added, since
  // they are to follow the new profile. The chord weight is made before showWeight, which may
  // display it.
  if (myPreferences) myPreferences->setWeightPrefs(this);
  myChordSequence->addTonvelWeightsToWeight(weight());
  makeChordWeight();
  showWeight(nullptr);
  showWeightText();
  update();
  setDataChanged(true);
}

void TonvelOmbretteDriver::doCalculate(Object* sender) {
  // Chords are made here just when no Viterbi context exists yet. Later runs reuse the chords at
  // hand, so new events need doMakeChordSequence.
  if (!myChordSequence->viterbiContext()) doMakeChordSequence(sender);
  doCalculateRiemannLogic(sender);
  doCalculatePath(sender);
  doCalculateWeight(sender);
  // Drawn again because the Riemann logic step drew the graph before this run's best path was
  // found.
  showRiemannGraph();
  update();
  if (Object* inspector = globalInspector(); inspector && inspector->respondsTo("displayPatient:"))
    inspector->perform("displayPatient:", {Ref<Object>(this)});
}

void TonvelOmbretteDriver::viterbiInit() {
  chordProbabilityController_ = TQChordProbabilityController::newInstanceWithDefaultNib();
  chordProbabilityController_->setTonvelOmbretteDriver(this);
  // Starting titles taken from the sequence; a later setTonvelSpace replaces them with those of
  // the space.
  if (ns::Matrix* matrix = chordProbabilityController_->probabilityMatrix())
    setDefaultFunctionAndTonalityTitles(*matrix, *myChordSequence);
}

void TonvelOmbretteDriver::makeChordWeight() {
  // An empty weight is reused, a filled one is replaced by a new object, so each chord enters
  // once. Space 1 is the onset alone, hence the zeros for the other coordinates.
  if (!myChordWeight || myChordWeight->count() > 0) {
    myChordWeight = ns::make<Weight>();
    myChordWeight->setSpaceTo(1);
  }
  for (int i = 0; i < myChordSequence->count(); ++i) {
    Chord* chord = myChordSequence->chordAt(i);
    myChordWeight->addWeightAtEHLDGC(chord->bestWeight(), chord->onset(), 0, 0, 0, 0, 0);
  }
}

void TonvelOmbretteDriver::showWeight(Object*) {
  if (!myWeightView) return;
  // A missing switch counts as off and shows the weight of the notes.
  const bool chords = controls_.chordWeightSwitch && controls_.chordWeightSwitch->isChecked();
  myWeightView->displayWeight(chords ? myChordWeight.get() : weight());
}

void TonvelOmbretteDriver::showWeightText() {
  if (!myWeightText) return;
  Weight* w = weight();
  std::string text;
  // An empty or absent weight leaves the text empty, which clears an earlier listing. Coordinates
  // 0 and 1 are the onset and pitch set when the events were made.
  if (w && w->count() > 0) {
    text = "Onset\tPitch\tWeight\n";
    for (std::uint32_t i = 0; i < w->count(); ++i) {
      const MatrixEvent* e = std::as_const(*w).eventAt(i);
      text += fixed5(e->doubleValueAtIndex(0)) + "\t" + fixed5(e->doubleValueAtIndex(1)) + "\t" +
              fixed5(w->weightAt(i)) + "\n";
    }
    text += "\nRiemann Function List\n";
    for (int i = 0; i < myChordSequence->count(); ++i) {
      Chord* chord = myChordSequence->chordAt(i);
      text += fixed5(chord->onset()) + "\t" +
              chord->bestLocusName().value_or("Out of harmonic context") + "\t" +
              fixed5(chord->bestWeight()) + "\n";
    }
  }
  myWeightText->setString(text);
}

void TonvelOmbretteDriver::update() {
  // Each button is enabled while its result is out of date, so these flags decide what the user
  // can start.
  if (controls_.riemannLogicButton)
    controls_.riemannLogicButton->setEnabled(!myChordSequence->isRiemannLogicOK());
  if (controls_.calcBestPathButton)
    controls_.calcBestPathButton->setEnabled(!myChordSequence->isWeightCalculated());
}

// The defaults go into the sequence and are then read back into the panels. Without the second
// step the next resetChordSequence would write the old panel values over them. The two resets
// below work alike.
void TonvelOmbretteDriver::resetRiemannDefaultValues(Object*) {
  myChordSequence->resetRiemannDefaultValues();
  if (myPreferences) myPreferences->takePreferencesFrom(myChordSequence.get());
}

void TonvelOmbretteDriver::resetTonalityDefaultValues(Object*) {
  myChordSequence->resetTonalityDefaultValues();
  if (myPreferences) myPreferences->takePreferencesFrom(myChordSequence.get());
}

void TonvelOmbretteDriver::resetNollDefaultValues(Object*) {
  myChordSequence->resetNollDefaultValues();
  if (myPreferences) myPreferences->takePreferencesFrom(myChordSequence.get());
}

void TonvelOmbretteDriver::setLinearDistance(double position) {
  if (!controls_.distanceSlider) return;
  // Rounded to the nearest slider step. The explicit call also covers a position equal to the
  // present one, for which Qt emits no valueChanged.
  controls_.distanceSlider->setValue(static_cast<int>(std::lround(position * sliderSteps)));
  distanceSliderAction(controls_.distanceSliderCell.get());
}

// Slider and two text fields show one distance, as a position p below 1 or as the factor tan(p *
// pi / 2). Position 0.5 gives tan(pi / 4) = 1, and a typed factor of 1 gives atan(1) / (pi / 2) =
// 0.5. A null sender reads the slider.
void TonvelOmbretteDriver::distanceSliderAction(Object* sender) {
  const Controls& c = controls_;
  if (sender && sender == c.distanceSliderSwitch.get()) {
    if (c.distanceSliderSwitch->state() == 0) return;
    // Switching on counts as an entry in the factor field, so the factor is not rounded to a
    // slider step; switching off changes nothing.
    sender = c.distanceTextField.get();
  }
  if (c.calcBestPathButton) c.calcBestPathButton->setEnabled(true);
  constexpr double halfPi = std::numbers::pi / 2;
  double position = 0, factor = 0;
  if (sender && sender == c.distanceTextField.get()) {
    const double v = numberIn(c.distanceTextField->stringValue());
    // Text without a number, negative values, infinity and NaN all become factor 0.
    factor = std::isfinite(v) && v > 0 ? v : 0;
    position = std::atan(factor) / halfPi;
  } else {
    double v = 0;
    if (sender && sender == c.distanceSliderTextField.get())
      v = numberIn(c.distanceSliderTextField->stringValue());
    else if (c.distanceSlider)
      v = static_cast<double>(c.distanceSlider->value()) / sliderSteps;
    // NaN is tested by itself because std::max(NaN, 0.0) returns NaN. From 1 upwards topPosition
    // stands in, as the tangent has its pole at position 1.
    v = std::isnan(v) ? 0 : std::max(v, 0.0);
    position = v < 1 ? v : topPosition;
    factor = std::tan(halfPi * position);
  }
  if (c.distanceTextField) c.distanceTextField->setStringValue(ns::format("%g", factor));
  if (c.distanceSliderTextField)
    c.distanceSliderTextField->setStringValue(ns::format("%g", position));
  if (c.distanceSlider) {
    // Unblocked, setValue would re-enter this method as a slider change and replace a typed factor
    // by the one of the nearest step.
    const QSignalBlocker quiet(c.distanceSlider.data());
    c.distanceSlider->setValue(static_cast<int>(std::lround(position * sliderSteps)));
  }
  myChordSequence->setDistanceFactor(factor);
  // The transitions depend on the factor, so they are reset after it is set, and the best path
  // found with the old ones is marked as not calculated.
  myChordSequence->resetViterbiTransitionValues();
  myChordSequence->isBestPathCalculated = false;
  if (c.distanceSliderSwitch && c.distanceSliderSwitch->state() != 0) doCalculate(nullptr);
}
