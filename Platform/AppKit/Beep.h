#pragma once
// The alert beep (NSBeep). Beeps are counted so that a test can tell that
// one sounded.

#include <cstdint>

namespace ns {

void beep();
std::uint64_t beepCount();

}  // namespace ns
