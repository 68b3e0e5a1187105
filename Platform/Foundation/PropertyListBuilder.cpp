#include "Platform/Foundation/PropertyListBuilder.h"

#include <algorithm>

#include "Platform/Foundation/Exception.h"

namespace ns {

Ref<Object> PropertyListBuilder::string(std::string text) const {
  return make<String>(std::move(text),
                      mutability_ == PropertyListMutability::MutableContainersAndLeaves);
}

Ref<Array> PropertyListBuilder::array(std::vector<Ref<Object>> items) const {
  return make<Array>(std::move(items), mutability_ != PropertyListMutability::Immutable);
}

void PropertyListBuilder::appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

Ref<Dictionary> PropertyListBuilder::dictionary() const { return Dictionary::mutableDictionary(); }

Ref<Object> PropertyListBuilder::finish(Ref<Dictionary> d) const {
  if (mutability_ == PropertyListMutability::Immutable) return d->copy();
  return d;
}

void PropertyListBuilder::fail(std::size_t offset, const std::string& what) const {
  offset = std::min(offset, input_.size());
  const auto line =
      1 + std::count(input_.begin(), input_.begin() + static_cast<long>(offset), '\n');
  Exception::raiseAt(ParseErrorException, offset,
                     formName_ + ", line " + std::to_string(line) + ": " + what);
}

void PropertyListBuilder::checkWriteDepth(int depth) {
  if (depth > maxDepth)
    Exception::raise(InvalidArgumentException, "property list nested too deeply (cyclic?)");
}

const String& PropertyListBuilder::keyText(const Object* key) {
  const auto* k = as<String>(key);
  if (!k)
    Exception::raise(InvalidArgumentException,
                     "property-list dictionary keys must be texts, not " + key->className());
  return *k;
}

void PropertyListBuilder::notAPropertyList(const Object* o) {
  Exception::raise(InvalidArgumentException,
                   (o ? o->className() : std::string("nil")) + " is not a property-list object");
}

}  // namespace ns
