#pragma once
// Why outside bytes were refused, and where: the reason and the byte offset,
// from the start of the input, at which the fault lies. Every reader of
// outside bytes reports this one shape, raised as an ns::Exception (whose
// offset() answers it) or answered as a value. Readers of text also give
// the line and column of the fault, both counted from 1. The message carries
// no raw bytes of the input: control characters and bytes outside UTF-8 that
// a reason quotes are written 0xNN.

#include <cstddef>
#include <string>

namespace ns {

struct ReadError {
  std::size_t offset = 0;
  std::string reason;
  // 0 when the input is not read as lines of text.
  std::size_t line = 0;
  std::size_t column = 0;

  // "<reason> at byte offset <offset>", or for text
  // "<reason> at line <line>, column <column> (byte offset <offset>)"; the
  // reason printable (printableText)
  std::string message() const;
};

}  // namespace ns
