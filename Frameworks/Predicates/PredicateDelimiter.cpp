#include "Frameworks/Predicates/PredicateDelimiter.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(PredicateDelimiter, ns::Object, 0, [](ns::Class& c) {
  using D = PredicateDelimiter;
  ns::bindOperation(c, "hasType", &D::hasType);
  ns::bindOperation(c, "hasName", &D::hasName);
  ns::bindOperation(c, "hasForm", &D::hasForm);
  ns::bindOperation(c, "hasValue", &D::hasValue);
  ns::bindOperation(c, "withType:", &D::withType);
  ns::bindOperation(c, "withName:", &D::withName);
  ns::bindOperation(c, "withForm:", &D::withForm);
  ns::bindOperation(c, "withValue:", &D::withValue);
  ns::bindOperation(c, "setStart:", &D::setStart);
  ns::bindOperation(c, "setEnd:", &D::setEnd);
  ns::bindOperation(c, "setNew:", &D::setNew);
  ns::bindOperation(c, "setFieldDelimiter:", &D::setFieldDelimiter);
  ns::bindOperation(c, "setIndent:", &D::setIndent);
  ns::bindOperation(c, "setFieldStart:", &D::setFieldStart);
  ns::bindOperation(c, "setFieldEnd:", &D::setFieldEnd);
  ns::bindOperation(c, "start", &D::start);
  ns::bindOperation(c, "end", &D::end);
  ns::bindOperation(c, "new", &D::newLine);
  ns::bindOperation(c, "fieldDelimiter", &D::fieldDelimiter);
  ns::bindOperation(c, "indent", &D::indent);
  ns::bindOperation(c, "fieldStart", &D::fieldStart);
  ns::bindOperation(c, "fieldEnd", &D::fieldEnd);
})

const PredicateDelimiter& PredicateDelimiter::mathDelimiters() {
  static const PredicateDelimiter* math = [] {
    auto* d = ns::make<PredicateDelimiter>().leak();  // kept for the whole run
    d->setNew("\n")->setIndent("\t")->setStart("[")->setEnd("]");
    d->setFieldStart("\"")->setFieldEnd("\"")->setFieldDelimiter(",");
    return d;
  }();
  return *math;
}

PredicateDelimiter* PredicateDelimiter::withType(bool on) {
  hasType_ = on;
  return this;
}

PredicateDelimiter* PredicateDelimiter::withName(bool on) {
  hasName_ = on;
  return this;
}

PredicateDelimiter* PredicateDelimiter::withForm(bool on) {
  hasForm_ = on;
  return this;
}

PredicateDelimiter* PredicateDelimiter::withValue(bool on) {
  hasValue_ = on;
  return this;
}

PredicateDelimiter* PredicateDelimiter::setDelimiterTo(std::string& field, const char* text) {
  field = text ? text : "";
  return this;
}
