#pragma once
// The inspectors of performance scores, each extending the one before: the
// name and the operator string; the frame (shown, not edited); an
// operator's direction, dilatations (tags 0 to 5), translations (6 to 11)
// and parallel pairs (switches 0 to 2; 3 to 5 show them again beside D, G
// and C, whose field cells a parallel pair disables), with its weight
// watcher's inspector; a field operator's integration settings, time-guess
// switches, failed events by code and statistics. Each edit goes to the
// patient, whose setters keep what they accept, and the framework shows
// the patient again.

#include <QCheckBox>
#include <QLineEdit>
#include <array>

#include "Frameworks/Ombrette/WeightViews/WeightWatcherInspector.h"
#include "Frameworks/Ombrino/NamedObjectInspector.h"
#include "Platform/AppKit/Matrix.h"

class GenericOperatorInspector : public NamedObjectInspector {
  NS_CLASS(GenericOperatorInspector)
 public:
  ~GenericOperatorInspector() override;
  void setOperatorStringField(QLineEdit* field) { operatorStringField_ = field; }
  QLineEdit* operatorStringField() const { return operatorStringField_; }
  void displayPatient(ns::Object* sender) override;
  // The action of the layouts' matrices: the matrix edited, as a control.
  void takeValueFrom(ns::Object* sender);

 protected:
  // Sends the control's edits to setValueFromControl while the inspector lives.
  void sendEdits(QObject* control);

 private:
  QPointer<QLineEdit> operatorStringField_;  // operatorStringField
  std::vector<QMetaObject::Connection> connections_;
};

class LGInspector : public GenericOperatorInspector {
  NS_CLASS(LGInspector)
 public:
  // Row i is dimension i; column 0 the origin, 1 the end.
  void setFrameMatrix(ns::Matrix* m) { myFrameMatrix = m; }
  ns::Matrix* frameMatrix() const { return myFrameMatrix.get(); }
  void displayPatient(ns::Object* sender) override;

 private:
  ns::Ref<ns::Matrix> myFrameMatrix;
};

class PerformanceOperatorInspector : public LGInspector {
  NS_CLASS(PerformanceOperatorInspector)
 public:
  ~PerformanceOperatorInspector() override;
  void setDirectionMatrix(ns::Matrix* m) { directionMatrix_ = m; }
  ns::Matrix* directionMatrix() const { return directionMatrix_.get(); }
  void setDistributionMatrix(ns::Matrix* m) { distributionMatrix_ = m; }
  ns::Matrix* distributionMatrix() const { return distributionMatrix_.get(); }
  void setParallelFieldMatrix(ns::Matrix* m) { parallelFieldMatrix_ = m; }
  ns::Matrix* parallelFieldMatrix() const { return parallelFieldMatrix_.get(); }

  void setValueFromControl(QObject* control) override;
  void displayPatient(ns::Object* sender) override;

  // Opens the weight watcher's inspector on the patient's watcher; its
  // edits mark the patient edited.
  void showWeightWatcherInspector(ns::Object* sender);
  void setWeightWatcherInspector(WeightWatcherInspector* i) { myWeightWatcherInspector = i; }
  WeightWatcherInspector* weightWatcherInspector() const { return myWeightWatcherInspector.get(); }
  void setLGEdited(bool edited);

 private:
  ns::Ref<ns::Matrix> directionMatrix_;      // directionMatrix
  ns::Ref<ns::Matrix> distributionMatrix_;   // distributionMatrix
  ns::Ref<ns::Matrix> parallelFieldMatrix_;  // parallelFieldMatrix
  ns::Ref<WeightWatcherInspector> myWeightWatcherInspector;
};

class GenericFieldOperatorInspector : public PerformanceOperatorInspector {
  NS_CLASS(GenericFieldOperatorInspector)
 public:
  // One row per setting and per count, in the order of settingRows(),
  // countRows() and statisticRows().
  struct Controls {
    std::array<QLineEdit*, 5> settings{};  // the tolerances, epsilon, Cmax, limit
    QCheckBox* backwardTimeGuess = nullptr;
    QCheckBox* forwardTimeGuess = nullptr;
    std::array<QLineEdit*, 5> success{};     // failed events with codes 1 to 5
    std::array<QLineEdit*, 5> statistics{};  // of the last run
  };
  static const std::array<const char*, 5>& settingTitles();
  static const std::array<const char*, 5>& successTitles();
  static const std::array<const char*, 5>& statisticTitles();

  void setControls(const Controls& controls);
  const Controls& controls() const { return c_; }
  void setValueFromControl(QObject* control) override;
  void displayPatient(ns::Object* sender) override;

 private:
  Controls c_;
};
