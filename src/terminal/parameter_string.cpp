// Why the form is learnt by probing rather than read from the terminfo source: terminfo's
// strings are small stack programs (%p1 %i %d %+ %? ...), and the only faithful reader of them
// is terminfo's own formatter, tiparm. The writer weighs several movements for every change
// it sends and needs each one's length, so formatting every candidate through tiparm would
// cost a formatter run per candidate, and tiparm needs the terminal's entry loaded (it is
// released after start) and answers in one static buffer. Calling it once with two numbers no
// literal digit is likely to match (313, 727) shows where each parameter lands and with what
// offset (%i adds 1); checking the learnt form against tiparm for one-, two- and three-digit
// pairs catches what the probe could not see (a conditional, a fixed width, a character
// instead of digits). Where any check differs, the string keeps tiparm's formatter, so the
// bytes are always the ones terminfo would send; only their cost is found faster.
#include "terminal/parameter_string.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace krt {

namespace {

// Parameters that no literal digits of a terminal string are likely to match, and far apart,
// so that each printed number tells which parameter it is and with what offset.
constexpr std::array<int, 2> kProbe = {313, 727};
constexpr int kLargestOffset = 2;
// Pairs the learnt form must reproduce: one, two and three digits, and the screen's corners.
constexpr std::array<std::pair<int, int>, 6> kChecks = {
    {{0, 0}, {8, 9}, {9, 10}, {24, 79}, {99, 100}, {150, 3}}};

int ParameterOfNumber(long number, int& offset) {
  for (int parameter = 0; parameter < 2; ++parameter) {
    const long difference = number - kProbe[parameter];
    if (std::labs(difference) <= kLargestOffset) {
      offset = static_cast<int>(difference);
      return parameter;
    }
  }
  return -1;
}

int DecimalLength(int value) {
  int length = value < 0 ? 2 : 1;
  for (int rest = std::abs(value); rest >= 10; rest /= 10) ++length;
  return length;
}

}  // namespace

ParameterString ParameterString::Learn(Formatter format) {
  ParameterString result;
  const std::string sample = format(kProbe[0], kProbe[1]);
  std::string literal;
  for (std::size_t i = 0; i < sample.size();) {
    std::size_t end = i;
    while (end < sample.size() && sample[end] >= '0' && sample[end] <= '9') ++end;
    int offset = 0;
    const int parameter =
        end > i && end - i <= 4
            ? ParameterOfNumber(std::atol(sample.substr(i, end - i).c_str()), offset)
            : -1;
    if (parameter < 0) {
      literal.append(sample, i, std::max(end, i + 1) - i);
      i = std::max(end, i + 1);
      continue;
    }
    if (!literal.empty()) result.pieces_.push_back(Piece{std::move(literal)});
    literal.clear();
    result.pieces_.push_back(Piece{{}, parameter, offset});
    i = end;
  }
  if (!literal.empty()) result.pieces_.push_back(Piece{std::move(literal)});
  for (const auto& [first, second] : kChecks) {
    if (result.Format(first, second) != format(first, second)) {
      result.pieces_.clear();
      break;
    }
  }
  if (result.pieces_.empty()) result.format_ = std::move(format);
  return result;
}

void ParameterString::AppendTo(std::string& out, int first, int second) const {
  if (format_) {
    out += format_(first, second);
    return;
  }
  for (const Piece& piece : pieces_) {
    if (piece.parameter < 0) {
      out += piece.text;
      continue;
    }
    std::array<char, 12> digits{};
    const int value = (piece.parameter == 0 ? first : second) + piece.offset;
    const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), end);
  }
}

std::string ParameterString::Format(int first, int second) const {
  std::string out;
  AppendTo(out, first, second);
  return out;
}

std::size_t ParameterString::Length(int first, int second) const {
  if (format_) return format_(first, second).size();
  std::size_t length = 0;
  for (const Piece& piece : pieces_) {
    length += piece.parameter < 0
                  ? piece.text.size()
                  : DecimalLength((piece.parameter == 0 ? first : second) + piece.offset);
  }
  return length;
}

}  // namespace krt
