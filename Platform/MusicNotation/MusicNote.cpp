#include "Platform/MusicNotation/MusicNote.h"

namespace ns {

int MusicNote::keyNumberOf(const MusicValue* keyNum, const MusicValue* freq) const {
  if (keyNum) {
    const double k = keyNum->asReal();
    if (MusicValue::isNoValue(k) || k < 0 || k >= TuningSystem::keyCount) return noKey;
    return static_cast<int>(k);
  }
  if (freq) {
    const auto key = tuning().keyOfFrequency(freq->asReal());
    return key ? *key : noKey;
  }
  return noKey;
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
