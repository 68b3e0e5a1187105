// Melody text on arbitrary bytes: the parser (the first byte picks the
// separators), the parameter text and both Lisp forms. Every Lisp text must
// stay one balanced expression whatever the values hold, so no melody text
// can put code into evaluable text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Figurel/Melodie.h"

namespace {

// Balanced outside quoted texts, and no quoted text left open.
bool isOneExpression(const std::string& lisp) {
  int depth = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < lisp.size(); ++i) {
    const char c = lisp[i];
    if (quoted) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        quoted = false;
    } else if (c == '"') {
      quoted = true;
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth < 0) return false;
      if (depth == 0 && i + 1 != lisp.size()) return false;
    }
  }
  return depth == 0 && !quoted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  if (size == 0) return 0;
  static const std::pair<std::string_view, std::string_view> separators[] = {
      {" ", ","}, {",", " "}, {"; ", "/"}, {"", ""}, {"(", ")"}, {"\"", "\\"}};
  const auto& [tone, value] = separators[bytes[0] % std::size(separators)];
  const std::string_view text(reinterpret_cast<const char*>(bytes + 1), size - 1);
  auto m = ns::make<Melodie>();
  m->initWithStringToneSeparationValueSeparation(text, tone, value);
  m->parameterStringWithToneSeparationValueSeparation(tone, value);
  m->description();
  for (bool evaluable : {true, false})
    if (!isOneExpression(m->lispDescriptionEvaluable(evaluable))) __builtin_trap();
  return 0;
}
