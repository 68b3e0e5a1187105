#pragma once
// The platform's date (NSDate): a moment held as seconds since the reference
// date 2001-01-01 00:00:00 UTC. Equal when the moments are equal.

#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/Class.h"

namespace ns {

class Date : public Object {
  NS_CLASS(Date)
 public:
  Date() = default;
  explicit Date(double sinceReferenceDate) : seconds_(sinceReferenceDate) {}
  static Ref<Date> withTimeIntervalSinceReferenceDate(double seconds) {
    return make<Date>(seconds);
  }
  static Ref<Date> now();

  double timeIntervalSinceReferenceDate() const { return seconds_; }

  // The property-list form "2001-01-01T00:00:00Z" (whole seconds, UTC) and
  // its reading; nothing for a text of another form or an impossible date.
  std::string iso8601() const;
  static std::optional<double> secondsFromIso8601(std::string_view text);

  bool isEqual(const Object* other) const override;
  std::size_t hash() const override;
  // "2001-01-01 00:00:00 +0000"
  std::string description() const override;
  Ref<Object> copy() const override { return Ref<Object>(const_cast<Date*>(this)); }

 private:
  double seconds_ = 0;
};

}  // namespace ns
