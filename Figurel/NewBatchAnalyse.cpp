/*
 * Stores and restores a batch run, and guards the lists that the run appends to. Values are
 * written without field names, so encodeWithCoder and initWithCoder must handle the same fields in
 * the same order and with the same type codes. Decoding checks the class of each object before it
 * is stored, and passes the two result lists through their setters so that they end up mutable.
 */
#include "Figurel/NewBatchAnalyse.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Coder.h"

using ns::Ref;

NS_REGISTER_CLASS_WITH(NewBatchAnalyse, ns::Object, 0, [](ns::Class& c) {
  // The registered superclass is ns::Object although the C++ base is BatchRun, so the operations
  // of the run are bound onto this class here.
  figurel::BatchRun::bindOperations(c);
  NS_OPERATION(c, "results", &NewBatchAnalyse::results);
  NS_OPERATION(c, "setResults:", &NewBatchAnalyse::setResults);
  NS_OPERATION(c, "infoDictionary", &NewBatchAnalyse::infoDictionary);
  NS_OPERATION(c, "setInfoDictionary:", &NewBatchAnalyse::setInfoDictionary);
  NS_OPERATION(c, "semReps", &NewBatchAnalyse::semReps);
  NS_OPERATION(c, "setSemReps:", &NewBatchAnalyse::setSemReps);
  NS_OPERATION(c, "logDictionaryFinalFlag", &NewBatchAnalyse::logDictionaryFinalFlag);
  NS_OPERATION(c, "setLogDictionaryFinalFlag:", &NewBatchAnalyse::setLogDictionaryFinalFlag);
  NS_OPERATION(c, "gesamtAnalyse", &NewBatchAnalyse::gesamtAnalyse);
  NS_OPERATION(c, "setGesamtAnalyse:", &NewBatchAnalyse::setGesamtAnalyse);
})

namespace {

Ref<ns::Array> appendable(ns::Array* list, const char* field) {
  if (!list) ns::Exception::raise(ns::InvalidArgumentException, std::string(field) + " is none");
  // A mutable list is shared, not copied: what the run appends shows up in the caller's list too.
  // An immutable one is left untouched and replaced by a copy.
  return list->isMutable() ? Ref<ns::Array>(list) : ns::as<ns::Array>(list->mutableCopy());
}

[[noreturn]] void wrongKind(const std::string& what) {
  ns::Exception::raise(ns::ArchiverArchiveInconsistency, "a NewBatchAnalyse whose " + what);
}

// A list whose elements are all of class T, or none where allowed.
template <class T>
Ref<ns::Array> decodeListOf(ns::Coder& coder, const char* field, const char* elements,
                            bool noneAllowed) {
  Ref<ns::Object> o = coder.decodeObject();
  if (!o && noneAllowed) return nullptr;
  auto* list = ns::as<ns::Array>(o.get());
  // Starts false when the object is no list, which keeps the loop from touching a null pointer;
  // the loop stops at the first element of another class.
  bool ok = list != nullptr;
  for (std::size_t i = 0; ok && i < list->count(); ++i)
    ok = ns::as<T>(list->objectAtIndex(i)) != nullptr;
  if (!ok) wrongKind(std::string(field) + " is not a list of " + elements);
  return list;
}

// None or an object of class T.
template <class T>
Ref<T> decodeOptional(ns::Coder& coder, const char* what) {
  Ref<ns::Object> o = coder.decodeObject();
  // An absent object passes; one that is present but of another class is refused instead of being
  // read as absent.
  if (o && !ns::as<T>(o.get())) wrongKind(std::string(what) + " is " + o->className());
  return ns::as<T>(o);
}

// Counterpart of encodeFlag, which writes 1 or 0 as one signed byte; any nonzero value reads as
// true.
bool decodeFlag(ns::Coder& coder) { return coder.decodeValue<std::int8_t>("c") != 0; }

void encodeFlag(ns::Coder& coder, bool flag) {
  coder.encodeValue("c", static_cast<std::int8_t>(flag ? 1 : 0));
}

}  // namespace

void NewBatchAnalyse::setResults(ns::Array* results) {
  if (results != results_.get()) results_ = appendable(results, "results");
}

void NewBatchAnalyse::setSemReps(ns::Array* semReps) {
  if (semReps != semReps_.get()) semReps_ = appendable(semReps, "semReps");
}

void NewBatchAnalyse::encodeWithCoder(ns::Coder& coder) const {
  // A field added or moved here needs the same change in initWithCoder, or the later values are
  // read into the wrong members.
  coder.encodeObject(results_.get());
  coder.encodeObject(logFileName_.get());
  coder.encodeObject(infoDictionary_.get());
  coder.encodeObject(semReps_.get());
  encodeFlag(coder, logAtEndOnly_);
  encodeFlag(coder, logSemRep_);
  encodeFlag(coder, logDictionaryFinalFlag_);
  coder.encodeObject(inputLines_.get());
  coder.encodeObject(groups_.get());
  coder.encodeObject(gesamtAnalyse_.get());
  coder.encodeValue("i", minBahnenLength_);
  coder.encodeValue("i", maxBahnenLength_);
  encodeFlag(coder, calcHomology_);
}

Ref<ns::Object> NewBatchAnalyse::initWithCoder(ns::Coder& coder) {
  setResults(decodeListOf<ns::Dictionary>(coder, "results", "dictionaries", false).get());
  logFileName_ = decodeOptional<ns::String>(coder, "log file name");
  infoDictionary_ = decodeOptional<ns::Dictionary>(coder, "info dictionary");
  setSemReps(decodeListOf<ns::String>(coder, "semReps", "texts", false).get());
  logAtEndOnly_ = decodeFlag(coder);
  logSemRep_ = decodeFlag(coder);
  logDictionaryFinalFlag_ = decodeFlag(coder);
  // Unlike results and semReps, these two lists may be absent and are stored as decoded, without a
  // mutable copy.
  inputLines_ = decodeListOf<ns::String>(coder, "inputLines", "texts", true);
  groups_ = decodeListOf<ns::String>(coder, "groups", "texts", true);
  // The slot is read even though it must be empty, because the tone count limits follow it in the
  // archive.
  if (Ref<ns::Object> analyse = coder.decodeObject())
    wrongKind("analysis is " + analyse->className() + ", not none");
  minBahnenLength_ = coder.decodeValue<std::int32_t>("i");
  maxBahnenLength_ = coder.decodeValue<std::int32_t>("i");
  calcHomology_ = decodeFlag(coder);
  return Ref<ns::Object>(this);
}
