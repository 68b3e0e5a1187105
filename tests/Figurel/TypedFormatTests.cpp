// The formatter over typed arguments: every conversion, the skipping "%*",
// and the refusals that keep a caller's format away from printf.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Figurel/TypedFormat.h"
#include "tests/Figurel/MotifTestSupport.h"

using figurel::FormatArgument;
using figurel::formatTyped;

// Runs formatTyped over typed argument lists and compares the whole text it returns. The first
// test feeds one shared list of four arguments to a table of formats, each of which starts again
// at the first argument. The second expects a raise for conversions that find no fitting argument
// or are not supported.
TEST(TypedFormat, Conversions) {
  const std::vector<FormatArgument> args = {FormatArgument::integer(-5),
                                            FormatArgument::integer(std::int64_t{1} << 40),
                                            FormatArgument::real(2.5), FormatArgument::text("x")};
  struct Case {
    const char* format;
    const char* text;
  };
  // "%d" stops at the 32-bit limit, so 2^40 prints as 2147483647, while "%ld" prints it whole.
  // "%lu" wraps -5 to 2^64 - 5.
  const Case cases[] = {
      {"%d/%d/%f/%@", "-5/2147483647/2.500000/x"},
      {"%ld %ld", "-5 1099511627776"},
      {"%lu", "18446744073709551611"},
      {"%*%*%f %@", "2.500000 x"},
      {"%*%*%*%*%*%*", ""},
      {"100%% %d", "100% -5"},
      {"none", "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatTyped(c.format, args), c.text) << c.format;
  const FormatArgument odd[] = {FormatArgument::real(INFINITY), FormatArgument::real(-0.0),
                                FormatArgument::real(1e20)};
  EXPECT_EQ(formatTyped("%f %f %f", odd), "inf -0.000000 100000000000000000000.000000");
}

TEST(TypedFormat, ConversionsThatFitNoArgumentRaise) {
  const FormatArgument args[] = {FormatArgument::integer(1)};
  for (const char* format : {"%@", "%f", "%d %d", "%s", "%n", "%5d", "%x", "%", "%l", "%lx"}) {
    // Searching back from position 0 can match only at the start, so 0 means the reason has this
    // prefix.
    EXPECT_EQ(motiftest::reasonOf([&] {
                formatTyped(format, args);
              }).rfind("NSInvalidArgumentException: format", 0),
              0u)
        << format;
  }
}
