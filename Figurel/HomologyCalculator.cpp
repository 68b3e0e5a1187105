/*
 * Obtains face and homology numbers either from an external program or by a calculation in this
 * process. On the first path, outputForInput builds a local or remote command, runs it within time
 * and output limits and passes its text to setArraysFromOutput, which reads it line by line. On
 * the second, setArraysFromProKomplex sorts the facets and passes them to
 * setArraysFromFacetsOffset. Both paths end by replacing faces_ and homologies_ together, once all
 * values are known.
 */
#include "Figurel/HomologyCalculator.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Latin1.h"
#include "Platform/Foundation/Number.h"
#include "Platform/Foundation/Paths.h"
#include "Platform/Foundation/ProcessRunner.h"

NS_REGISTER_CLASS(HomologyCalculator, ns::Object, 0)

namespace {

bool isEmpty(const ns::String* text) { return !text || text->str().empty(); }

// Blanks skipped, an optional sign, the digits up to the first other
// character; -1 when there are none or the value leaves 32 bits.
std::int32_t integerValue(std::string_view text) {
  std::size_t i = text.find_first_not_of(" \t\r");
  if (i == std::string_view::npos) return -1;
  const bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  std::int64_t value = 0;
  const std::size_t first = i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Checked after each digit, so a long run of digits stops here before the 64-bit value can
    // overflow.
    if (value > std::numeric_limits<std::int32_t>::max()) return -1;
  }
  if (i == first) return -1;
  return static_cast<std::int32_t>(negative ? -value : value);
}

// The number after the first marker when the rest splits at the separator
// into exactly two parts, else -1.
std::int32_t valueAfter(std::string_view line, std::string_view marker, char separator) {
  const std::string_view rest = line.substr(line.find(marker) + marker.size());
  const std::size_t at = rest.find(separator);
  if (at == std::string_view::npos || rest.find(separator, at + 1) != std::string_view::npos)
    return -1;
  return integerValue(rest.substr(at + 1));
}

bool isPlainProgramPath(std::string_view path) {
  const auto plain = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '.' || c == '_' || c == '-' || c == '~';
  };
  return !path.empty() && path[0] != '-' && std::all_of(path.begin(), path.end(), plain);
}

// One word for a POSIX shell: in single quotes, each quote written '\''.
std::string quotedForShell(std::string_view word) {
  std::string out = "'";
  for (const char c : word) {
    // A quote cannot be escaped within single quotes, so the word is closed, an escaped quote
    // added and the word opened again: a'b becomes 'a'\''b'.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

}  // namespace

HomologyCalculator::HomologyCalculator()
    : host_(ns::String::with("")),
      program_(ns::String::with("")),
      rshCmd_(ns::String::with("/usr/bin/rsh")) {}

// Runs the program on the input and stores the parsed result before answering the raw text. If the
// run fails or the text cannot be used, it raises and the arrays keep their earlier values.
ns::Ref<ns::String> HomologyCalculator::outputForInput(ns::String* input) {
  std::vector<std::string> command;
  const std::string program = program_ ? program_->str() : std::string();
  // Without a host the program runs on this machine, and a tilde in its path is expanded here.
  if (isEmpty(host_)) {
    command = {ns::expandingTilde(program)};
  } else {
    // The remote shell would take either for an option.
    if (host_->str()[0] == '-')
      ns::Exception::raise(ns::InvalidArgumentException,
                           "the homology host \"" + host_->str() + "\" is not a host name");
    // The far side hands the program to its shell, so only a plain path goes.
    if (!isPlainProgramPath(program))
      ns::Exception::raise(ns::InvalidArgumentException,
                           "the homology program \"" + program +
                               "\" is not a plain program path (letters, digits, \"/\", \".\", "
                               "\"_\", \"-\" and \"~\", not beginning with \"-\")");
    // "--" ends the remote shell's options; the far side's shell reads the
    // program as one word.
    command = {rshCmd_ ? rshCmd_->str() : std::string(), host_->str(), "--",
               quotedForShell(program)};
  }
  ns::ProcessRunner runner(command);
  // The limit is held in seconds: 2.5 becomes 2500 milliseconds, and any fraction of a millisecond
  // is dropped.
  runner.setTimeLimit(std::chrono::milliseconds(static_cast<std::int64_t>(timeLimit_ * 1000)));
  runner.setOutputLimit(OutputLimit);
  const ns::ProcessResult result = runner.run(ns::encodeLatin1(input ? input->str() : ""));
  // Checked before parsing, so partial output of a failed run never reaches the arrays.
  if (!result.succeeded())
    ns::Exception::raise(
        ns::GenericException,
        command[0] + (result.signal ? " ended by signal " + std::to_string(result.signal)
                                    : " failed with status " + std::to_string(result.exitStatus)));
  auto output = ns::String::with(ns::decodeLatin1(result.output));
  setArraysFromOutput(output);
  return output;
}

// Collects one number per recognised line, in line order; the position in the array stands for the
// dimension, whatever index the line itself names.
void HomologyCalculator::setArraysFromOutput(ns::String* output) {
  const std::string_view text = output ? std::string_view(output->str()) : std::string_view();
  // Checked here as well because a caller can pass a text that did not come from the runner.
  if (text.size() > OutputLimit)
    ns::Exception::raise(ns::GenericException, "the homology output is larger than " +
                                                   std::to_string(OutputLimit) + " bytes");
  auto faces = ns::Array::mutableArray();
  auto homologies = ns::Array::mutableArray();
  // The bound includes text.size() so that a last line without a line break is read. After it,
  // start is size + 1 and the loop ends. A final line break only adds an empty line, which is
  // skipped.
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ns::Array* kind = nullptr;
    std::int32_t value = 0;
    // Tested first, so a line containing both markers counts as a face line.
    if (line.find("Dimension") != std::string_view::npos) {
      kind = faces;
      value = valueAfter(line, "Dimension", ':');
    } else if (line.find("H_") != std::string_view::npos) {
      kind = homologies;
      value = valueAfter(line, "H_", '=');
    } else {
      continue;
    }
    if (kind->count() == LineLimit)
      ns::Exception::raise(ns::GenericException, "the homology output reports more than " +
                                                     std::to_string(LineLimit) + " dimensions");
    // An unreadable number is stored as -1 rather than left out, which keeps the later entries at
    // their positions.
    kind->addObject(ns::Number::withInt(value));
  }
  // One kind alone is enough; the other array is then empty.
  if (faces->count() == 0 && homologies->count() == 0)
    ns::Exception::raise(ns::GenericException, "the homology output holds no result");
  // Reached only when nothing has raised, so the two fields always come from the same output.
  faces_ = faces;
  homologies_ = homologies;
}

// The results go into local references first, so the fields change only after the calculation has
// returned.
void HomologyCalculator::setArraysFromFacetsOffset(ns::Array* facets, std::int32_t offset) {
  ns::Ref<ns::Array> faces, homologies;
  computeHomologyOffset(0, 0, facets, &faces, &homologies, offset);
  faces_ = faces;
  homologies_ = homologies;
}

void HomologyCalculator::setArraysFromProKomplex(ns::Array* facets) {
  setArraysFromFacetsOffset(sortedFacetArrayFromFacetArray(facets), 1);
}
