#pragma once
// An object constant of a score file, "[className description]": the
// class's name and the text that describes the object, kept as they stand.
// No object of that class is made. Immutable once made.

#include <string>

#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Object.h"

namespace ns {

class MusicObjectValue : public Object {
  NS_CLASS(MusicObjectValue)
 public:
  MusicObjectValue() = default;
  MusicObjectValue(std::string className, std::string text)
      : className_(std::move(className)), text_(std::move(text)) {}

  const std::string& objectClassName() const { return className_; }
  const std::string& text() const { return text_; }

  std::string description() const override { return "[" + className_ + " " + text_ + "]"; }

 private:
  std::string className_;
  std::string text_;
};

}  // namespace ns
