// The four inspector layouts: one page each, with the name field, the type
// menu, the form's name and the inspector's own controls. Every control
// sends its edit to the inspector's setValueFromControl.
#include <QButtonGroup>
#include <QFormLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Frameworks/PredicateInspectors/CompoundFormInspector.h"
#include "Frameworks/PredicateInspectors/ListInspector.h"
#include "Frameworks/PredicateInspectors/SimpleFormInspector.h"
#include "Frameworks/PredicateInspectors/ValueInspector.h"
#include "Platform/AppKit/ActionFunnel.h"
#include "Platform/AppKit/NibRegistry.h"

namespace {

// Sends the control's edits to the inspector while both exist.
void sendEdits(QObject* control, GenericObjectInspector& inspector) {
  ns::Weak<ns::Object> weak(&inspector);
  auto send = [weak, control] {
    ns::Ref<ns::Object> alive(weak.get());
    if (auto* i = ns::as<GenericObjectInspector>(alive.get()))
      ns::runAction([&] { i->setValueFromControl(control); });
  };
  if (auto* field = qobject_cast<QLineEdit*>(control))
    QObject::connect(field, &QLineEdit::editingFinished, field, send);
  else if (auto* box = qobject_cast<QCheckBox*>(control))
    QObject::connect(box, &QCheckBox::clicked, box, send);
}

// The page of an inspector, with the controls every predicate inspector has.
class Page {
 public:
  Page(PredicateInspector& inspector, const char* title) : inspector_(inspector) {
    container_ = new QWidget;
    container_->setLayout(new QVBoxLayout);
    auto* page = new QGroupBox(title, container_);
    page->setLayout(new QVBoxLayout);
    container_->layout()->addWidget(page);
    auto* content = new QWidget;
    page->layout()->addWidget(content);
    form_ = new QFormLayout(content);
    auto* name = new QLineEdit;
    form_->addRow("Name", name);
    inspector.setNameField(name);
    auto menu = ns::make<ns::PopUpButton>();
    form_->addRow("Type", menu->widget());
    inspector.setTypeMenu(menu.get());
    auto* formName = new QLabel;
    form_->addRow("Form", formName);
    inspector.setTypeField(formName);
  }

  QLineEdit* field(const char* label) {
    auto* f = new QLineEdit;
    add(label, f);
    return f;
  }
  QCheckBox* check(const char* title) {
    auto* box = new QCheckBox(title);
    add(nullptr, box);
    return box;
  }
  void addRow(const char* label, QWidget* w) { form_->addRow(label, w); }

  bool finish(ns::NibLoading& nib) {
    auto* revert = new QPushButton("Revert");
    revert->setEnabled(false);
    form_->addRow(revert);
    QObject::connect(revert, &QPushButton::clicked, revert,
                     [weak = ns::Weak<ns::Object>(&inspector_),
                      action = ns::checkedAction(&inspector_, "revert:")] {
                       ns::Ref<ns::Object> alive(weak.get());
                       if (alive) ns::runAction([&] { alive->perform(action, {alive}); });
                     });
    inspector_.setRevertButton(revert);
    inspector_.setSubviewContainer(container_);
    inspector_.awakeFromNib();
    return nib.connect(nib.owner(), "objectInspector", &inspector_);
  }

 private:
  void add(const char* label, QWidget* w) {
    if (label)
      form_->addRow(label, w);
    else
      form_->addRow(w);
    sendEdits(w, inspector_);
  }

  PredicateInspector& inspector_;
  QWidget* container_;
  QFormLayout* form_;
};

void addChecks(Page& page, FormChecks& checks) {
  checks.uniqueName = page.check("Unique Name");
  checks.changeName = page.check("Name Changeable");
  checks.changeType = page.check("Type Changeable");
  checks.changeValue = page.check("Value Changeable");
  checks.lockedForm = page.check("Locked");
}

void addValueFields(Page& page, ValueFields& fields) {
  fields.stringField = page.field("String");
  fields.intField = page.field("Integer");
  fields.floatField = page.field("Float");
  fields.doubleField = page.field("Double");
  fields.boolField = page.check("Boolean");
  auto* fract = new QLineEdit;
  fract->setReadOnly(true);
  page.addRow("Fraction", fract);
  fields.fractField = fract;
}

void addChildBrowser(Page& page, ChildListInspector& inspector) {
  auto browser = ns::make<ns::Browser>();
  browser->setMaxVisibleColumns(1);
  page.addRow("Children", browser->widget());
  inspector.setChildBrowser(browser.get());
}

bool loadListInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<ListInspector>();
  Page page(*inspector, "List");
  addChildBrowser(page, *inspector);
  return page.finish(nib);
}

bool loadCompoundFormInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<CompoundFormInspector>();
  Page page(*inspector, "Compound Form");
  addChildBrowser(page, *inspector);
  addChecks(page, inspector->checks());
  return page.finish(nib);
}

bool loadSimpleFormInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<SimpleFormInspector>();
  Page page(*inspector, "Simple Form");
  addValueFields(page, inspector->fields());
  addChecks(page, inspector->checks());
  return page.finish(nib);
}

bool loadValueInspector(ns::NibLoading& nib) {
  auto inspector = ns::make<ValueInspector>();
  Page page(*inspector, "Value");
  auto* self = new QRadioButton("Predicate");
  auto* child = new QRadioButton("Child");
  self->setChecked(true);
  auto* group = new QButtonGroup(self);
  group->addButton(self, 0);
  group->addButton(child, 1);
  page.addRow("Edit", self);
  page.addRow("", child);
  auto* childName = new QLineEdit;
  page.addRow("Child Name", childName);
  inspector->setChildName(childName);
  inspector->setChildTagGroup(group);
  addValueFields(page, inspector->fields());
  return page.finish(nib);
}

}  // namespace

NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "ListInspector",
                loadListInspector)
NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "CompoundFormInspector",
                loadCompoundFormInspector)
NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "SimpleFormInspector",
                loadSimpleFormInspector)
NS_REGISTER_NIB("Ombrette", ns::NibRegistry::BundleKind::Framework, "ValueInspector",
                loadValueInspector)
