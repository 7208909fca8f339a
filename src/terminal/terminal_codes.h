// The strings and properties of one terminal type that the writer uses, as terminfo gives them
// (padding removed, colours already formatted). Plain data: the writer never asks terminfo
// itself, so its output can be checked for any terminal described here.
#pragma once

#include <array>
#include <string>

#include "terminal/parameter_string.h"

namespace krt {

struct TerminalCodes {
  // Cursor movement. Absolute positions count from 0, as terminfo does.
  ParameterString cursorAddress;  // cup: row, column
  ParameterString columnAddress;  // hpa
  ParameterString rowAddress;     // vpa
  ParameterString right;          // cuf: columns
  ParameterString left;           // cub
  ParameterString up;             // cuu
  ParameterString down;           // cud
  std::string rightOne;           // cuf1
  std::string leftOne;            // cub1
  std::string upOne;              // cuu1
  // cud1. Often a line feed, which reaches the terminal as it is only because the terminal edge
  // switches the line discipline's output processing off.
  std::string downOne;
  std::string carriageReturn;  // cr
  std::string home;            // home

  // Erasing and inserting.
  std::string clearScreen;             // clear: blanks everything and homes the cursor
  std::string clearToLineEnd;          // el
  ParameterString eraseCharacters;     // ech: blanks cells from the cursor, which stays
  ParameterString insertCharacters;    // ich
  std::string insertCharacter;         // ich1
  std::string insertModeOn;            // smir
  std::string insertModeOff;           // rmir
  bool backgroundColourErase = false;  // bce: erased cells take the current background

  // The right margin.
  bool autoMargin = false;        // am: writing the last column moves on to the next row
  bool eatsNewline = false;       // xenl: ... only when the next character comes
  std::string autoMarginOff;      // rmam
  std::string autoMarginOn;       // smam
  bool movesInAttributes = true;  // msgr: cursor moves are safe with bold or reverse on

  // Attributes. Colours are indexed by ANSI number; empty where the terminal lacks them.
  int colours = 0;
  std::array<std::string, 16> foreground{};  // setaf
  std::array<std::string, 8> background{};   // setab
  std::string bold;
  std::string blink;
  std::string reverse;
  std::string resetAttributes;  // sgr0

  // The terminal's line-drawing set.
  std::string lineDrawingMap;    // acsc: pairs of VT100 letter and this terminal's character
  std::string lineDrawingOn;     // smacs
  std::string lineDrawingOff;    // rmacs
  std::string lineDrawingSetUp;  // enacs

  // The cursor, the screen and the bell.
  std::string cursorHidden;     // civis
  std::string cursorNormal;     // cnorm
  std::string enterFullScreen;  // smcup: the alternate screen
  std::string leaveFullScreen;  // rmcup
  std::string ringBell;         // bel
};

}  // namespace krt
