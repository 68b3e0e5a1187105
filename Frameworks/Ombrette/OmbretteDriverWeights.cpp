// The driver's weight: new weights with a running name, the name field,
// the weight stored with the document, and weight files. Every change of the
// weight shows in the name field, reaches the inspector showing the old one
// and marks the data changed; a load that fails keeps weight, field and
// file path, and a save changes the path only once the file is written.
#include <QLineEdit>

#include "Frameworks/Ombrette/OmbretteDriver.h"
#include "Frameworks/Ombrette/Weight/WeightFile.h"
#include "Frameworks/Ombrino/DistributorProtocols.h"
#include "Frameworks/Ombrino/ObjectInspectorDriver.h"
#include "Platform/AppKit/Matrix.h"
#include "Platform/AppKit/Panels.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Object;
using ns::Ref;

namespace {

// The type under which the coordinator is asked for the archiver and unarchiver classes.
constexpr const char* WeightType = "Weight";
constexpr const char* WeightExtension = "weight";

// The group's operations, which layouts, toolbars and scripts send by name.
[[maybe_unused]] const bool registered = [] {
  using D = OmbretteDriver;
  // Runs when the constant is initialised; its value is of no use otherwise. A name here must
  // match the one senders use, including the colon for an operation with an argument.
  ns::Class& c = D::staticClass();
  NS_OPERATION(c, "newWeight", &D::newWeight);
  NS_OPERATION(c, "afterCreatingNewWeight", &D::afterCreatingNewWeight);
  NS_OPERATION(c, "takeWeightNameFrom:", &D::takeWeightNameFrom);
  NS_OPERATION(c, "readWeight", &D::readWeight);
  NS_OPERATION(c, "writeWeight", &D::writeWeight);
  NS_OPERATION(c, "setWeightfile:", &D::setWeightfile);
  NS_OPERATION(c, "loadWeight:", &D::loadWeight);
  NS_OPERATION(c, "canLoadWeight:", &D::canLoadWeight);
  NS_OPERATION(c, "saveWeightAs:", &D::saveWeightAs);
  NS_OPERATION(c, "saveWeight:", &D::saveWeight);
  return true;
}();

}  // namespace

void OmbretteDriver::newWeight() {
  OmbretteObject* model = ombretteObject();
  if (!model) return;
  // The reference keeps the old weight alive after the model lets go of it, because the
  // inspector's selection is compared with its address afterwards.
  Ref<Weight> previous = weight();
  // The count never restarts; past its largest value it goes on with 1.
  weightCount_ = weightCount_ == UINT64_MAX ? 1 : weightCount_ + 1;
  model->newWeightWithName(("New Weight " + std::to_string(weightCount_)).c_str());
  afterCreatingNewWeight();
  weightDidChange(previous.get());
}

void OmbretteDriver::afterCreatingNewWeight() { showWeightName(); }

void OmbretteDriver::showWeightName() {
  QLineEdit* field = weightName();
  if (!field) return;
  Weight* w = weight();
  // Without a weight there is nothing to rename, so the field is disabled and shows a fixed text.
  field->setEnabled(w != nullptr);
  field->setText(QString::fromUtf8(w ? w->nameString() : "No weight"));
}

// Call this after the change, with the weight that was current before it. It leaves the data's
// changed mark alone; weightDidChange sets that as well.
void OmbretteDriver::announceWeight(Weight* previous) {
  showWeightName();
  auto* coordinator = dynamic_cast<DistributorProtocol*>(distributor());
  auto* inspector =
      coordinator ? ns::as<ObjectInspectorDriver>(coordinator->globalInspector()) : nullptr;
  // An inspector showing some other object is left as it is.
  if (!inspector || !previous || inspector->selected() != previous) return;
  // A different weight, or none, becomes the new selection. If the object is the same, as after
  // renaming, only the display is refreshed.
  if (Weight* now = weight(); now != previous)
    inspector->setSelectedObject(now);
  else
    inspector->displayPatient(this);
}

void OmbretteDriver::weightDidChange(Weight* previous) {
  announceWeight(previous);
  setDataChanged(true);
}

// Takes the name from a string, a cell or anything that answers "stringValue" with a string, tried
// in that order. Any other sender changes nothing.
void OmbretteDriver::takeWeightNameFrom(Object* sender) {
  Weight* w = weight();
  if (!w || !sender) return;
  std::string name;
  if (auto* text = ns::as<ns::String>(sender)) {
    name = text->str();
  } else if (auto* cell = ns::as<ns::Cell>(sender)) {
    name = cell->stringValue();
  } else if (sender->respondsTo("stringValue")) {
    Ref<Object> text = sender->perform("stringValue");
    auto* s = ns::as<ns::String>(text.get());
    if (!s) return;
    name = s->str();
  } else {
    return;
  }
  w->setNameString(name.c_str());
  // The weight is still the same object, so it is passed as its own predecessor and the inspector
  // just redraws.
  weightDidChange(w);
}

void OmbretteDriver::readWeight() {
  OmbretteObject* model = ombretteObject();
  if (!model) return;
  Ref<Weight> previous = weight();
  model->getWeightFromPrediBase();
  // The weight comes from the document, which has it already.
  announceWeight(previous.get());
}

// With no current weight the model removes the one stored under the driver's key, so this call can
// also delete.
void OmbretteDriver::writeWeight() {
  if (OmbretteObject* model = ombretteObject()) model->setWeightToPrediBase();
}

// Null forgets the path: the next saveWeight then asks for a file, and weightFolder goes back to
// the coordinator's directory.
void OmbretteDriver::setWeightfile(const char* path) {
  if (path)
    weightfile_ = path;
  else
    weightfile_.reset();
}

bool OmbretteDriver::canLoadWeight(Object* object) const {
  return WeightFile::canLoad(object, ombretteName(), ombretteSpace());
}

std::string OmbretteDriver::weightFolder() const {
  if (weightfile_) {
    // Cuts after the last slash, which stays: "/a/b/x.weight" gives "/a/b/". A path without a
    // slash is answered whole.
    const std::size_t slash = weightfile_->rfind('/');
    return slash == std::string::npos ? *weightfile_ : weightfile_->substr(0, slash + 1);
  }
  auto* coordinator = dynamic_cast<DistributorProtocol*>(distributor());
  const std::string folder = coordinator ? coordinator->weightDirectory() : std::string();
  // A plug-in without a weight file yet starts in a folder of its own name below the coordinator's
  // weight directory.
  return ns::expandingTilde(folder + "/" + ombretteName());
}

namespace {

// Shows the text as the window's title until the scope ends.
[[nodiscard]] auto titleWhile(ns::Window* window, const char* text) {
  // The result must be kept in a named variable, since the old title returns as soon as it is
  // destroyed.
  std::string old = window ? window->title() : std::string();
  if (window) window->setTitle(text);
  // Held weakly, so that a window which goes away in the meantime is neither kept alive nor
  // touched.
  ns::Weak<ns::Window> held(window);
  return ns::scopeExit([held, old] {
    if (ns::Window* w = held.get()) w->setTitle(old);
  });
}

void alertFor(const ns::Exception& e) { ns::runAlertPanel(e.name(), e.reason(), {""}); }

// Answers null without a coordinator.
ns::Class* weightCoderClass(Object* distributor, bool archiver) {
  auto* coordinator = dynamic_cast<DistributorProtocol*>(distributor);
  if (!coordinator) return nullptr;
  return archiver ? coordinator->archiverForType(WeightType)
                  : coordinator->unarchiverForType(WeightType);
}

}  // namespace

// Answers nullptr when the panel is cancelled or the file can't be read, but the driver after a
// refused type as well as after a load. A non-null answer thus doesn't prove that a weight was
// loaded.
Object* OmbretteDriver::loadWeight(Object*) {
  ns::OpenPanelRequest request;
  request.title = "Load Weight";
  request.canChooseFiles = true;
  request.canChooseDirectories = false;
  request.treatsPackagesAsDirectories = false;
  request.directory = weightFolder();
  request.fileTypes = {WeightExtension};
  const std::optional<std::string> path = ns::PanelService::current().runOpenPanel(request);
  if (!path) return nullptr;
  Ref<Object> decoded;
  try {
    // Lives inside the try block, so the title is back before the alert of the handler appears.
    const auto restore = titleWhile(myWindow(), "Loading Weight");
    decoded = WeightFile::read(*path, weightCoderClass(distributor(), false));
  } catch (const ns::Exception& e) {
    alertFor(e);
    return nullptr;
  }
  // Checked before anything is replaced, so a refused file leaves the driver's state alone.
  if (!canLoadWeight(decoded.get())) {
    ns::runAlertPanel("Load Weight", "Can't load this type of weight", {"Sorry"});
    return this;
  }
  Ref<Weight> previous = weight();
  // The weight goes in first because readWeightParameters takes no argument and works from the
  // current weight.
  setWeight(ns::as<Weight>(decoded.get()));
  readWeightParameters();
  setWeightfile(path->c_str());
  weightDidChange(previous.get());
  return this;
}

Object* OmbretteDriver::saveWeightAs(Object*) {
  Weight* w = weight();
  if (!w) return this;
  ns::SavePanelRequest request;
  request.title = "Save Weight";
  request.requiredFileType = WeightExtension;
  request.treatsPackagesAsDirectories = false;
  request.directory = weightFolder();
  const std::string name = w->nameString() ? w->nameString() : "";
  // A weight named "A" is offered as "A.weight"; an empty name leaves the panel's file name unset.
  if (!name.empty()) request.fileName = name + "." + WeightExtension;
  const std::optional<std::string> path = ns::PanelService::current().runSavePanel(request);
  if (!path) return nullptr;
  if (!writeWeightTo(*path)) return nullptr;
  setWeightfile(path->c_str());
  return this;
}

Object* OmbretteDriver::saveWeight(Object* sender) {
  if (!weight()) return this;
  // Without a path from an earlier load or save the user has to choose one.
  if (!weightfile_) return saveWeightAs(sender);
  return writeWeightTo(*weightfile_) ? this : nullptr;
}

bool OmbretteDriver::writeWeightTo(const std::string& path) {
  // Both callers have checked that there is a weight, which is dereferenced below. The reference
  // keeps it alive while it is written.
  Ref<Weight> w = weight();
  try {
    const auto restore = titleWhile(myWindow(), "Saving Weight");
    WeightFile::write(path, weightCoderClass(distributor(), true), *w);
    return true;
  } catch (const ns::Exception& e) {
    alertFor(e);
    return false;
  }
}
