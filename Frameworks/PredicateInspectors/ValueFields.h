#pragma once
// The value fields of a simple predicate or form inspector: one field per
// kind of value, tagged 0 text, 1 integer, 2 float, 3 double, 4 boolean; the
// fraction field only shows the value ("3/4" for three quarters).

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <cstdint>
#include <optional>
#include <string>

#include "Frameworks/TQFoundation/Fract.h"

class GenericPredicate;

struct ValueReading {
  std::string text;
  std::int32_t integer = 0;
  float real = 0;
  double precise = 0;
  bool flag = false;
  _Fract fract{};

  static ValueReading of(const GenericPredicate& p);
  // The values of the child of that name, as the predicate answers them.
  static ValueReading ofChild(const GenericPredicate& p, const char* name);
};

struct ValueFields {
  QPointer<QLineEdit> stringField, intField, floatField, doubleField, fractField;
  QPointer<QCheckBox> boolField;

  // Empty fields (the check off) without a value.
  void show(const std::optional<ValueReading>& value) const;
  // The tag of a value field, -1 for any other control.
  std::int32_t tagOf(const QObject* control) const;
  // Writes the field of the tag into the patient itself, or into its child
  // of that name when there is one. Any other tag writes nothing.
  void write(std::int32_t tag, GenericPredicate& p, const char* child = nullptr) const;
};

// A fraction as its field shows it: "%.15g/denominator", or the number.
std::string fractText(const _Fract& fract);
