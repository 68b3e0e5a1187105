#pragma once
// NSKeyedArchiver(Object2PropertyList): any archivable object as a property
// list, by way of its keyed archive, and from there as Lisp text.
//
// The "TQ$UID" forms rename the archive's references { CF$UID = n } to
// { TQ$UID = n }, so they are ordinary dictionaries; the cyclic form then
// puts the referred object of "$objects" in place of every reference, which
// makes shared and cyclic structure real. A reference outside "$objects"
// is left in place and logged.

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Data.h"

// The XML keyed archive of the object (root key "root") with its
// references renamed, as UTF-8 bytes.
ns::Ref<ns::Data> nscfTypeFreeDataForObject(const ns::Object* object);
// That archive read with mutable containers (references left in place).
ns::Ref<ns::Object> noncyclicPlistForObject(const ns::Object* object);
// The ordinary keyed archive read with mutable containers.
ns::Ref<ns::Object> noncyclicPlistWithNSCFTypeForObject(const ns::Object* object);
// The archive's top dictionary with every reference replaced by its object.
ns::Ref<ns::Object> cyclicPlistForObject(const ns::Object* object);
// The object a { TQ$UID = n } dictionary refers to; null for anything else
// and for a number outside the objects.
ns::Object* getReferedObjectWithObjects(const ns::Object* object, const ns::Array& objects);
// Replaces references in place throughout a mutable array or dictionary
// (dictionary values only); replaced objects are not visited again.
void replaceRecursiveWithObjects(ns::Object* container, const ns::Array& objects);
std::string lispStringForObject(const ns::Object* object);
std::string macroStringForObject(const ns::Object* object);
