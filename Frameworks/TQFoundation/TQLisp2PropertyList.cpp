#include "Frameworks/TQFoundation/TQLisp2PropertyList.h"

#include <sfsexp/sexp.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ReadError.h"
#include "Platform/Foundation/ScopeExit.h"
#include "Platform/Foundation/String.h"

using namespace ns;

NS_REGISTER_CLASS_WITH(TQLisp2PropertyList, Object, 0, [](Class& c) {
  NS_CLASS_OPERATION(c, "plistForLispString:", &TQLisp2PropertyList::sharedPlistForLispString);
  NS_CLASS_OPERATION(c,
                     "plistForCyclicLispString:", &TQLisp2PropertyList::plistForCyclicLispString);
  NS_OPERATION(c, "plistForLispString:", &TQLisp2PropertyList::plistForLispString);
  NS_OPERATION(c, "setDecodeCyclicMacro:", &TQLisp2PropertyList::setDecodeCyclicMacro);
  NS_OPERATION(c, "decodeCyclicMacro", &TQLisp2PropertyList::decodeCyclicMacro);
})

namespace {

// A reader label, decoded from an atom such as "#12=".
struct Label {
  std::int64_t number;
  char kind;  // '#', '=', 'a' or what else followed the digits ('\0' for nothing)
};

// Nothing when no digit follows the "#".
std::optional<Label> parseLabel(const char* atom) {
  const char* p = atom + 1;
  std::int64_t n = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 9) return std::nullopt;  // no label numbers that large
    n = n * 10 + (*p - '0');
  }
  if (digits == 0) return std::nullopt;
  return Label{n, *p};
}

// The library frees a tree recursively along both links, so a wide or deep
// text would overflow the stack: detach every node and free them one by one.
void destroyTree(sexp_t* root) {
  std::vector<sexp_t*> pending{root};
  while (!pending.empty()) {
    sexp_t* node = pending.back();
    pending.pop_back();
    if (!node) continue;
    if (node->ty == SEXP_LIST) pending.push_back(std::exchange(node->list, nullptr));
    pending.push_back(std::exchange(node->next, nullptr));
    destroy_sexp(node);
  }
}

// Why the text cannot be read as characters, naming the byte; empty when it can.
std::string byteProblem(std::string_view text) {
  if (std::size_t at = text.find('\0'); at != std::string_view::npos)
    return ReadError{at, "Lisp text holds a NUL byte"}.message() + ".";
  if (std::size_t at = invalidUtf8Offset(text); at != std::string_view::npos)
    return ReadError{at, "Lisp text is not UTF-8"}.message() + ".";
  return {};
}

std::string atomText(const elt* node) {
  return std::string(node->val ? node->val : "", node->val ? std::strlen(node->val) : 0);
}

}  // namespace

TQLisp2PropertyList* TQLisp2PropertyList::globalConverter() {
  static TQLisp2PropertyList* shared = make<TQLisp2PropertyList>().leak();
  return shared;
}

Ref<Array> TQLisp2PropertyList::sharedPlistForLispString(std::string_view text) {
  return globalConverter()->plistForLispString(text);
}

Ref<Array> TQLisp2PropertyList::plistForCyclicLispString(std::string_view text) {
  TQLisp2PropertyList* c = globalConverter();
  const bool previous = c->decodeCyclicMacro();
  c->setDecodeCyclicMacro(true);
  const auto restore = scopeExit([c, previous] { c->setDecodeCyclicMacro(previous); });
  return c->plistForLispString(text);
}

Ref<Array> TQLisp2PropertyList::plistForLispString(std::string_view text) {
  if (decodeCyclicMacro_) cyclicStructs_->removeAllObjects();
  if (text.empty()) return nullptr;
  if (std::string problem = byteProblem(text); !problem.empty()) {
    log::error(problem);
    return nullptr;
  }
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back('\0');
  std::unique_ptr<sexp_t, void (*)(sexp_t*)> tree(parse_sexp(buffer.data(), text.size()),
                                                  destroyTree);
  if (!tree) return nullptr;
  Ref<Array> out = plistFromSExp(tree->ty == SEXP_LIST ? tree->list : nullptr);
  cyclicStructs_->removeAllObjects();  // the labels hold nothing past the read
  return out;
}

Ref<Array> TQLisp2PropertyList::plistFromSExp(const elt* first) { return level(first, 0); }

Ref<Array> TQLisp2PropertyList::level(const elt* first, int depth) {
  if (depth > maxDepth) {
    log::error("Lisp text nested too deeply.");
    return nullptr;
  }
  auto result = Array::mutableArray();
  std::int64_t pending = -1;  // the label waiting for its element; none below 0
  bool defineNext = false;
  for (const elt* node = first; node; node = node->next) {
    Ref<Object> item;
    if (node->ty == SEXP_LIST) {
      item = level(node->list, depth + 1);
      // A list that failed inside makes the whole read fail.
      if (!item) return nullptr;
    } else if (node->ty != SEXP_VALUE) {
      log::error("No sexp.  bad bad bad.");
      return nullptr;
    } else {
      const std::string atom = atomText(node);
      if (!decodeCyclicMacro_ || node->aty != SEXP_BASIC || atom.empty() || atom[0] != '#') {
        item = String::with(atom);
      } else {
        if (pending >= 0) {
          log::error("Wrong Macro after Macro.");
          return nullptr;
        }
        const std::optional<Label> label = parseLabel(atom.c_str());
        if (!label) {
          log::error("Wrong Macro (no label number): " + atom);
          return nullptr;
        }
        switch (label->kind) {
          case '\0':
            log::error("Wrong Macro: " + atom);
            return nullptr;
          case '#': {
            Object* defined =
                cyclicStructs_->objectForKey(Number::withLongLong(label->number).get());
            if (!defined) {
              log::error("Wrong Macro (not yet defined): " + atom);
              return nullptr;
            }
            item = defined;
            break;
          }
          case '=':
            pending = label->number;
            defineNext = true;
            break;
          case 'a':
            break;  // an array prefix: the list that follows is read as usual
          default:
            log::error("Wrong Macro does not end in '#' or '=': " + atom + ".");
            return nullptr;
        }
      }
    }
    if (!decodeCyclicMacro_) {
      result->addObject(item.get());
    } else if (defineNext) {
      defineNext = false;
    } else if (item) {
      result->addObject(item.get());
      if (pending >= 0) {
        cyclicStructs_->setObjectForKey(item.get(), Number::withLongLong(pending).get());
        pending = -1;
      }
    }
  }
  return result;
}
