#include "Frameworks/PredicateInspectors/ValueFields.h"

#include "Frameworks/Predicates/GenericPredicate.h"
#include "Platform/Foundation/CLocale.h"

namespace {

std::string doubleText(double v) { return ns::format("%.15g", v); }

double numberIn(const std::string& text) { return ns::strtodC(text.c_str(), nullptr); }

void put(QLineEdit* field, const std::string& text) {
  if (field) field->setText(QString::fromStdString(text));
}

}  // namespace

ValueReading ValueReading::of(const GenericPredicate& p) {
  ns::Ref<ns::String> text = p.stringValue();
  return {text ? text->str() : std::string(),
          p.intValue(),
          p.floatValue(),
          p.doubleValue(),
          p.boolValue(),
          p.fractValue()};
}

ValueReading ValueReading::ofChild(const GenericPredicate& p, const char* name) {
  return {p.stringValueOf(name), p.intValueOf(name),  p.floatValueOf(name),
          p.doubleValueOf(name), p.boolValueOf(name), p.fractValueOf(name)};
}

std::string fractText(const _Fract& fract) {
  if (!fract.isFraction) return doubleText(fract.numerator);
  return doubleText(fract.numerator) + "/" + std::to_string(fract.denominator);
}

void ValueFields::show(const std::optional<ValueReading>& value) const {
  put(stringField, value ? value->text : "");
  put(intField, value ? std::to_string(value->integer) : "");
  put(floatField, value ? ns::format("%g", value->real) : "");
  put(doubleField, value ? doubleText(value->precise) : "");
  put(fractField, value ? fractText(value->fract) : "");
  if (boolField) {
    QSignalBlocker quiet(boolField);
    boolField->setChecked(value && value->flag);
  }
}

std::int32_t ValueFields::tagOf(const QObject* control) const {
  if (!control) return -1;
  const QObject* fields[] = {stringField, intField, floatField, doubleField, boolField};
  for (std::int32_t tag = 0; tag < 5; ++tag)
    if (fields[tag] == control) return tag;
  return -1;
}

void ValueFields::write(std::int32_t tag, GenericPredicate& p, const char* child) const {
  auto textOf = [](QLineEdit* f) { return f ? f->text().toStdString() : std::string(); };
  switch (tag) {
    case 0: {
      std::string text = textOf(stringField);
      if (child)
        p.setStringValueOfTo(child, text.c_str());
      else
        p.setStringValue(ns::String::with(text));
      break;
    }
    case 1: {
      auto v = static_cast<std::int32_t>(std::strtol(textOf(intField).c_str(), nullptr, 10));
      child ? void(p.setIntValueOfTo(child, v)) : p.setIntValue(v);
      break;
    }
    case 2: {
      const auto v = static_cast<float>(numberIn(textOf(floatField)));
      child ? void(p.setFloatValueOfTo(child, v)) : p.setFloatValue(v);
      break;
    }
    case 3: {
      const double v = numberIn(textOf(doubleField));
      child ? void(p.setDoubleValueOfTo(child, v)) : p.setDoubleValue(v);
      break;
    }
    case 4: {
      bool v = boolField && boolField->isChecked();
      child ? void(p.setBoolValueOfTo(child, v)) : p.setBoolValue(v);
      break;
    }
    default:
      break;
  }
}
