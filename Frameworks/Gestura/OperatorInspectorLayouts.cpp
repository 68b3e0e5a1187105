// The inspector layouts of performance scores: "LGInspector" (a page with
// the name, the operator string and the frame), "PerformanceOperatorInspector"
// (besides, a page with the direction, the field's dilatations and
// translations, the parallel pairs and the weights) and
// "GenericFieldOperatorInspector" (besides, a page with the integration
// settings and a page with the results of the last run). Each layout makes
// its inspector and hands it to the owner's "objectInspector" outlet.
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "Frameworks/Gestura/GesturaLayout.h"
#include "Frameworks/Gestura/OperatorInspectors.h"
#include "Platform/AppKit/NibRegistry.h"

namespace {

namespace gl = gestura_layout;
using Kind = ns::Matrix::CellKind;

// The pages of an inspector, each a titled box holding one content view.
class Pages {
 public:
  Pages() : container_(new QWidget) { container_->setLayout(new QVBoxLayout); }
  QFormLayout& add(const char* title) {
    auto* page = new QGroupBox(title, container_);
    page->setLayout(new QVBoxLayout);
    auto* content = new QWidget;
    page->layout()->addWidget(content);
    container_->layout()->addWidget(page);
    return *new QFormLayout(content);
  }
  QWidget* container() const { return container_; }

 private:
  QWidget* container_;
};

QLineEdit* shownField() {
  auto* f = new QLineEdit;
  f->setReadOnly(true);
  return f;
}

void addScorePage(LGInspector& inspector, Pages& pages, ns::NibLoading& nib) {
  QFormLayout& form = pages.add("Score");
  auto* name = new QLineEdit;
  form.addRow("Name", name);
  inspector.setNameField(name);
  QLineEdit* operatorString = shownField();
  form.addRow("Operator", operatorString);
  inspector.setOperatorStringField(operatorString);
  auto frame = gl::titledMatrix(form, "Frame", nib, {"E", "H", "L", "D", "G", "C"},
                                {"Origin", "End"}, Kind::TextField);
  for (std::int64_t r = 0; r < 6; ++r)
    for (std::int64_t c = 0; c < 2; ++c)
      if (auto* f = qobject_cast<QLineEdit*>(frame->cellAtRowColumn(r, c)->control()))
        f->setReadOnly(true);
  inspector.setFrameMatrix(frame.get());
}

bool addFieldPage(PerformanceOperatorInspector& inspector, Pages& pages, ns::NibLoading& nib) {
  QFormLayout& form = pages.add("Field");
  auto direction = gl::dimensionMatrix(form, "Direction", nib, {""}, Kind::CheckBox);
  auto distribution =
      gl::dimensionMatrix(form, "Field", nib, {"Dilatation", "Translation"}, Kind::TextField);
  auto parallel = gl::dimensionMatrix(form, "Parallel", nib, {""}, Kind::CheckBox);
  // D, G and C show the flags of their pairs, which E, H and L set.
  for (std::int64_t i = 3; i < 6; ++i) parallel->cellWithTag(i)->setEnabled(false);
  for (ns::Matrix* m : {direction.get(), distribution.get(), parallel.get()})
    if (!gl::sendEdits(*m, &inspector, "takeValueFrom:")) return false;
  QPushButton* weights = gl::actionButton("Weights...", &inspector, "showWeightWatcherInspector:");
  if (!weights) return false;
  form.addRow("", weights);
  inspector.setDirectionMatrix(direction.get());
  inspector.setDistributionMatrix(distribution.get());
  inspector.setParallelFieldMatrix(parallel.get());
  return true;
}

void addIntegrationPages(GenericFieldOperatorInspector& inspector, Pages& pages) {
  using I = GenericFieldOperatorInspector;
  I::Controls c;
  QFormLayout& settings = pages.add("Integration");
  for (std::size_t i = 0; i < c.settings.size(); ++i) {
    c.settings[i] = new QLineEdit;
    settings.addRow(I::settingTitles()[i], c.settings[i]);
  }
  c.backwardTimeGuess = new QCheckBox("Guess backwards");
  c.forwardTimeGuess = new QCheckBox("Guess forwards");
  settings.addRow("Time guess", c.backwardTimeGuess);
  settings.addRow("", c.forwardTimeGuess);
  QFormLayout& results = pages.add("Last Run");
  for (std::size_t i = 0; i < c.success.size(); ++i)
    results.addRow(I::successTitles()[i], c.success[i] = shownField());
  for (std::size_t i = 0; i < c.statistics.size(); ++i)
    results.addRow(I::statisticTitles()[i], c.statistics[i] = shownField());
  inspector.setControls(c);
}

template <class Inspector>
bool finish(Inspector& inspector, Pages& pages, ns::NibLoading& nib) {
  inspector.setSubviewContainer(pages.container());
  inspector.awakeFromNib();
  return nib.connect(nib.owner(), "objectInspector", &inspector);
}

bool loadLGInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<LGInspector>();
  Pages pages;
  addScorePage(*inspector, pages, nib);
  return finish(*inspector, pages, nib);
}

bool loadOperatorInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<PerformanceOperatorInspector>();
  Pages pages;
  addScorePage(*inspector, pages, nib);
  return addFieldPage(*inspector, pages, nib) && finish(*inspector, pages, nib);
}

bool loadFieldOperatorInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<GenericFieldOperatorInspector>();
  Pages pages;
  addScorePage(*inspector, pages, nib);
  if (!addFieldPage(*inspector, pages, nib)) return false;
  addIntegrationPages(*inspector, pages);
  return finish(*inspector, pages, nib);
}

}  // namespace

NS_REGISTER_NIB("Gestura", ns::NibRegistry::BundleKind::Framework, "LGInspector", loadLGInspector)
NS_REGISTER_NIB("Gestura", ns::NibRegistry::BundleKind::Framework, "PerformanceOperatorInspector",
                loadOperatorInspector)
NS_REGISTER_NIB("Gestura", ns::NibRegistry::BundleKind::Framework, "GenericFieldOperatorInspector",
                loadFieldOperatorInspector)
