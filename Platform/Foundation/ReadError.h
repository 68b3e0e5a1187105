#pragma once
// Why outside bytes were refused, and where: the reason and the byte offset,
// from the start of the input, at which the fault lies. Every reader of
// outside bytes reports this one shape, raised as an ns::Exception (whose
// offset() answers it) or answered as a value.

#include <cstddef>
#include <string>

namespace ns {

struct ReadError {
  std::size_t offset = 0;
  std::string reason;

  // "<reason> at byte offset <offset>"
  std::string message() const;
};

}  // namespace ns
