#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "Frameworks/TQFoundation/TQLisp2PropertyList.h"
#include "Frameworks/TQFoundation/TQPropertyList2Lisp.h"
#include "Platform/Foundation/Foundation.h"
#include "tests/Platform/Foundation/TemporaryFolder.h"

using namespace ns;

namespace {

Ref<Object> s(const char* t) { return String::with(t); }

struct CapturedLog {
  std::vector<std::string> lines;
  log::ScopedSink sink{[this](log::Level, std::string_view m) { lines.emplace_back(m); }};
};

Ref<Array> readLisp(std::string_view text, bool labels) {
  auto reader = make<TQLisp2PropertyList>();
  reader->setDecodeCyclicMacro(labels);
  return reader->plistForLispString(text);
}

// Evaluates Lisp text in ECL and answers what it prints, nothing when ECL is absent.
std::optional<std::string> evaluateInEcl(const std::string& program) {
  if (std::system("command -v ecl >/dev/null 2>&1") != 0) return std::nullopt;
  TemporaryFolder folder;
  folder.write("program.lisp", "(setf *print-circle* t)\n(prin1 " + program + ")\n(terpri)\n");
  const std::string command = "ecl --norc --shell " + (folder / "program.lisp") + " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  return out;
}

}  // namespace

TEST(TQLisp2PropertyList, ReadsNestedListsAndLabels) {
  using namespace std::literals;
  const struct {
    std::string_view text;
    bool labels;
    const char* answer;  // the description of the array, or null
    const char* logged;
  } cases[] = {
      {"(\"Note\" (\"E\" \"H\") L)", false, "(Note, (E, H), L)", nullptr},
      {"(\"Note\" (\"E\" \"H\") L)", true, "(Note, (E, H), L)", nullptr},
      {"Note", true, "()", nullptr},
      {"", false, nullptr, nullptr},
      {"(\"open\" (", false, nullptr, nullptr},
      {"(#1=(\"E\") #1#)", true, "((E), (E))", nullptr},
      {"(#1#)", true, nullptr, "Wrong Macro (not yet defined): #1#"},
      {"(#1x)", true, nullptr, "Wrong Macro does not end in '#' or '=': #1x."},
      {"(#12)", true, nullptr, "Wrong Macro: #12"},
      {"(#1= #2= (\"E\"))", true, nullptr, "Wrong Macro after Macro."},
      {"(#x)", true, nullptr, "Wrong Macro (no label number): #x"},
      {"(#1= \"E\")", false, "(\"#1=\", E)", nullptr},
      {"(\"#1#\" #2a(1 2))", true, "(\"#1#\", (1, 2))", nullptr},
      // A list that fails inside fails the whole read.
      {"(a (b #9#) c)", true, nullptr, "Wrong Macro (not yet defined): #9#"},
      // Bytes that are no characters are refused, naming where they stand.
      {"(\"a\0b\")"sv, false, nullptr, "Lisp text holds a NUL byte at byte offset 3."},
      {"(\"caf\xe9\")", false, nullptr, "Lisp text is not UTF-8 at byte offset 5."},
      {"(\"caf\xc3\xa9\")", false, "(\"caf\xc3\xa9\")", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CapturedLog log;
    Ref<Array> a = readLisp(c.text, c.labels);
    if (c.answer) {
      ASSERT_TRUE(a);
      EXPECT_EQ(a->description(), c.answer);
    } else {
      EXPECT_EQ(a, nullptr);
    }
    if (c.logged)
      EXPECT_EQ(log.lines, std::vector<std::string>{c.logged});
    else
      EXPECT_TRUE(log.lines.empty());
  }
  Ref<Array> shared = readLisp("(#1=(\"E\") #1#)", true);
  EXPECT_EQ(shared->objectAtIndex(0), shared->objectAtIndex(1));
}

TEST(TQLisp2PropertyList, SharedConverterRestoresItsSetting) {
  EXPECT_FALSE(TQLisp2PropertyList::globalConverter()->decodeCyclicMacro());
  EXPECT_EQ(TQLisp2PropertyList::plistForCyclicLispString("(#1=(a) #1#)")->count(), 2u);
  EXPECT_FALSE(TQLisp2PropertyList::globalConverter()->decodeCyclicMacro());
  EXPECT_EQ(TQLisp2PropertyList::sharedPlistForLispString("(#1=(a) #1#)")->count(), 3u);
  EXPECT_EQ(readLisp(std::string(5000, '(') + std::string(5000, ')'), false), nullptr);
}

TEST(TQLisp2PropertyList, AWideListIsReadAndFreedWithoutRecursion) {
  std::string text = "(";
  for (int i = 0; i < 1000000; ++i) text += "a ";
  text += ")";
  Ref<Array> a = readLisp(text, false);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->count(), 1000000u);
}

TEST(TQPropertyList2Lisp, MacroTextIndentsAndEscapes) {
  auto notes = Array::with({s("Note"), Array::with({s("E"), s("H")}), s("L")});
  EXPECT_EQ(TQPropertyList2Lisp::macroStringForArraysOf(notes.get()),
            "( \"Note\"\n  ( \"E\"\n    \"H\")\n  \"L\")");
  EXPECT_EQ(TQPropertyList2Lisp::macroStringForArraysOf(Array::with({}).get()), "( )");
  auto d = Dictionary::with({{s("k"), Number::withInt(3)}});
  EXPECT_EQ(TQPropertyList2Lisp::macroStringForArraysOf(
                Array::with({d, Null::null(), make<Value>("i", "\0\0\0\0", 4)}).get()),
            "( ( ( \"k\")\n    ( 3))\n  nil\n  unknown-list-type)");

  auto writer = make<TQPropertyList2Lisp>();
  writer->setNewLineText("\\n");
  EXPECT_EQ(writer->macroStringForArrays(s("say \"hi\"\nback\\slash").get()),
            "\"say \\\"hi\\\"\\nback\\\\slash\"");

  auto cyclic = Array::mutableArray();
  cyclic->addObject(cyclic.get());
  EXPECT_THROW(TQPropertyList2Lisp::macroStringForArraysOf(cyclic.get()), Exception);
  cyclic->removeAllObjects();
}

TEST(TQPropertyList2Lisp, MacroTextReadsBackAsWritten) {
  auto texts = Array::with({s("\xC3\xA9t\xC3\xA9"), s("quote \" and \\ backslash"),
                            s("line\nbreak"), Array::with({s("("), s(")"), s("#1#")})});
  const std::string text = TQPropertyList2Lisp::macroStringForArraysOf(texts.get());
  Ref<Array> back = TQLisp2PropertyList::plistForCyclicLispString(text);
  ASSERT_TRUE(back) << text;
  EXPECT_TRUE(back->isEqual(texts.get())) << text << "\n" << back->description();
}

TEST(TQPropertyList2Lisp, ProgramTextOfSharedAndCyclicStructure) {
  auto note = String::with("Note");
  EXPECT_EQ(TQPropertyList2Lisp::stringFromPropertyListOf(Array::with({note, note}).get()),
            "(let* (\n  (s1 \"Note\")\n)\n(list s1 s1))");

  auto cyclic = Array::mutableArray();
  cyclic->addObject(cyclic.get());
  const std::string program = TQPropertyList2Lisp::stringFromPropertyListOf(cyclic.get());
  std::vector<std::string> lines;
  for (std::size_t at = 0, next; at <= program.size(); at = next + 1) {
    next = program.find('\n', at);
    if (next == std::string::npos) next = program.size();
    lines.push_back(program.substr(at, next - at));
  }
  ASSERT_EQ(lines.size(), 10u) << program;
  EXPECT_EQ(lines[0], "(labels (");
  EXPECT_EQ(lines[1].rfind("  (array-set-elements-rec (vect pos elems)", 0), 0u);
  EXPECT_EQ(lines[2], "  (array-set-elements (vect elems) (array-set-elements-rec vect 0 elems))");
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "  )");
  EXPECT_EQ(lines[5], "(let* (");
  EXPECT_EQ(lines[6], "  (ca1 (make-array 1))");
  EXPECT_EQ(lines[7], ")");
  EXPECT_EQ(lines[8], "(array-set-elements ca1 (list ca1))");
  EXPECT_EQ(lines[9], "ca1))");

  const auto printed = evaluateInEcl(program);
  cyclic->removeAllObjects();
  if (!printed) GTEST_SKIP() << "ecl is not installed";
  EXPECT_EQ(*printed, "#1=#(#1#)\n");
}

TEST(TQPropertyList2Lisp, ProgramTextEvaluatesToTheSameStructure) {
  // A dictionary that holds itself, a text shared inside and outside it, and nil.
  auto shared = String::with("say \"hi\" \\");
  auto d = Dictionary::mutableDictionary();
  d->setObjectForKey(shared.get(), "a");
  d->setObjectForKey(Array::with({shared, Null::null(), Number::withInt(7)}), "b");
  d->setObjectForKey(d.get(), "self");
  auto root = Array::with({shared, d});
  const std::string program = TQPropertyList2Lisp::stringFromPropertyListOf(root.get());
  EXPECT_NE(program.find("(make-hash-table :test #'equal :size 3)"), std::string::npos);
  const auto printed =
      evaluateInEcl("(let* ((r " + program +
                    ") (h (second r))) (list (gethash \"b\" h) (eq h (gethash \"self\" h)) "
                    "(eq (first r) (gethash \"a\" h))))");
  d->removeObjectForKey(String::with("self").get());
  if (!printed) GTEST_SKIP() << "ecl is not installed";
  EXPECT_EQ(*printed, "((\"say \\\"hi\\\" \\\\\" NIL 7) T T)\n");
}

TEST(TQPropertyList2Lisp, DefinesPrelude) {
  const std::string defines = TQPropertyList2Lisp::lisp_defines();
  EXPECT_EQ(defines.rfind("(setf *print-circle* t)\n(defun array-set-elements-rec ", 0), 0u);
  EXPECT_NE(defines.find("(defun hash-table-with-key-values (elems) (let ((ht (make-hash-table "
                         ":test #'equal))) (hash-table-set-key-values ht elems) ht))\n"),
            std::string::npos);
}
