#pragma once
// The shapes of the note statements a score file repeats. Programs write
// every note alike ("p1 (0.25) keyNum:60 velocity:90;"), so that only the
// numbers differ from one to the next. A shape holds the bytes of a note
// statement between its numbers, from after the part's name to its ';', and
// what each number is: the duration, the tag or a parameter's value. A
// statement whose bytes between its numbers are those of a shape needs only
// its numbers read.
//
// Shapes are kept from statements that the plain reading took, so that a
// statement that fits one says what that reading would read in it: the
// bytes after each number decide where the number ends and that the value
// ends there, and names of parameters keep their numbers.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/MusicNotation/ScorefilePlainText.h"

namespace ns {

class ScorefileNoteShapes {
 public:
  // What a number of a statement is: a parameter's value (its index in the
  // statement), the duration or the tag.
  static constexpr int durationSlot = -1;
  static constexpr int tagSlot = -2;
  // Where a number of a statement stood.
  struct Number {
    std::size_t begin = 0, end = 0;
    int slot = 0;
  };

  // Reads the note statement at `at` of the text when it fits a shape.
  bool read(std::string_view text, std::size_t at, ScorefilePlainNote& note) const;
  // Keeps the shape of a statement the plain reading read from at, with its
  // numbers where they stood, in place of the shape kept longest ago.
  void keep(std::string_view text, std::size_t at, const ScorefilePlainNote& note,
            std::span<const Number> numbers);

 private:
  // Up to sixteen bytes of a shape, compared as two words, and where the
  // number after them is read into.
  struct Run {
    static constexpr std::uint8_t noNumber = 0xFF;
    char bytes[16] = {};  // zero past size
    std::uint64_t mask[2] = {};
    std::uint8_t size = 0;
    std::uint8_t into = noNumber;  // ScorefilePlainNote::read's index
  };
  struct Shape {
    int type = 0;
    bool timed = false, tagged = false;  // with a duration, a tag
    std::vector<Run> runs;
    std::size_t count = 0, distinct = 0;  // parameters, their numbers
    std::array<int, ScorefilePlainNote::maxParameters> numbers{};
    std::array<std::uint8_t, ScorefilePlainNote::maxParameters> order{};
  };
  static bool fits(const Shape& shape, std::string_view text, std::size_t at,
                   ScorefilePlainNote& note);
  // The bytes before a number of that slot, or noSlot for the last ones.
  static constexpr int noSlot = -3;
  static void addRuns(Shape& shape, std::string_view bytes, int slot);

  // Enough for the shapes a file's notes take turns in.
  static constexpr std::size_t room = 4;
  // Longer statements are rare enough to read the plain way.
  static constexpr std::size_t longest = 512;
  std::array<Shape, room> shapes_;
  std::size_t kept_ = 0;
  std::size_t next_ = 0;  // the one to replace
};

}  // namespace ns
