// The layouts of the operator dialogs, one per dialog class and named after
// it, each loaded with its dialog as owner: the name entry; the direction
// switches and the distribution cells (translations in tags 0 to 5,
// dilatations in 6 to 11); for the splitter, the split box with a switch
// per edge, and no direction or distribution (a split ignores them). Cancel
// and OK end the dialog.
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "Frameworks/Gestura/GesturaLayout.h"
#include "Frameworks/Gestura/OperatorApplicators.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"

namespace {

namespace gl = gestura_layout;
using Kind = ns::Matrix::CellKind;

// The panel with its name entry, what add puts below it, and the buttons.
template <class Dialog>
bool loadDialog(ns::NibLoading& nib,
                const std::function<bool(Dialog&, QFormLayout&, ns::NibLoading&)>& add) {
  auto* dialog = ns::as<Dialog>(nib.owner());
  if (!dialog) return false;
  auto panel = ns::make<ns::Window>(true);
  auto* content = new QWidget;
  auto* form = new QFormLayout(content);
  auto* nameEdit = new QLineEdit;
  nameEdit->setPlaceholderText("the operator's class name");
  auto name = ns::make<ns::Cell>(nameEdit);
  ns::Weak<ns::Object> owner(dialog);
  QObject::connect(nameEdit, &QLineEdit::editingFinished, nameEdit,
                   [owner, name, action = ns::checkedAction(dialog, "takeNameFrom:")] {
                     if (owner) ns::sendAction(owner.get(), action, name.get());
                   });
  form->addRow("Name", nameEdit);
  if (!add(*dialog, *form, nib)) return false;
  QPushButton* cancel = gl::actionButton("Cancel", dialog, "cancel:");
  QPushButton* ok = gl::actionButton("OK", dialog, "ok:");
  if (!cancel || !ok) return false;
  ok->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  form->addRow(buttons);
  panel->setContentView(content);
  // The dialog keeps the size its controls ask.
  panel->widget()->resize(panel->widget()->sizeHint());
  panel->setShowsResizeIndicator(false);
  dialog->setNameField(name.get());
  dialog->setDialogPanel(panel.get());
  nib.addTopLevelObject(panel.get());
  return true;
}

bool addDirectionAndDistribution(PerformanceOperatorApplicator& dialog, QFormLayout& form,
                                 ns::NibLoading& nib) {
  auto direction = gl::dimensionMatrix(form, "Direction", nib, {""}, Kind::CheckBox);
  auto distribution =
      gl::dimensionMatrix(form, "Field", nib, {"Translation", "Dilatation"}, Kind::TextField);
  dialog.setDirectionMatrix(direction.get());
  dialog.setDistributionMatrix(distribution.get());
  return true;
}

bool addSplitBox(GenericSplitterApplicator& dialog, QFormLayout& form, ns::NibLoading& nib) {
  auto initial = gl::dimensionMatrix(form, "Split box", nib, {"Origin used"}, Kind::CheckBox);
  auto final = gl::dimensionMatrix(form, "", nib, {"End used"}, Kind::CheckBox);
  auto box = gl::dimensionMatrix(form, "", nib, {"Origin", "End"}, Kind::TextField);
  for (ns::Matrix* m : {initial.get(), final.get(), box.get()})
    if (!gl::sendEdits(*m, &dialog, "takeSplitFrameFrom:")) return false;
  dialog.setInitialActivMatrix(initial.get());
  dialog.setFinalActivMatrix(final.get());
  dialog.setSplitFrameMatrix(box.get());
  return true;
}

}  // namespace

NS_REGISTER_NIB("Gestura", ns::NibRegistry::BundleKind::Framework, "GenericOperatorApplicator",
                [](ns::NibLoading& nib) {
                  return loadDialog<GenericOperatorApplicator>(
                      nib, [](GenericOperatorApplicator&, QFormLayout&, ns::NibLoading&) {
                        return true;
                      });
                })
NS_REGISTER_NIB("Gestura", ns::NibRegistry::BundleKind::Framework, "PerformanceOperatorApplicator",
                [](ns::NibLoading& nib) {
                  return loadDialog<PerformanceOperatorApplicator>(nib,
                                                                   addDirectionAndDistribution);
                })
NS_REGISTER_NIB("Gestura", ns::NibRegistry::BundleKind::Framework, "GenericSplitterApplicator",
                [](ns::NibLoading& nib) {
                  return loadDialog<GenericSplitterApplicator>(nib, addSplitBox);
                })
