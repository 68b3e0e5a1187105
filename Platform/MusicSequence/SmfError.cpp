#include "Platform/MusicSequence/SmfError.h"

#include "Platform/Foundation/CLocale.h"

namespace ns {

std::string SmfError::message() const {
  return format("%s at byte offset %zu", reason.c_str(), offset);
}

}  // namespace ns
