/*
 * Turns results of the owner's current analysis into text and puts that text into one text view.
 * Each show action fetches the analysis anew through the weak owner, formats the result as a plain
 * description, Lisp text, format-table text or a JVX model, and passes it to show. The controller
 * plays two parts for others: it provides the JVX formatter with data, and the orbit analysis
 * calls it back for the motifs, with formattingModel_ and the switches steering those answers.
 * Reading the homology program's output first hands the host and program fields to the analysis.
 */
#include "Ombrettes/ArcolPatchOmbrette/TextResultsPanelController.h"

#include <pugixml.hpp>

#include "Figurel/FormatTable.h"
#include "Figurel/HomologyCalculator.h"
#include "Figurel/LispConvenience.h"
#include "Frameworks/TQFoundation/TQKeyValueArchiver.h"
#include "Ombrettes/ArcolPatchOmbrette/FigurelWindowController.h"
#include "Ombrettes/ArcolPatchOmbrette/JavaViewTasks.h"
#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ScopeExit.h"

using ns::Object;
using ns::Ref;
using Panel = TextResultsPanelController;

namespace {

// Stands in for a missing result, so that the view shows an empty list instead of keeping the text
// of an earlier action.
std::string emptyListText() { return ns::Array::mutableArray()->description(); }

}  // namespace

NS_REGISTER_CLASS_WITH(TextResultsPanelController, ns::Object, 0, [](ns::Class& c) {
  NS_OPERATION(c, "outlets", &Panel::outlets);
  NS_OPERATION(c, "owner", &Panel::owner);
  NS_OPERATION(c, "jvxFormatter", &Panel::jvxFormatter);
  NS_OPERATION(c, "awakeFromNib", &Panel::awakeFromNib);
  NS_CLASS_OPERATION(c, "shortRelationLocale", &Panel::shortRelationLocale);
  NS_CLASS_OPERATION(c, "shortNoRelationLocale", &Panel::shortNoRelationLocale);
  NS_OPERATION(c, "jvxIncludeKeyboardVectorField", &Panel::jvxIncludeKeyboardVectorField);
  NS_OPERATION(c, "gesamtAnalyse", &Panel::gesamtAnalyse);
  NS_OPERATION(c, "pma", &Panel::pma);
  NS_OPERATION(c, "originalMelodies", &Panel::originalMelodies);
  NS_OPERATION(c, "javaviewCodeBase", &Panel::javaviewCodeBase);
  NS_OPERATION(c, "melodiesAsString", &Panel::melodiesAsString);
  NS_OPERATION(c, "alleMotivBahnenString", &Panel::alleMotivBahnenString);
  NS_OPERATION(c, "ehToArrayForMotif:", &Panel::ehToArrayForMotif);
  NS_OPERATION(c, "showReducedComplex:", &Panel::showReducedComplex);
  NS_OPERATION(c, "showComponents:", &Panel::showComponents);
  NS_OPERATION(c, "showMelodies:", &Panel::showMelodies);
  NS_OPERATION(c, "showMotivs:", &Panel::showMotivs);
  NS_OPERATION(c, "showAlleMotivBahnen:", &Panel::showAlleMotivBahnen);
  NS_OPERATION(c, "showAlleMotivBahnenDictionaries:", &Panel::showAlleMotivBahnenDictionaries);
  NS_OPERATION(c, "showAlleSelbstTransformationen:", &Panel::showAlleSelbstTransformationen);
  NS_OPERATION(c, "showHomologyInput:", &Panel::showHomologyInput);
  NS_OPERATION(c, "showHomologyOutput:", &Panel::showHomologyOutput);
  NS_OPERATION(c, "showHomologyFacesAndHomologies:", &Panel::showHomologyFacesAndHomologies);
  NS_OPERATION(c, "showTextInJavaView:", &Panel::showTextInJavaView);
  NS_OPERATION(c, "setHomologyProgramHostName:", &Panel::setHomologyProgramHostName);
  NS_OPERATION(c, "setHomologyProgramExecutableName:", &Panel::setHomologyProgramExecutableName);
  NS_OPERATION(c, "text", &Panel::text);
})

TextResultsPanelController::TextResultsPanelController() : jvxFormatter_(ns::make<JVXFormatter>()) {
  // All fields are initialised by now, so the provider methods can already answer; they give null,
  // false or an empty string until the owner and the controls are set.
  jvxFormatter_->initWithOriginalMelodiesProvider(this);
}

// The formatter ends the viewers it started.
TextResultsPanelController::~TextResultsPanelController() = default;

Ref<ns::Dictionary> TextResultsPanelController::outlets() const {
  const Controls& c = controls_;
  const std::pair<const char*, Object*> named[] = {
      {"textView", c.textView.get()},
      {"reducedComplexButton", c.reducedComplexButton.get()},
      {"melodyButton", c.melodyButton.get()},
      {"motivsButton", c.motivsButton.get()},
      {"homologyProgramHostField", c.homologyProgramHostField.get()},
      {"homologyProgramExecutableField", c.homologyProgramExecutableField.get()},
      {"jvxSwitch", c.jvxSwitch.get()},
      {"cofactorSwitch", c.cofactorSwitch.get()},
      {"keyboardSwitch", c.keyboardSwitch.get()},
      {"lispSwitch", c.lispSwitch.get()},
      {"codeBaseField", c.codeBaseField.get()},
  };
  auto outlets = ns::Dictionary::mutableDictionary();
  // Only connected controls get an entry, so a key that is absent means a control that is not set.
  for (const auto& [name, object] : named)
    if (object) outlets->setObjectForKey(object, name);
  return outlets;
}

FigurelWindowController* TextResultsPanelController::owner() const { return owner_.get(); }

void TextResultsPanelController::setOwner(FigurelWindowController* owner) { owner_ = owner; }

void TextResultsPanelController::awakeFromNib() {
  // Both calls do nothing while there is no komponentenAnalyse, so homologyOutput repeats them
  // before it asks for the output.
  setHomologyProgramHostName(controls_.homologyProgramHostField.get());
  setHomologyProgramExecutableName(controls_.homologyProgramExecutableField.get());
}

Ref<ns::Dictionary> TextResultsPanelController::shortRelationLocale() {
  auto table = ns::Dictionary::mutableDictionary();
  table->setObjectForKey(ns::String::with("%d,%d").get(), "EHTon");
  table->setObjectForKey(ns::String::with("%d-%d%*").get(), "EHTon");
  table->setObjectForKey(ns::String::with("%@").get(), "Melodie");
  table->setObjectForKey(ns::String::with("%@ --> %@ %@ %f").get(), "MotivRelation");
  return table;
}

// Agrees with shortRelationLocale except in the MotivRelation entry, where two %* take the places
// of the first two %@ and the arrow is left out.
Ref<ns::Dictionary> TextResultsPanelController::shortNoRelationLocale() {
  auto table = ns::Dictionary::mutableDictionary();
  table->setObjectForKey(ns::String::with("%d,%d").get(), "EHTon");
  table->setObjectForKey(ns::String::with("%d-%d%*").get(), "EHTon");
  table->setObjectForKey(ns::String::with("%@").get(), "Melodie");
  table->setObjectForKey(ns::String::with("%*%*%@ %f").get(), "MotivRelation");
  return table;
}

// ---- the provider

bool TextResultsPanelController::jvxIncludeKeyboardVectorField() const {
  return isOn(controls_.keyboardSwitch);
}

GesamtAnalyse* TextResultsPanelController::gesamtAnalyse() const {
  FigurelWindowController* o = owner();
  return o ? o->gesamtAnalyse() : nullptr;
}

PMA* TextResultsPanelController::pma() const {
  GesamtAnalyse* analyse = gesamtAnalyse();
  return analyse ? analyse->pma() : nullptr;
}

ns::Array* TextResultsPanelController::originalMelodies() const {
  GesamtAnalyse* analyse = gesamtAnalyse();
  return analyse ? analyse->originalMelodies() : nullptr;
}

std::string TextResultsPanelController::javaviewCodeBase() const {
  return controls_.codeBaseField ? controls_.codeBaseField->stringValue() : std::string();
}

// The getters form a chain from owner to analysis to pma to this one, and each tests the link
// before it. A caller therefore needs one null test on the last pointer, whichever link is absent.
KomponentenAnalyse* TextResultsPanelController::komponentenAnalyse() const {
  PMA* p = pma();
  return p ? p->komponentenAnalyse() : nullptr;
}

// ---- texts

std::string TextResultsPanelController::melodiesAsString() const {
  auto archiver = ns::make<TQKeyValueArchiver>();
  if (ns::Array* melodies = originalMelodies())
    for (const auto& m : *melodies) archiver->addObjectDuplicates(m.get(), false);
  // When the archiver has no top objects, the text falls back to that of an empty list.
  return archiver->topObjects() ? archiver->topObjects()->description() : emptyListText();
}

std::string TextResultsPanelController::alleMotivBahnenString() {
  PMA* p = pma();
  if (!p) return emptyListText();
  const bool jvx = isOn(controls_.jvxSwitch);
  // Records whether the switch has to be turned on again afterwards. With JVX off it stays as it
  // is set, and ehToArrayForMotif then adds the melody number to its answers.
  const bool cofactors = jvx && isOn(controls_.cofactorSwitch);
  // The model is drawn from plain positions of its own melody.
  if (cofactors) controls_.cofactorSwitch->setState(0);
  // Makes ehToArrayForMotif answer -1 for motifs outside the melody the formatter draws.
  formattingModel_ = jvx;
  // Runs on every way out, a thrown exception included. Otherwise the flag would stay set and
  // spoil later plain lists, and the cofactor switch would stay off.
  const auto restore = ns::scopeExit([&] {
    formattingModel_ = false;
    if (cofactors) controls_.cofactorSwitch->setState(1);
  });
  // The analysis calls back by this name, which has to match the one registered above. The flag
  // and the switch must be set before this call, because ehToArrayForMotif reads them each time.
  const Ref<ns::Array> orbits =
      p->alleMotivBahnenArraysFormatWithFormatterSelector(this, "ehToArrayForMotif:");
  return jvx ? jvxFormatter_->jvxStringForAlleMotivBahnen(orbits.get())->str()
             : orbits->description();
}

Ref<Object> TextResultsPanelController::ehToArrayForMotif(Melodie* motif) const {
  const Ref<Object> nowhere = ns::Number::withInt(-1);
  ns::Array* melodies = originalMelodies();
  if (!motif || motif->count() == 0 || !melodies) return nowhere;
  const EHTon* first = motif->tonAt(0);
  std::int32_t number = 0;
  const Melodie* holder = nullptr;
  for (; static_cast<std::size_t>(number) < melodies->count(); ++number) {
    const auto* melodie =
        ns::as<Melodie>(melodies->objectAtIndex(static_cast<std::size_t>(number)));
    // The search goes by the first tone alone and stops at the first hit, so a tone held by
    // melodies 1 and 3 counts for melody 1.
    if (melodie && melodie->indexOfTon(first) != ns::NotFound) {
      holder = melodie;
      break;
    }
  }
  // The holder is tested first: without one, number has run up to the melody count and is no valid
  // index.
  if (!holder || (formattingModel_ && number != jvxFormatter_->melodieIndex())) return nowhere;
  auto positions = ns::Array::mutableArray(static_cast<std::size_t>(motif->count()));
  const Ref<ns::Array> indices = holder->arrayOfIndicesForTones(motif->tones());
  for (const auto& index : *indices) {
    const auto* n = ns::as<ns::Number>(index.get());
    // A tone the holder lacks becomes -1 but keeps its place, so that the answer stays aligned
    // with the motif's tones: 3, NotFound, 6 turns into 3, -1, 6.
    const bool found = n && n->unsignedLongLongValue() != ns::NotFound;
    positions->addObject(ns::Number::withLongLong(found ? n->longLongValue() : -1).get());
  }
  // A motif at places 4, 5 and 7 of melody 2 gives (4, 5, 7) with the switch off, and (2, (4, 5,
  // 7)) with it on.
  if (!isOn(controls_.cofactorSwitch)) return positions;
  return ns::Array::with({Ref<Object>(ns::Number::withInt(number)), Ref<Object>(positions)});
}

std::string TextResultsPanelController::text() const {
  return controls_.textView ? controls_.textView->string() : std::string();
}

void TextResultsPanelController::show(const std::string& text) {
  // Without a text view the text is dropped, and text() then gives an empty string.
  if (controls_.textView) controls_.textView->setString(text);
}

// ---- actions

void TextResultsPanelController::showReducedComplex(Object*) {
  KomponentenAnalyse* complex = komponentenAnalyse();
  ns::Array* facets = complex ? complex->simplizialProKomplex() : nullptr;
  const Ref<ns::Array> sorted = HomologyCalculator::sortedFacetArrayFromFacetArray(facets);
  std::string text = "(";
  bool first = true;
  for (const auto& facet : *sorted) {
    // The separator goes before each facet rather than after it, so no comma follows the last one.
    // With no facets only the two parentheses remain, on separate lines.
    text += first ? "\n  " : ",\n  ";
    text += facet->description();
    first = false;
  }
  show(text + "\n)");
}

void TextResultsPanelController::showComponents(Object*) {
  KomponentenAnalyse* complex = komponentenAnalyse();
  ns::Array* components = complex ? complex->komponenten() : nullptr;
  show(components ? components->description() : emptyListText());
}

void TextResultsPanelController::showMelodies(Object*) {
  show(isOn(controls_.jvxSwitch) ? jvxFormatter_->jvxStringForAllMelodies()->str()
                                 : melodiesAsString());
}

void TextResultsPanelController::showMotivs(Object*) {
  GesamtAnalyse* analyse = gesamtAnalyse();
  // The Lisp writer takes a reference, so a missing analysis or list has to be replaced by an
  // empty array before it is dereferenced below.
  const Ref<ns::Array> lists = analyse && analyse->motiveListe()
                                   ? Ref<ns::Array>(analyse->motiveListe())
                                   : ns::Array::mutableArray();
  show(isOn(controls_.lispSwitch)
           ? figurel::lispDescriptionEvaluable(*lists, false)
           : figurel::descriptionWithLocale(lists.get(), shortRelationLocale().get()));
}

void TextResultsPanelController::showAlleMotivBahnen(Object*) { show(alleMotivBahnenString()); }

void TextResultsPanelController::showAlleMotivBahnenDictionaries(Object*) {
  PMA* p = pma();
  show(figurel::descriptionWithLocale(p ? p->alleMotivBahnenDictionaries() : nullptr,
                                      shortRelationLocale().get()));
}

void TextResultsPanelController::showAlleSelbstTransformationen(Object*) {
  PMA* p = pma();
  show(figurel::descriptionWithLocale(p ? p->alleSelbstTransformationen() : nullptr,
                                      shortNoRelationLocale().get()));
}

void TextResultsPanelController::showHomologyInput(Object*) {
  KomponentenAnalyse* complex = komponentenAnalyse();
  // Without a complex the calculator is given a null one, so the view shows what it writes for
  // that case instead of an error text.
  show(complex ? complex->reduzierterKomplexAsHomologyProgramInput()->str()
               : HomologyCalculator::homologyProgramInputFromProKomplex(nullptr)->str());
}

ns::String* TextResultsPanelController::homologyOutput() {
  // The analysis may have been replaced since the panel was loaded, and a field may have been
  // changed without sending its action, so both fields are handed over again before the output is
  // asked for.
  awakeFromNib();
  KomponentenAnalyse* complex = komponentenAnalyse();
  if (!complex) return nullptr;
  try {
    return complex->homologyProgramOutput();
  } catch (const ns::Exception& e) {
    // The reason goes to the log only. The caller gets null, just as it does without a complex,
    // and shows homologyErrorText in both cases.
    ns::log::error("The homology could not be computed: " + e.reason());
    return nullptr;
  }
}

void TextResultsPanelController::showHomologyOutput(Object*) {
  ns::String* output = homologyOutput();
  show(output ? output->str() : homologyErrorText);
}

void TextResultsPanelController::showHomologyFacesAndHomologies(Object*) {
  const std::string program = controls_.homologyProgramExecutableField
                                  ? controls_.homologyProgramExecutableField->stringValue()
                                  : std::string();
  // With no program named, the owner's polynomial table is shown instead of faces and homologies.
  // The fields are handed over first, so that an emptied program field reaches the analysis before
  // the table is asked for.
  if (program.empty()) {
    awakeFromNib();
    FigurelWindowController* o = owner();
    show(o ? o->polynomTableString()->str() : std::string());
    return;
  }
  // A non-null output comes only from an existing complex, which is why the pointer fetched next
  // is used without a null test. The output is also asked for before the faces and homologies are
  // read.
  if (!homologyOutput()) return show(homologyErrorText);
  KomponentenAnalyse* complex = komponentenAnalyse();
  const auto listText = [](const ns::Array* list) {
    return list ? list->description() : emptyListText();
  };
  show("faces:" + listText(complex->homologyProgramFaces()) +
       "\nhomologies:" + listText(complex->homologyProgramHomologies()));
}

void TextResultsPanelController::showTextInJavaView(Object*) {
  // The model is taken from the view and not formatted anew, so the viewer gets what is shown even
  // if the analysis has changed since.
  const std::string shown = text();
  pugi::xml_document model;
  const bool parsed =
      model.load_buffer(shown.data(), shown.size(), pugi::parse_default, pugi::encoding_utf8);
  // Well-formed XML is not enough, as the root element must be a jvx-model. Plain lists and an
  // empty view fail already in parsing, because pugixml reports a document without an element as
  // an error.
  if (!parsed || std::string_view(model.document_element().name()) != "jvx-model")
    ns::Exception::raise(JavaViewTasks::exceptionName,
                         "The text shown is no JVX model. Show the melodies or the orbits with "
                         "\"JVX\" on, then send them to the viewer.");
  jvxFormatter_->showJavaViewJVXString(ns::String::with(shown).get());
}

void TextResultsPanelController::setHomologyProgramHostName(Object* sender) {
  auto* field = ns::as<ns::Cell>(sender);
  // Nothing is handed over when the sender is no cell or there is no complex. An empty text is
  // passed on like any other.
  if (KomponentenAnalyse* complex = komponentenAnalyse(); complex && field)
    complex->setHomologyProgramHost(ns::String::with(field->stringValue()).get());
}

void TextResultsPanelController::setHomologyProgramExecutableName(Object* sender) {
  // Works like the host setter. Note that showHomologyFacesAndHomologies looks at the field
  // itself, not at the analysis, to see whether a program is named.
  auto* field = ns::as<ns::Cell>(sender);
  if (KomponentenAnalyse* complex = komponentenAnalyse(); complex && field)
    complex->setHomologyProgramExecutable(ns::String::with(field->stringValue()).get());
}
