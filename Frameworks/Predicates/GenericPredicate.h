#pragma once
// GenericPredicate: the universal data object. Every predicate has a name
// (initially "Predicate Name"), a form (its type, itself a predicate) and an
// integer tag that callers set and read (copied, never archived). Equality is
// identity. Parent links are not kept.
//
// A predicate holds a share of its form, so a form lives as long as a
// predicate refers to it; a form that is its own form holds no share of
// itself. The form is attached once (setForm answers self and changes
// nothing when a form is already there or the argument is not a form).
//
// Building a score tree (what the importers do):
//
//   auto note = CompoundForm::listForm()->makePredicate();   // "LIST", named "ListForm"
//   note->setNameString("Note");
//   auto onset = SimpleForm::valueForm()->makePredicate();   // "STRING", named "ValueForm"
//   onset->setNameString("E");
//   onset->setDoubleValue(0.5);
//   note->addValue(onset);   // fresh children: addValue appends without the duplicate scan
//   part->addValue(note);    // setValue/setValueAtTo check for duplicates (linear per call)
//
// The search (getFirst/getAll/has...) is in GenericPredicateSearch.cpp, the
// textual output in GenericPredicateText.cpp.

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "Frameworks/Predicates/PredicateProtocol.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Dictionary.h"

class PredicateSearch;
class PredicateTest;
class StringConverter;
struct _dictstruct;
template <class Base>
class ListValues;

class GenericPredicate : public PredicateProtocol {
  NS_CLASS(GenericPredicate)
 public:
  GenericPredicate();
  // Inline, so that freeing a tree of plain predicates (ChildStore) makes no
  // call for it. Without a body: see endReleased.
  ~GenericPredicate() override = default;

  // Outside the interface.
  std::int64_t tag() const { return myHeading_->tag; }
  void setTag(std::int64_t tag);
  // Replaces the name without any check (readers and the form copy).
  void setName0(const ns::String* name);
  // The tag of the constructors that make a predicate like a model: with the
  // model's name, form and tag, shared with it rather than copied (builders
  // that make many predicates alike). Nothing observable differs from
  // setting each: whichever of them changes later is copied first.
  struct Alike {};
  // Attaches a form without any check (readers that rebuild a predicate).
  void tqSetForm(GenericForm* form);
  // Replaces the name, attaches the form and clears the tag without any
  // check, in one step (readers, forms making predicates).
  void setNameAndForm0(const ns::String* name, GenericForm* form);
  // The stringValue of the first predicate of that name below, or nothing.
  ns::Ref<ns::String> stringValueOfPredicateWithName(const ns::Object* name) const;
  // Sends the named test with the argument to the receiver; false when the
  // receiver does not answer it.
  bool performTestSelectorWithObject(std::string_view test, ns::Object* argument);
  // The kind of the predicate: its form's type name (simple predicates
  // answer the kind of their value).
  virtual ns::String* typeName() const;
  // "ValueInspector.nib" (interface Inspectable).
  virtual const char* inspectorNibFile() const;

  // The process-wide form manager (not owned) that property-list reading
  // resolves forms with. The first call of the run also creates and
  // releases one instance of the application's "ScoreFileReader" class,
  // when that class is loaded, after sending it setFormManager:.
  static void setFormManager(ns::Object* manager);
  static ns::Object* formManager();

  // Property-list entries (PredicatePropertyList.cpp). The plain layout
  // writes every predicate in full; the shared layout writes a predicate
  // already written in the run as its "ref" alone and gathers each form once.
  virtual ns::Ref<ns::Dictionary> tqToPropertyList() const;
  ns::Ref<ns::Dictionary> tqToPropertyListWithDicts(const _dictstruct& dicts) const;
  // The class's own keys of a shared-layout entry (none here).
  virtual void tqInfoToPropertyListWithDicts(ns::Dictionary* entry, const _dictstruct& dicts) const;
  // Name and value without permission checks; children are appended.
  virtual void tqInitFromPropertyList(const ns::Dictionary* entry);
  // The predicate made by the form the entry's "form" names in the current
  // form manager's formList, initialised from the entry; nothing (logged)
  // when the entry is no dictionary or names no form found there.
  static ns::Ref<GenericPredicate> tqNewFromPropertyList(const ns::Object* entry);

  // Key-value description, each list built once.
  virtual ns::Array* attributeKeys() const;
  virtual ns::Array* toOneRelationshipKeys() const;
  virtual ns::Array* toManyRelationshipKeys() const;

  bool isEqual(const ns::Object* other) const override { return other == this; }
  ns::Ref<ns::Object> copy() const override;
  void encodeWithCoder(ns::Coder& coder) const override;
  ns::Ref<ns::Object> initWithCoder(ns::Coder& coder) override;

  // PredicateProtocol.
  const char* fileTypeString() const override;
  GenericPredicate* appendToStringWithDelimitersAndIndent(ns::String* text,
                                                          const PredicateDelimiter* delimiters,
                                                          std::int32_t indent) override;
  GenericPredicate* appendToMathString(ns::String* text) override;
  GenericPredicate* appendToMathStringAndTabs(ns::String* text, std::int32_t tabs) override;

  GenericPredicate* setName(const ns::Object* name) override;
  GenericPredicate* setNameString(const char* name) override;
  ns::String* name() const override { return myHeading_->name.get(); }
  const char* nameString() const override { return myHeading_->name->UTF8String(); }

  void setType(const ns::Object* type) override;
  GenericPredicate* setTypeString(const char* type) override;
  ns::String* type() const override;
  const char* typeString() const override;
  bool canChangeTypeString(const char* type) const override;
  GenericPredicate* changeTypeString(const char* type) override;

  GenericPredicate* setForm(ns::Object* form) override;
  GenericForm* form() const override;
  GenericPredicate* setParent(GenericPredicate* parent) override;
  GenericPredicate* parent() const override;

  std::uint64_t count() const override;
  std::uint64_t indexOfValue(const ns::Object* value) const override;
  void setValue(ns::Object* value) override;
  ns::Ref<ns::Object> removeValue(ns::Object* value) override;
  GenericPredicate* deleteValue(ns::Object* value) override;
  ns::Ref<ns::Object> replaceValueWith(ns::Object* oldValue, ns::Object* newValue) override;

  void setStringValue(const ns::String* value) final;
  void setIntValue(std::int32_t value) final;
  void setFloatValue(float value) final;
  void setDoubleValue(double value) final;
  void setFractValue(_Fract value) final;
  void setBoolValue(bool value) final;

  GenericPredicate* setValueOfTo(const char* name, ns::Object* value) final;
  GenericPredicate* setStringValueOfTo(const char* name, const char* value) final;
  GenericPredicate* setIntValueOfTo(const char* name, std::int32_t value) final;
  GenericPredicate* setFloatValueOfTo(const char* name, float value) final;
  GenericPredicate* setDoubleValueOfTo(const char* name, double value) final;
  GenericPredicate* setFractValueOfTo(const char* name, _Fract value) final;
  GenericPredicate* setBoolValueOfTo(const char* name, bool value) final;

  GenericPredicate* setValueAtTo(std::uint64_t index, ns::Object* value) override;
  GenericPredicate* setStringValueAtTo(std::uint32_t index, const char* value) override;
  GenericPredicate* setIntValueAtTo(std::uint32_t index, std::int32_t value) override;
  GenericPredicate* setFloatValueAtTo(std::uint32_t index, float value) override;
  GenericPredicate* setDoubleValueAtTo(std::uint32_t index, double value) override;
  GenericPredicate* setFractValueAtTo(std::uint32_t index, _Fract value) override;
  GenericPredicate* setBoolValueAtTo(std::uint32_t index, bool value) override;

  ns::Object* getValue() const override;
  ns::Object* getStringValue() const final;
  ns::Ref<ns::String> stringValue() const override;
  std::int32_t intValue() const final;
  float floatValue() const final;
  double doubleValue() const final;
  _Fract fractValue() const final;
  bool boolValue() const final;

  GenericPredicate* getValueOf(const char* name) const final;
  ns::Object* getStringValueOf(const char* name) const final;
  std::string stringValueOf(const char* name) const final;
  std::int32_t intValueOf(const char* name) const final;
  float floatValueOf(const char* name) const final;
  double doubleValueOf(const char* name) const final;
  _Fract fractValueOf(const char* name) const final;
  bool boolValueOf(const char* name) const final;

  ns::Object* getValueAt(std::uint32_t index) const override;
  ns::Object* getStringValueAt(std::uint32_t index) const override;
  std::string stringValueAt(std::uint32_t index) const override;
  std::int32_t intValueAt(std::uint32_t index) const override;
  float floatValueAt(std::uint32_t index) const override;
  double doubleValueAt(std::uint32_t index) const override;
  _Fract fractValueAt(std::uint32_t index) const override;
  bool boolValueAt(std::uint32_t index) const override;

  bool hasPredicate(const ns::Object* predicate) const final;
  bool hasPredicateInLevels(const ns::Object* predicate, std::int32_t levels) const final;
  bool hasPredicateAt(std::uint32_t index) const override;

  bool isPredicateOfNameString(const char* name) const final;
  bool hasPredicateOfNameString(const char* name) const final;
  bool hasPredicateOfNameStringInLevels(const char* name, std::int32_t levels) const final;
  GenericPredicate* getFirstPredicateOfNameString(const char* name) const final;
  GenericPredicate* getFirstPredicateOfNameStringInLevels(const char* name,
                                                          std::int32_t levels) const final;
  ns::Ref<ns::Array> getAllPredicatesOfNameString(const char* name) const final;
  ns::Ref<ns::Array> getAllPredicatesOfNameStringInLevels(const char* name,
                                                          std::int32_t levels) const final;

  bool isPredicateOfName(const ns::Object* name) const final;
  bool hasPredicateOfName(const ns::Object* name) const final;
  bool hasPredicateOfNameInLevels(const ns::Object* name, std::int32_t levels) const final;
  GenericPredicate* getFirstPredicateOfName(const ns::Object* name) const final;
  GenericPredicate* getFirstPredicateOfNameInLevels(const ns::Object* name,
                                                    std::int32_t levels) const final;
  ns::Ref<ns::Array> getAllPredicatesOfName(const ns::Object* name) const final;
  ns::Ref<ns::Array> getAllPredicatesOfNameInLevels(const ns::Object* name,
                                                    std::int32_t levels) const final;

  bool isPredicateOfType(const ns::Object* type) const final;
  bool hasPredicateOfType(const ns::Object* type) const final;
  bool hasPredicateOfTypeInLevels(const ns::Object* type, std::int32_t levels) const final;
  GenericPredicate* getFirstPredicateOfType(const ns::Object* type) const final;
  GenericPredicate* getFirstPredicateOfTypeInLevels(const ns::Object* type,
                                                    std::int32_t levels) const final;
  ns::Ref<ns::Array> getAllPredicatesOfType(const ns::Object* type) const final;
  ns::Ref<ns::Array> getAllPredicatesOfTypeInLevels(const ns::Object* type,
                                                    std::int32_t levels) const final;

  bool isPredicateOfForm(const ns::Object* form) const final;
  bool hasPredicateOfForm(const ns::Object* form) const final;
  bool hasPredicateOfFormInLevels(const ns::Object* form, std::int32_t levels) const final;
  GenericPredicate* getFirstPredicateOfForm(const ns::Object* form) const final;
  GenericPredicate* getFirstPredicateOfFormInLevels(const ns::Object* form,
                                                    std::int32_t levels) const final;
  ns::Ref<ns::Array> getAllPredicatesOfForm(const ns::Object* form) const final;
  ns::Ref<ns::Array> getAllPredicatesOfFormInLevels(const ns::Object* form,
                                                    std::int32_t levels) const final;

  bool isPredicateOfFormName(const ns::Object* name) const final;
  bool hasPredicateOfFormName(const ns::Object* name) const final;
  bool hasPredicateOfFormNameInLevels(const ns::Object* name, std::int32_t levels) const final;
  GenericPredicate* getFirstPredicateOfFormName(const ns::Object* name) const final;
  GenericPredicate* getFirstPredicateOfFormNameInLevels(const ns::Object* name,
                                                        std::int32_t levels) const final;
  ns::Ref<ns::Array> getAllPredicatesOfFormName(const ns::Object* name) const final;
  ns::Ref<ns::Array> getAllPredicatesOfFormNameInLevels(const ns::Object* name,
                                                        std::int32_t levels) const final;

  GenericPredicate* getFirstPredicateOfWith(std::string_view test,
                                            ns::Object* argument) const final;
  GenericPredicate* getFirstPredicateOfWithInLevels(std::string_view test, ns::Object* argument,
                                                    std::int32_t levels) const final;
  ns::Ref<ns::Array> getAllPredicatesOfWith(std::string_view test,
                                            ns::Object* argument) const final;
  ns::Ref<ns::Array> getAllPredicatesOfWithInLevels(std::string_view test, ns::Object* argument,
                                                    std::int32_t levels) const final;

 protected:
  // Inline, so that a builder's predicate is made without a call. Models are
  // predicates of the two concrete classes, never forms: a model's form is
  // never itself, so myFormIsSelf_ stays false.
  GenericPredicate(Alike, const GenericPredicate& model) : myHeading_(model.myHeading_) {}
  // The form's permissions as they govern this predicate (false without a form).
  bool mayChangeName() const;
  bool mayChangeValue() const;
  // Copies this predicate's fields into a fresh instance of its class;
  // subclasses add their own parts.
  virtual void copyInto(GenericPredicate& copy) const;

  // One step of a search run: the search below this predicate.
  virtual GenericPredicate* searchFirst(PredicateSearch& search, std::int32_t levels) const;
  virtual void searchAll(PredicateSearch& search, std::int32_t levels) const;

  // The notation of this predicate appended to out. honourSwitches is false
  // for makeString:withDelimiters:andIndent:, which writes a fixed field set.
  virtual void writeNotation(std::string& out, const PredicateDelimiter& delimiters,
                             std::int32_t indent, bool honourSwitches) const;
  // The indent prefix, the type prefix (always when not honouring the
  // switches) and the start delimiter.
  void writeOpening(std::string& out, const PredicateDelimiter& delimiters, std::int32_t indent,
                    bool honourSwitches) const;
  // The name and form fields as the switches ask, each followed by the field
  // delimiter when a further field follows.
  void writeNameAndFormFields(std::string& out, const PredicateDelimiter& delimiters) const;
  static void writeField(std::string& out, const PredicateDelimiter& delimiters,
                         std::string_view text);
  // The name of the form (for a form, its own name); empty without a form.
  std::string_view formNameText() const;
  // makeString:withDelimiters:andIndent: of the concrete classes: the fixed
  // field set appended to a text value, made when missing.
  ns::Ref<StringConverter> makeStringInto(StringConverter* text,
                                          const PredicateDelimiter* delimiters,
                                          std::int32_t indent) const;
  static std::int32_t childIndent(std::int32_t indent) { return indent == -1 ? -1 : indent + 1; }
  // The object's text answer to the selector when it answers it, else its
  // stringValue (null when it has neither).
  static ns::Ref<ns::String> textAnsweredBy(const ns::Object* object, std::string_view selector);
  // "EMPTY", the first name of simple and compound predicates.
  void takeEmptyName();
  // A list of key texts kept for the whole run (the key-value descriptions).
  static ns::Array* makeKeyList(std::initializer_list<const char*> keys);

  // The end of endUnshared in the final predicate classes: once the caller
  // has released what the class holds below this one, it releases the
  // heading and gives the cell back, as delete does. It runs no destructor:
  // each would first point the object at its own class's table, and a score
  // tree of a million notes ends six million predicates this way. So the
  // destructors stay without a body. Only a predicate that still has its
  // end tag comes here: one ever weakly referenced lost it and goes through
  // its destructors, which forget those references.
  template <class Final>
  static void endReleased(Final* predicate) noexcept {
    static_assert(std::is_final_v<Final>);
    assert(predicate->retainCount() == 1 && predicate->endTag() == Final::endTagValue);
    std::destroy_at(&static_cast<GenericPredicate*>(predicate)->myHeading_);
    Final::operator delete(predicate, sizeof(Final));
  }

 private:
  template <class Base>
  friend class ListValues;
  friend class PredicateSearch;
  friend class PredicateTest;

  // The name, form and tag: what predicates made alike have in common. They
  // share one record (from ns::ObjectPool), so that a predicate holds no
  // more than its table pointer, count and flags, this record and its value
  // or list. A shared record is copied before it changes. A form that is its
  // own form keeps no form in its record (myFormIsSelf_).
  struct Heading {
    std::uint32_t count = 1;
    ns::Ref<ns::String> name;
    ns::Ref<GenericForm> form;
    std::int64_t tag = 0;

    static void* operator new(std::size_t size) { return ns::ObjectPool::allocate(size); }
    static void operator delete(void* cell, std::size_t size) noexcept {
      ns::ObjectPool::release(cell, size);
    }
  };
  // An owning reference to a heading.
  class HeadingRef {
   public:
    explicit HeadingRef(Heading* h) : h_(h) {}
    HeadingRef(const HeadingRef& o) : h_(o.h_) { ++h_->count; }
    HeadingRef& operator=(const HeadingRef& o);
    ~HeadingRef() {
      if (--h_->count == 0) destroy(h_);
    }
    Heading* operator->() const { return h_; }
    Heading& operator*() const { return *h_; }
    bool isShared() const { return h_->count > 1; }

   private:
    static void destroy(Heading* h);
    Heading* h_;
  };

  // The first predicate below of that name (unlimited levels).
  GenericPredicate* childNamed(const char* name) const;
  // The chain element whose getValue is the value, or null.
  GenericPredicate* chainHolderOf(const ns::Object* value) const;
  // The heading of this predicate alone, copied first when it is shared.
  Heading& ownHeading();
  // The heading of new predicates: "Predicate Name", or "EMPTY".
  static const HeadingRef& firstHeading(bool isEmpty);

  // In the spare bytes of the object part.
  bool myFormIsSelf_ = false;
  // Set while a list predicate writes its notation, so that a list that
  // holds itself is not written again inside itself.
  mutable bool myWriting_ = false;
  HeadingRef myHeading_;
};
