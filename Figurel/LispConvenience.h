#pragma once
// Lisp text of lists and motif objects, evaluable ("(list 1 2)") or plain
// ("(1 2)"). A value text is written bare only when it reads as a number;
// every other text is quoted ("\"" and "\\" escaped), so no text that came
// from outside turns into code in evaluable text.

#include <string>
#include <string_view>

#include "Platform/Foundation/Array.h"

namespace figurel {

// What an object with a Lisp text of its own answers.
class LispDescribing {
 public:
  virtual std::string lispDescriptionEvaluable(bool evaluable) const = 0;

 protected:
  ~LispDescribing() = default;
};

// "(" ["list"] then " " and the Lisp text of every element, then ")".
std::string lispDescriptionEvaluable(const ns::Array& list, bool evaluable);

// The Lisp text of any element: motif objects and lists as above, numbers
// bare, texts through lispAtom, anything else as the quoted description.
std::string lispText(const ns::Object* object, bool evaluable);

// A value text as a Lisp atom: bare when it is a decimal number, else quoted.
std::string lispAtom(std::string_view text);
std::string lispQuoted(std::string_view text);

}  // namespace figurel
