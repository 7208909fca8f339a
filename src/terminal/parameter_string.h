// A terminal string with numeric parameters (a cursor address, a count of columns) in a form
// the writer fills in for the cost of printing two numbers: literal text and decimal numbers,
// each a parameter plus a fixed offset. Nearly every terminal's movement strings have that
// form. It is learnt once from terminfo's own formatter by trying parameters; a string of any
// other form keeps the formatter and calls it each time.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace krt {

class ParameterString {
 public:
  // Formats the string for two parameters (a string of one parameter ignores the second).
  using Formatter = std::function<std::string(int, int)>;

  // A string the terminal does not have.
  ParameterString() = default;

  // Learns the form of the string that `format` produces; keeps `format` where the form is not
  // text and decimal numbers, or not the same for every parameter tried.
  static ParameterString Learn(Formatter format);

  bool Present() const { return !pieces_.empty() || format_ != nullptr; }
  // True where the string is filled in without its formatter.
  bool Learnt() const { return !pieces_.empty(); }

  void AppendTo(std::string& out, int first, int second = 0) const;
  std::string Format(int first, int second = 0) const;
  std::size_t Length(int first, int second = 0) const;

 private:
  struct Piece {
    std::string text;    // literal text, where parameter < 0
    int parameter = -1;  // 0 the first, 1 the second
    int offset = 0;      // added to the parameter before it is printed
  };

  std::vector<Piece> pieces_;
  Formatter format_;
};

}  // namespace krt
