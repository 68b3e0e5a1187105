#include "Platform/Foundation/PropertyListTextWriter.h"

#include "Platform/Foundation/Array.h"
#include "Platform/Foundation/Data.h"
#include "Platform/Foundation/Date.h"
#include "Platform/Foundation/Dictionary.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/PropertyListBuilder.h"
#include "Platform/Foundation/String.h"

namespace ns {
namespace {

class TextWriter {
 public:
  std::string out;

  void object(const Object* o, int depth) {
    PropertyListBuilder::checkWriteDepth(depth);
    if (const auto* s = as<String>(o))
      out += quotedPlistString(s->str());
    else if (as<Number>(o) || as<Data>(o))
      out += o->description();
    else if (const auto* t = as<Date>(o))
      out += quotedPlistString(t->description());
    else if (const auto* a = as<Array>(o))
      array(*a, depth);
    else if (const auto* d = as<Dictionary>(o))
      dictionary(*d, depth);
    else
      PropertyListBuilder::notAPropertyList(o);
  }

 private:
  void indent(int depth) { out.append(static_cast<std::size_t>(depth) * 4, ' '); }

  void array(const Array& a, int depth) {
    if (a.count() == 0) {
      out += "()";
      return;
    }
    out += "(\n";
    for (std::size_t i = 0; i < a.count(); ++i) {
      indent(depth + 1);
      object(a.objectAtIndex(i), depth + 1);
      out += i + 1 < a.count() ? ",\n" : "\n";
    }
    indent(depth);
    out += ')';
  }

  void dictionary(const Dictionary& d, int depth) {
    if (d.count() == 0) {
      out += "{}";
      return;
    }
    out += "{\n";
    for (const auto& [key, value] : d) {
      const String& k = PropertyListBuilder::keyText(key.get());
      indent(depth + 1);
      out += quotedPlistString(k.str());
      out += " = ";
      object(value.get(), depth + 1);
      out += ";\n";
    }
    indent(depth);
    out += '}';
  }
};

}  // namespace

std::string PropertyListTextWriter::write(const Object* plist) {
  TextWriter w;
  w.object(plist, 0);
  w.out += '\n';
  return w.out;
}

}  // namespace ns
