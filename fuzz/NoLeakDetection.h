#pragma once
// For targets whose inputs may describe reference cycles (archives): reference
// counting cannot free a cycle, as on the platform, so leaks are no findings
// there. Leak detection is switched off both in the sanitizer's exit check and
// in libFuzzer's per-input check; every other sanitizer check stays on.

#include <vector>

extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char flag[] = "-detect_leaks=0";
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, flag);  // an explicit flag given later still wins
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}
