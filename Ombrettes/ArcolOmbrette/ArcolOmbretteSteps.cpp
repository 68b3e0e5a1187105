// The driver's road from found notes to the weight: point list, motif
// layers, their weighting under a progress panel, the weight list and the
// weight, and the weight's displays.
#include "Frameworks/Ombrette/Weight/Weight.h"
#include "Frameworks/OmbrinoAnalysis/KernelHeap.h"
#include "Frameworks/OmbrinoAnalysis/MelodicRoad.h"
#include "Frameworks/TQAppKit/ProgressPanel.h"
#include "Frameworks/TQFoundation/NSBundleTq.h"
#include "Frameworks/TQFoundation/TqOwner.h"
#include "Ombrettes/ArcolOmbrette/ArcolData.h"
#include "Ombrettes/ArcolOmbrette/ArcolOmbretteDriver.h"
#include "Platform/AppKit/KeyDownPoll.h"
#include "Platform/Foundation/CLocale.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Log.h"

using ns::Object;

namespace {

// The progress panel of a button's long work, open while it lives; Cancel,
// Esc and Ctrl+period ask the work to stop.
class WorkProgress {
 public:
  // The nib is loaded with a temporary TqOwner, and whatever it leaves as the owner's property is
  // taken as the panel. If the nib fails to load or the property is no ProgressPanel, panel_ stays
  // null and the work runs without a display.
  explicit WorkProgress(const char* title) {
    auto owner = ns::make<TqOwner>();
    if (tqLoadNibNamedFu("Progress.nib", owner.get()))
      panel_ = ns::Ref<ProgressPanel>(ns::as<ProgressPanel>(owner->property()));
    if (!panel_) return;
    panel_->setTitle(title);
    panel_->setString(title);
    panel_->progressView()->setMaxValue(1.0);
    panel_->progressView()->setDoubleValue(0);
    panel_->makeKeyAndOrderFront();
    panel_->progressView()->display();
  }
  ~WorkProgress() {
    if (panel_) panel_->close();
  }
  WorkProgress(const WorkProgress&) = delete;
  WorkProgress& operator=(const WorkProgress&) = delete;

  // The returned function captures this, so it must not outlive the WorkProgress. It asks
  // calculationShouldStop even without a panel, so the work can still be stopped when the nib did
  // not load.
  melodic::Progress report() {
    return [this](double fraction) {
      if (panel_) {
        panel_->progressView()->setDoubleValue(fraction);
        panel_->progressView()->display();
      }
      return ns::calculationShouldStop();
    };
  }

 private:
  ns::Ref<ProgressPanel> panel_;
};

[[noreturn]] void refuse(const std::string& message) { ns::Exception::raise("Arcol", message); }

}  // namespace

void ArcolOmbretteDriver::makePredList() { arcolList = arcol::makePointList(foundPredicates()); }

void ArcolOmbretteDriver::doMakeAllMotifs(Object*) {
  makePredList();
  makeMotifList();
}

// Works on arcolList as it stands, so doMakeAllMotifs calls makePredList first. The settings are
// checked before the panel opens, since refuse raises and does not come back.
void ArcolOmbretteDriver::makeMotifList() {
  const Settings s = fieldSettings();
  if (auto error = arcol::motifSettingsError(s.card, s.span, arcolList.get())) refuse(*error);
  WorkProgress progress("Making the motifs");
  if (!melodic::makeLayers(myMotifList.get(), s.card, s.span, arcolList.get(), progress.report())) {
    ns::log::info("Making the motifs was stopped; the motif list is as it was");
    return;
  }
  // Reached only when the layers are complete: a stopped run returns above, so madeSpan_ and
  // madeCard_ keep describing the layers that are still held.
  madeSpan_ = s.span;
  madeCard_ = s.card;
  // The new layers have not been weighed yet, so the settings of the last weighing no longer
  // describe them.
  weighedWith_.reset();
  revalidateBrowser();
  setDataChanged(true);
}

void ArcolOmbretteDriver::doCalculateMotifWeights(Object*) { calculateMotifListWeights(); }

void ArcolOmbretteDriver::calculateMotifListWeights() {
  Settings s = fieldSettings();
  if (auto error = arcol::neighbourhoodError(s.epsilon)) refuse(*error);
  if (s.card < 0 || s.card > arcol::kMaxCardinality)
    refuse(ns::format("The motif cardinality must lie between 0 and %d.", arcol::kMaxCardinality));
  WorkProgress progress("Weighing the motifs");
  if (!melodic::weighLayers(s.paradigm, s.group, s.card, s.epsilon, myMotifList.get(),
                            progress.report())) {
    ns::log::info("Weighing the motifs was stopped; the motif list is as it was");
    return;
  }
  // The whole set of settings is kept, and only after a full run, so weighedWith_ matches the
  // weights in the motif list.
  weighedWith_ = s;
  setDataChanged(true);
}

// The order matters: calculateWeight reads the points that makePredList has just made, and
// showWeightList shows the list that calculateWeight leaves. The motif layers are taken as they
// are, not remade.
void ArcolOmbretteDriver::doCalculateWeight(Object*) {
  makePredList();
  calculateWeight();
  showWeightList();
}

void ArcolOmbretteDriver::calculateWeight() {
  // The old list is dropped first, so if reading the settings or computing raises, no outdated
  // list remains in its place.
  myWeightList = M2DWeightListOwner();
  const Settings s = fieldSettings();
  myWeightList = M2DWeightListOwner(
      arcolWeightList(s.paradigm, s.group, s.card, s.epsilon, arcolList.get(), myMotifList.get()));
  setDataChanged(true);
  newWeight();
  Weight* w = weight();
  // Without a weight the computed list still stands and can be shown; only the copying into the
  // weight is left out.
  if (!w) return;
  const M2DWeightList& list = myWeightList.get();
  for (std::uint64_t i = 0; i < list.length; ++i)
    w->addWeightAtEHLDGC(list.M2D_wP[i].weight, list.M2D_wP[i].E, list.M2D_wP[i].H, 0, 0, 0, 0);
  writeWeightParameters();
}

void ArcolOmbretteDriver::showWeightList() {
  if (myWeightView) myWeightView->displayWeightList(myWeightList.get());
  showWeightText();
}

void ArcolOmbretteDriver::showWeightText() {
  if (!myArcolWeightText) return;
  const M2DWeightList& list = myWeightList.get();
  std::string text;
  if (list.length > 0) {
    text = "Para 1\tPara 2\tWeight\n";
    for (std::uint64_t i = 0; i < list.length; ++i) {
      const M2DWeightPoint& p = list.M2D_wP[i];
      text += ns::format("%.5f\t%.5f\t%.5f\n", p.E, p.H, p.weight);
    }
  }
  myArcolWeightText->setString(text);
}

// Goes the opposite way to calculateWeight: the list is rebuilt from the events of the weight,
// values 0 and 1 becoming E and H. Without a weight the list has length 0. The loop bound keeps
// the index within 32 bits, so the casts lose nothing.
void ArcolOmbretteDriver::makeWeightList() {
  Weight* w = weight();
  std::vector<M2DWeightPoint> points;
  if (w)
    for (std::uint64_t i = 0; i < w->count() && i <= UINT32_MAX; ++i) {
      const MatrixEvent* e = std::as_const(*w).eventAt(std::uint32_t(i));
      points.push_back(
          {e->doubleValueAtIndex(0), e->doubleValueAtIndex(1), w->weightAt(std::uint32_t(i))});
    }
  // The points are gathered in a vector first because their number is known only after the loop;
  // the kernel block is then allocated at its exact size and handed to the owner.
  M2DWeightList list{kernel::allocate<M2DWeightPoint>(points.size()), points.size()};
  std::copy(points.begin(), points.end(), list.M2D_wP);
  myWeightList = M2DWeightListOwner(list);
}
