#pragma once
// The base of the weight plots. drawRect runs a fixed sequence whose steps
// are hooks the plots of weights, watchers and plug-ins override: frame,
// values from the optional controls, custom values, drawing size, count,
// content, grid. Plots work in data units relative to the lower-left corner
// (x - minX, y - minY, v - minWeight + wOffset) mapped to view units by
// `transformation`. Only the exposed part is drawn, no finer than a device
// pixel; values that are not finite are left out.

#include <QAbstractButton>
#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <QTransform>
#include <functional>

#include "Frameworks/Ombrette/Weight/MatrixEvent.h"
#include "Frameworks/TQFoundation/Fract.h"
#include "Frameworks/TQFoundation/StringConverter.h"
#include "Platform/AppKit/CustomView.h"
#include "Platform/AppKit/PopUpButton.h"

class QPainterPath;

class WeightyView : public ns::CustomView {
  NS_CLASS(WeightyView)
 public:
  struct Grid {
    double origin = 0;
    _Fract mesh{1, 0, false};
  };
  // Asked once per column of a field; true stops the drawing there.
  using StopPoll = std::function<bool()>;

  WeightyView();
  ~WeightyView() override;

  void drawRect(const ns::Rect& dirty) override;

  // Hooks.
  virtual void setCustomValues() {}
  virtual void calcDrawSize();
  virtual std::uint64_t weightCount();
  virtual void drawContent();
  virtual double weightValueAtEvent(MatrixEvent* event);
  virtual void customDrawDim1() {}
  virtual void customDrawDim2() {}
  virtual void drawDim1();
  virtual void drawDim2();

  void drawFrame();
  void valuesFromFields();
  void setTransformations();
  void drawMeanLevel();
  void drawGrid();
  void drawCircleAtXY(double x, double y);
  void drawCircleAtXYFillColor(double x, double y, double fraction);
  void doRedraw(ns::Object* sender);

  void setTheWeight(ns::Object* weight);
  ns::Object* plotted() const { return theWeight.get(); }
  bool weightExists() const { return theWeight != nullptr; }
  std::uint8_t weightSpace() const;
  std::int32_t weightDimension() const;
  void setTransformation(const QTransform& t) { transformation = t; }
  void setInverseTransformation(const QTransform& t) { inverseTransformation = t; }

  static QColor backgroundColor();
  static QColor lineColor();
  static QColor circleColor();
  static QColor circleFillColor();
  static QColor circleBorderColor();
  static QColor meanLevelColor();
  static QColor gridColor();
  static QColor rectColor();
  static QColor rectBorderColor();
  static void setBorderWidth(float w);
  static float borderWidth();

  // Outlets; each may be absent.
  void setGridOriginField(QLineEdit* f) { myGridOriginField = f; }
  void setGridMeshField(QLineEdit* f) { myGridMeshField = f; }
  void setGridSwitch(QAbstractButton* b) { myGridSwitch = b; }
  void setMeanLevelSwitch(QAbstractButton* b) { myMeanLevelSwitch = b; }
  void setRadiusField(QLineEdit* f) { myRadiusField = f; }
  void setLineWidthField(QLineEdit* f) { myLineWidthField = f; }
  void setBoildDownPopUp(ns::PopUpButton* p) { myBoildDownPopUp = p; }
  void setDrawLinesSwitch(QAbstractButton* b) { drawLinesSwitch = b; }
  void setDrawSplinesSwitch(QAbstractButton* b) { drawSplinesSwitch = b; }
  QLineEdit* gridOriginField() const { return myGridOriginField; }
  QLineEdit* gridMeshField() const { return myGridMeshField; }
  QAbstractButton* gridSwitch() const { return myGridSwitch; }
  QAbstractButton* meanLevelSwitch() const { return myMeanLevelSwitch; }
  QLineEdit* radiusField() const { return myRadiusField; }
  QLineEdit* lineWidthField() const { return myLineWidthField; }
  ns::PopUpButton* boildDownPopUp() const { return myBoildDownPopUp.get(); }
  QAbstractButton* linesSwitch() const { return drawLinesSwitch; }
  QAbstractButton* splinesSwitch() const { return drawSplinesSwitch; }

  void setStopPoll(StopPoll poll) { stopPoll_ = std::move(poll); }
  // Whether the last drawing was stopped by the poll.
  bool wasStopped() const { return stopped_; }

  // Read by the plots and by tests after a drawing.
  double maxX = 0, maxY = 0, minX = 0, minY = 0;
  double maxWeight = 0, minWeight = 0;
  double meanLevel = 0;
  double width = 0, height = 0;
  double wOffset = 0;
  ns::Size sz{1, 1};
  double weightScaleFactor = 1;
  double radius = 1, lineWidth = 0.1;
  bool shouldDrawMeanLevel = false, shouldDrawGrid = false, shouldDrawLines = false,
       shouldDrawSplines = false;
  std::int64_t myBDIndex = 0;
  Grid theGrid;
  std::int32_t usePS = 0;
  QTransform transformation, inverseTransformation;

 protected:
  // A data point relative to the lower-left corner, in view units.
  QPointF toView(double x, double y) const { return transformation.map(QPointF(x, y)); }
  // The exposed part of the bounds in the drawing under way.
  const ns::Rect& exposed() const { return exposed_; }
  // The step of a sampling: the line width, never below a device pixel.
  double sampleStep(double deviceUnit) const;
  // Strokes a path in view units with the colour and width.
  void strokePath(const QPainterPath& path, const QColor& colour, double width);
  // The probe moved over the plot while sampling.
  MatrixEvent* probe() const { return anEvent.get(); }
  bool stopped_ = false;

 private:
  QPointer<QLineEdit> myGridOriginField, myGridMeshField;
  QPointer<QAbstractButton> myGridSwitch, myMeanLevelSwitch;
  QPointer<QLineEdit> myRadiusField, myLineWidthField;
  ns::Weak<ns::PopUpButton> myBoildDownPopUp;
  QPointer<QAbstractButton> drawLinesSwitch, drawSplinesSwitch;
  ns::Ref<ns::Object> theWeight;
  ns::Ref<StringConverter> myConverter;
  ns::Ref<MatrixEvent> anEvent;
  StopPoll stopPoll_;
  ns::Rect exposed_;
};

// The colour a of fraction 0 blended toward b at fraction 1; the fraction is
// clamped to 0..1.
QColor blendedColor(const QColor& a, const QColor& b, double fraction);
