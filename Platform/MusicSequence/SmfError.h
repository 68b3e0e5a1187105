#pragma once
// Why a standard MIDI file was refused, and where: the byte offset from the
// start of the file at which the fault lies.

#include <stdexcept>

#include "Platform/Foundation/ReadError.h"

namespace ns {

// The one error shape of readers of outside bytes.
using SmfError = ReadError;

// Thrown inside the reader; the sequence's loader turns it into an SmfError.
class SmfFormatError : public std::runtime_error {
 public:
  explicit SmfFormatError(SmfError error)
      : std::runtime_error(error.message()), error_(std::move(error)) {}
  const SmfError& error() const { return error_; }

 private:
  SmfError error_;
};

}  // namespace ns
