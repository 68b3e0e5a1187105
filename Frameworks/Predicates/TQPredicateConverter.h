#pragma once
// TQPredicateConverter: predicates to and from nested lists of texts, the
// form that property-list and Lisp texts carry. A simple predicate is the
// list (name, value text), a compound one (name, child lists...); without
// names the name is left out. Values come back as texts. The shared
// converter adds the pasteboard operations: an archived predicate ("pred")
// or a property-list text in the plain-text type.
//
// A list that gives no predicate answers nothing and writes one of the
// converter's messages to the log; so does a predicate that is no simple or
// compound predicate (a form), and any list holding it.

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/AppKit/Pasteboard.h"
#include "Platform/Foundation/Array.h"

// The kinds of text the converter exchanges (values: their own names).
inline constexpr const char* TQPropertyListPboardType = "TQPropertyListPboardType";
inline constexpr const char* TQLispPboardType = "TQLispPboardType";
inline constexpr const char* TQXMLPropertyListPboardType = "TQXMLPropertyListPboardType";

class TQPredicateConverter : public ns::Object {
  NS_CLASS(TQPredicateConverter)
 public:
  TQPredicateConverter();

  // Made on first request, kept for the run.
  static TQPredicateConverter* predicateConverter();

  static ns::Ref<ns::Array> listForPredicateUseNames(ns::Object* predicate, bool useNames);
  static ns::Ref<GenericPredicate> predicateForList(ns::Object* list);
  // names: none (the list's first element names the predicate), a text (the
  // name), or a list (name, element name, further element names...). The
  // list must be an array (raises otherwise).
  static ns::Ref<GenericPredicate> predicateForListWithGivenNameOrNames(ns::Object* list,
                                                                        ns::Object* names);

  ns::String* textIsOfType() const { return textIsOfType_.get(); }
  void setTextIsOfType(const ns::String* type);
  ns::Ref<ns::Array> listForPredicate(ns::Object* predicate) const;

  // Without a predicate: the beep, and the pasteboard stays as it was.
  void putPredicateToPasteboard(GenericPredicate* predicate, ns::Pasteboard* pasteboard);
  void putStringToPasteboard(const ns::String* text, ns::Pasteboard* pasteboard);
  void convertArrayToPredicateInPasteboard(ns::Object* list, ns::Pasteboard* pasteboard);
  // "pred": the list form of the archived predicate; plain property-list
  // text: the predicate of its list. Nothing for data that is no predicate
  // base's predicate, text that is no list, or the Lisp kind.
  ns::Ref<ns::Object> convertFromPasteboard(ns::Pasteboard* pasteboard);
  void putObjectToPasteBoard(ns::Object* object, ns::Pasteboard* pasteboard);
  ns::Ref<ns::Object> convertObject(ns::Object* object) const;
  void convertObjectToPasteBoard(ns::Object* object, ns::Pasteboard* pasteboard);
  // The general pasteboard converted in place; whether there was something.
  bool convertPasteboard();

 private:
  bool readsPropertyLists() const;
  ns::Ref<ns::Object> predicateOfPropertyListText(const ns::String& text) const;

  ns::Ref<ns::String> textIsOfType_;
  ns::Ref<ns::Object> stdGivenNameOrNames_;
  bool stdUseNames_ = true;
};
