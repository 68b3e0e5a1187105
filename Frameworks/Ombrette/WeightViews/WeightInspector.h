#pragma once
// The inspector of one weight: tolerance, norms and inversion edited in
// place (the weight clamps the norms, and the fields show what it kept),
// statistics, the coordinate range of each dimension in a 6 x 2 matrix, the
// parameter text and a plot. Its layout is "WeightInspector".

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "Frameworks/Ombrette/WeightViews/WeightView.h"
#include "Frameworks/Ombrino/NamedObjectInspector.h"
#include "Platform/AppKit/Matrix.h"

class WeightInspector : public NamedObjectInspector {
  NS_CLASS(WeightInspector)
 public:
  struct Controls {
    QLineEdit *tolerance, *lowNorm, *highNorm;
    QCheckBox* invert;
    QLineEdit *min, *max, *mean, *normMean;
    ns::Matrix* frame;
    QPlainTextEdit* parameters;
    WeightView* view;
    QLineEdit* deformation;
  };
  ~WeightInspector() override;
  // The controls the layout made; the inspector's actions are connected.
  void setControls(const Controls& controls);
  const Controls& controls() const { return c_; }

  void setValueFromControl(QObject* control) override;
  void displayPatient(ns::Object* sender) override;

 private:
  Weight* weight() const { return ns::as<Weight>(patient()); }

  Controls c_{};
  ns::Ref<ns::Matrix> myFrameMatrix;
  ns::Ref<WeightView> myWeightView;
  std::vector<QMetaObject::Connection> connections_;
};

// A number as the inspectors show it.
QString numberText(double v);
