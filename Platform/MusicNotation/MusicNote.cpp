#include "Platform/MusicNotation/MusicNote.h"

namespace ns {

MusicNote::MusicNote(const MusicNote& o)
    : type_(o.type_),
      tag_(o.tag_),
      timeTag_(o.timeTag_),
      duration_(o.duration_),
      parameters_(o.parameters_),
      rare_(o.rare_ ? std::make_unique<Rare>(*o.rare_) : nullptr) {}

int MusicNote::keyOfFrequency(double frequency) const {
  const auto key = tuning().keyOfFrequency(frequency);
  return key ? *key : noKey;
}

double MusicNote::frequency() const {
  if (const MusicValue* f = parameter(par::freq)) {
    const double v = f->asReal();
    return v > 0 ? v : noValue;
  }
  if (isParPresent(par::keyNum)) {
    const auto f = tuning().frequencyOfKey(keyNumber());
    return f ? *f : noValue;
  }
  return noValue;
}

double MusicNote::parAsDouble(int number) const {
  const MusicValue* v = parameter(number);
  return v ? v->asReal() : noValue;
}

std::int32_t MusicNote::parAsInt(int number) const {
  const MusicValue* v = parameter(number);
  return v ? v->asInt() : 0;
}

Ref<String> MusicNote::parAsString(int number) const {
  const MusicValue* v = parameter(number);
  return v ? v->asText() : nullptr;
}

}  // namespace ns
