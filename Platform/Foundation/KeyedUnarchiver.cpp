#include "Platform/Foundation/KeyedUnarchiver.h"

#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/KeyedArchiver.h"
#include "Platform/Foundation/KeyedValues.h"
#include "Platform/Foundation/MutableData.h"
#include "Platform/Foundation/Null.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/Set.h"
#include "Platform/Foundation/String.h"

namespace ns {

NS_REGISTER_CLASS_FULL(KeyedUnarchiver, "NSKeyedUnarchiver", Object, 0, NS_FACTORY(KeyedUnarchiver),
                       NS_NO_SETUP)

namespace {

[[noreturn]] void inconsistent(const std::string& reason) {
  Exception::raise(ArchiverArchiveInconsistency, "keyed archive: " + reason);
}

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

}  // namespace

void KeyedUnarchiver::notEncoding() {
  Exception::raise(InvalidArgumentException, "a keyed unarchiver does not encode");
}

Ref<Object> KeyedUnarchiver::unarchiveObjectWithData(const Data& data) {
  auto archive = as<Dictionary>(PropertyList::read(data.view()));
  if (!archive) inconsistent("the archive is no dictionary");
  auto u = make<KeyedUnarchiver>(archive);
  const char* key = u->containsValueForKey("root") ? "root" : nullptr;
  if (!key) {
    if (u->top_->count() != 1) inconsistent("no root object");
    const auto* only = as<String>(u->top_->entries().front().first.get());
    if (!only) inconsistent("no root object");
    return u->decodeObjectForKey(only->str());
  }
  return u->decodeObjectForKey(key);
}

KeyedUnarchiver::KeyedUnarchiver(Ref<Dictionary> archive) : archive_(std::move(archive)) {
  objects_ = as<Array>(Ref<Object>(archive_->objectForKey("$objects")));
  top_ = as<Dictionary>(archive_->objectForKey("$top"));
  if (!objects_ || !top_) inconsistent("\"$objects\" or \"$top\" is missing");
  frames_.push_back({top_});
}

Object* KeyedUnarchiver::field(std::string_view key) const {
  return frames_.back().dict->objectForKey(key);
}

bool KeyedUnarchiver::containsValueForKey(std::string_view key) const {
  return field(key) != nullptr;
}

Ref<Object> KeyedUnarchiver::decodeObjectForKey(std::string_view key) {
  Object* ref = field(key);
  return ref ? resolve(ref) : nullptr;
}

std::int64_t KeyedUnarchiver::decodeInt64ForKey(std::string_view key) const {
  const auto* n = as<Number>(field(key));
  return n ? n->longLongValue() : 0;
}

double KeyedUnarchiver::decodeDoubleForKey(std::string_view key) const {
  const auto* n = as<Number>(field(key));
  return n ? n->doubleValue() : 0;
}

bool KeyedUnarchiver::decodeBoolForKey(std::string_view key) const {
  const auto* n = as<Number>(field(key));
  return n && n->boolValue();
}

std::vector<unsigned char> KeyedUnarchiver::decodeBytesForKey(std::string_view key) const {
  const auto* d = as<Data>(field(key));
  return d ? d->bytes() : std::vector<unsigned char>{};
}

Object* KeyedUnarchiver::entry(std::int64_t uid) const {
  if (uid < 0 || static_cast<std::uint64_t>(uid) >= objects_->count())
    inconsistent("reference " + std::to_string(uid) + " outside the " +
                 std::to_string(objects_->count()) + " archived objects");
  return objects_->objectAtIndex(static_cast<std::size_t>(uid));
}

Ref<Object> KeyedUnarchiver::resolve(Object* reference) {
  const auto uid = KeyedArchiver::uidValue(reference);
  if (!uid) inconsistent("a reference was expected");
  return object(*uid);
}

Ref<Object> KeyedUnarchiver::object(std::int64_t uid) {
  Object* e = entry(uid);
  if (uid == 0) return nullptr;
  if (const auto it = decoded_.find(uid); it != decoded_.end()) {
    if (inProgress_.count(uid)) handedOutEarly_.insert(uid);
    return it->second;
  }
  if (inProgress_.count(uid)) inconsistent("object " + std::to_string(uid) + " contains itself");
  const auto* d = as<Dictionary>(e);
  if (!d || !d->objectForKey("$class")) return e ? e->copy() : nullptr;  // texts, numbers, data
  if (depth_ >= maxDepth) inconsistent("objects nested too deeply");
  inProgress_.insert(uid);
  Ref<Object> o;
  {
    ++depth_;
    const auto nesting = scopeExit([this] { --depth_; });
    o = decodeDescribed(uid, *d);
  }
  inProgress_.erase(uid);
  decoded_[uid] = o;
  return o;
}

std::vector<std::string> KeyedUnarchiver::classChain(const Dictionary& d) const {
  const auto uid = KeyedArchiver::uidValue(d.objectForKey("$class"));
  if (!uid) inconsistent("\"$class\" is no reference");
  const auto* description = as<Dictionary>(entry(*uid));
  const auto* classes = description ? as<Array>(description->objectForKey("$classes")) : nullptr;
  std::vector<std::string> chain;
  if (classes)
    for (const auto& c : *classes)
      if (const auto* s = as<String>(c.get())) chain.push_back(s->str());
  if (description)
    if (const auto* name = as<String>(description->objectForKey("$classname"));
        name && chain.empty())
      chain.push_back(name->str());
  if (chain.empty()) inconsistent("a class without a name");
  return chain;
}

Ref<Array> KeyedUnarchiver::references(const Dictionary& d, const char* key) {
  const auto* list = as<Array>(d.objectForKey(key));
  if (!list) inconsistent(std::string("\"") + key + "\" is missing");
  auto out = Array::mutableArray(list->count());
  for (const auto& r : *list) {
    Ref<Object> o = resolve(r.get());
    if (!o) inconsistent("nil inside a collection");
    out->addObject(o.get());
  }
  return out;
}

Ref<Object> KeyedUnarchiver::decodeDescribed(std::int64_t uid, const Dictionary& d) {
  const std::vector<std::string> chain = classChain(d);
  const std::string& name = chain.front();
  const bool mutableKind = name.starts_with("NSMutable");
  if (isOneOf(name, {"NSString", "NSMutableString"})) {
    const auto* s = as<String>(d.objectForKey(keyed::String));
    if (!s) inconsistent("a text without \"NS.string\"");
    return make<String>(s->str(), mutableKind);
  }
  if (isOneOf(name, {"NSDate"})) {
    const auto* t = as<Number>(d.objectForKey(keyed::Time));
    return Date::withTimeIntervalSinceReferenceDate(t ? t->doubleValue() : 0);
  }
  if (isOneOf(name, {"NSData", "NSMutableData"})) {
    const auto* bytes = as<Data>(d.objectForKey(keyed::DataBytes));
    if (!bytes) inconsistent("data without \"NS.data\"");
    if (mutableKind) return make<MutableData>(bytes->bytes());
    return make<Data>(bytes->bytes());
  }
  if (isOneOf(name, {"NSNull"})) return Ref<Object>(Null::null());
  // Containers are made first and filled afterwards, so that references to
  // them from inside resolve to them.
  Ref<Object> container;
  if (isOneOf(name, {"NSArray", "NSMutableArray"})) {
    auto a = Array::mutableArray();
    decoded_[uid] = a;
    a->addObjectsFromArray(*references(d, keyed::Objects));
    container = a;
  } else if (isOneOf(name, {"NSDictionary", "NSMutableDictionary"})) {
    auto m = Dictionary::mutableDictionary();
    decoded_[uid] = m;
    auto keys = references(d, keyed::Keys);
    auto values = references(d, keyed::Objects);
    if (keys->count() != values->count()) inconsistent("as many keys as values are needed");
    for (std::size_t i = 0; i < keys->count(); ++i)
      m->setObjectForKey(values->objectAtIndex(i), keys->objectAtIndex(i));
    container = m;
  } else if (isOneOf(name, {"NSSet", "NSMutableSet"})) {
    auto s = Set::mutableSet();
    decoded_[uid] = s;
    const Ref<Array> members = references(d, keyed::Objects);
    for (const auto& o : *members) s->addObject(o.get());
    container = s;
  }
  if (container) {
    if (mutableKind || handedOutEarly_.count(uid)) return container;
    return container->copy();
  }
  const Class* cls = nullptr;
  for (const std::string& n : chain)
    if ((cls = Class::named(n)) && cls->canInstantiate()) break;
  if (!cls || !cls->canInstantiate()) inconsistent("no class " + name + " to decode");
  Ref<Object> fresh = cls->instantiate();
  decoded_[uid] = fresh;
  frames_.push_back({&d});
  const auto pop = scopeExit([this] { frames_.pop_back(); });
  return fresh->initWithCoder(*this);
}

Object* KeyedUnarchiver::next() {
  Object* value = field("$" + std::to_string(frames_.back().next++));
  if (!value) inconsistent("fewer values than decoded");
  return value;
}

void KeyedUnarchiver::decodeValueOfObjCType(const char* type, void* address) {
  void* const one[] = {address};
  decodeValuesOfObjCTypes(type, one);
}

void KeyedUnarchiver::decodeValuesOfObjCTypes(const char* types, std::span<void* const> addresses) {
  keyed::forEachScalar(types, addresses, [this](char code, void* at) {
    keyed::storeScalar(code, next(), at, [this](Object* r) { return resolve(r); });
  });
}

void KeyedUnarchiver::decodeArrayOfObjCType(const char* type, std::size_t count, void* address) {
  const std::size_t size = keyed::sizeOfType(type);
  for (std::size_t i = 0; i < count; ++i)
    decodeValueOfObjCType(type, static_cast<unsigned char*>(address) + i * size);
}

Ref<Object> KeyedUnarchiver::decodeObject() { return resolve(next()); }

std::vector<unsigned char> KeyedUnarchiver::decodeBytes() {
  const auto* d = as<Data>(next());
  if (!d) inconsistent("bytes were expected");
  return d->bytes();
}

std::int64_t KeyedUnarchiver::versionForClassName(std::string_view name) const {
  const Class* c = Class::named(name);
  return c ? c->version() : static_cast<std::int64_t>(NotFound);
}

}  // namespace ns
