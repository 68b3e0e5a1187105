#pragma once
// A note of a score: its type (257 noteDur, a note with a duration; 258
// noteOn and 259 noteOff, the ends of a note that a tag pairs; 260
// noteUpdate; 261 mute, a note that sounds none), its tag, its time and
// duration in beats (noValue when it has none) and its parameters by number.
//
// Its key number is the keyNum parameter's, else the tuning's nearest key
// of its frequency; its frequency is the freq parameter's, else the
// tuning's frequency of its key. Both are none (noKey, noValue) when
// neither parameter gives one in the keys 0-127.

#include <cstdint>
#include <memory>
#include <span>

#include "Platform/Foundation/String.h"
#include "Platform/MusicNotation/MusicParameterList.h"
#include "Platform/MusicNotation/MusicParameters.h"
#include "Platform/MusicNotation/TuningSystem.h"

namespace ns {

class MusicNote {
 public:
  enum Type : int { noteDur = 257, noteOn = 258, noteOff = 259, noteUpdate = 260, mute = 261 };
  static constexpr double noValue = MusicValue::noValue;
  // The time after every time of a score.
  static constexpr double endOfTime = 6.0e9;
  static constexpr int noTag = -1;
  static constexpr int noKey = -1;

  MusicNote() = default;
  MusicNote(int type, double timeTag) : type_(type), timeTag_(timeTag) {}
  MusicNote(const MusicNote& o);
  MusicNote(MusicNote&&) noexcept = default;
  MusicNote& operator=(MusicNote&&) noexcept = default;
  MusicNote& operator=(const MusicNote& o) { return *this = MusicNote(o); }
  ~MusicNote() = default;

  int noteType() const { return type_; }
  void setNoteType(int type) { type_ = type; }
  int noteTag() const { return tag_; }
  void setNoteTag(int tag) { tag_ = tag; }
  double timeTag() const { return timeTag_; }
  void setTimeTag(double time) { timeTag_ = time; }
  double duration() const { return duration_; }
  void setDuration(double duration) { duration_ = duration; }
  // Null when the note has no name of its own.
  const String* objectName() const { return rare_ ? rare_->objectName.get() : nullptr; }
  void setObjectName(Ref<String> name) { rare().objectName = std::move(name); }

  int keyNumber() const { return keyNumberOf(parameter(par::keyNum), parameter(par::freq)); }
  double frequency() const;
  // The key number of a note with those keyNum and freq parameters (null
  // for none) in its tuning.
  int keyNumberOf(const MusicValue* keyNum, const MusicValue* freq) const {
    if (!keyNum) return freq ? keyOfFrequency(freq->asReal()) : noKey;
    const double k = keyNum->asReal();
    return MusicValue::isNoValue(k) || k < 0 || k >= TuningSystem::keyCount ? noKey
                                                                            : static_cast<int>(k);
  }
  // The tuning its key and frequency follow (the equal-tempered one unless
  // set).
  const TuningSystem& tuning() const {
    return rare_ && rare_->tuning ? *rare_->tuning : TuningSystem::equalTempered();
  }
  void setTuning(std::shared_ptr<const TuningSystem> tuning) { rare().tuning = std::move(tuning); }

  bool isParPresent(int number) const { return parameters_.find(number) != nullptr; }
  // Null when the note has no such parameter.
  const MusicValue* parameter(int number) const { return parameters_.find(number); }
  double parAsDouble(int number) const;
  std::int32_t parAsInt(int number) const;
  // Null when the note has no such parameter.
  Ref<String> parAsString(int number) const;
  void setPar(int number, MusicValue value) { parameters_.set(number, std::move(value)); }
  void removePar(int number) { parameters_.remove(number); }
  // Room for count parameters of a note that has none, to be set in place,
  // their numbers rising and each once.
  std::span<MusicParameter> parameterPlaces(std::size_t count) { return parameters_.places(count); }
  // In rising numbers.
  std::span<const MusicParameter> parameters() const { return parameters_.all(); }

  // The numbers of the parameters present, rising, then 0.
  class ParameterIterator {
   public:
    explicit ParameterIterator(const MusicNote& note) : all_(note.parameters()) {}
    int next() { return next_ < all_.size() ? all_[next_++].number : 0; }

   private:
    std::span<const MusicParameter> all_;
    std::size_t next_ = 0;
  };
  ParameterIterator parameterIterator() const { return ParameterIterator(*this); }

 private:
  int type_ = mute;
  int tag_ = noTag;
  double timeTag_ = noValue;
  double duration_ = noValue;
  MusicParameterList parameters_;
  int keyOfFrequency(double frequency) const;
  // What few notes have, kept beside the note so that a score's notes lie
  // close together.
  struct Rare {
    Ref<String> objectName;
    std::shared_ptr<const TuningSystem> tuning;
  };
  Rare& rare() {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
  }
  std::unique_ptr<Rare> rare_;
};

}  // namespace ns
