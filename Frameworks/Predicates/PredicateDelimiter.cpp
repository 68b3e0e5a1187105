#include "Frameworks/Predicates/PredicateDelimiter.h"

#include "Platform/Foundation/Binding.h"

NS_REGISTER_CLASS_WITH(PredicateDelimiter, ns::Object, 0, [](ns::Class& c) {
  using D = PredicateDelimiter;
  NS_OPERATION(c, "hasType", &D::hasType);
  NS_OPERATION(c, "hasName", &D::hasName);
  NS_OPERATION(c, "hasForm", &D::hasForm);
  NS_OPERATION(c, "hasValue", &D::hasValue);
  NS_OPERATION(c, "withType:", &D::withType);
  NS_OPERATION(c, "withName:", &D::withName);
  NS_OPERATION(c, "withForm:", &D::withForm);
  NS_OPERATION(c, "withValue:", &D::withValue);
  NS_OPERATION(c, "setStart:", &D::setStart);
  NS_OPERATION(c, "setEnd:", &D::setEnd);
  NS_OPERATION(c, "setNew:", &D::setNew);
  NS_OPERATION(c, "setFieldDelimiter:", &D::setFieldDelimiter);
  NS_OPERATION(c, "setIndent:", &D::setIndent);
  NS_OPERATION(c, "setFieldStart:", &D::setFieldStart);
  NS_OPERATION(c, "setFieldEnd:", &D::setFieldEnd);
  NS_OPERATION(c, "start", &D::start);
  NS_OPERATION(c, "end", &D::end);
  NS_OPERATION(c, "new", &D::newLine);
  NS_OPERATION(c, "fieldDelimiter", &D::fieldDelimiter);
  NS_OPERATION(c, "indent", &D::indent);
  NS_OPERATION(c, "fieldStart", &D::fieldStart);
  NS_OPERATION(c, "fieldEnd", &D::fieldEnd);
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
