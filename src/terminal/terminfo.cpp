/*
 * Reads the capabilities the console needs into one TerminalCodes value. ReadTerminalCodes loads
 * the entry for TERM with setupterm, fills movement, editing and attribute strings through small
 * lookup helpers, then frees the entry with del_curterm. Plain strings are copied out with their
 * delays removed. Strings with parameters become functions that own a copy and format it later
 * with tiparm. A missing capability becomes an empty string, an empty ParameterString or false;
 * apart from a failing setupterm, only a missing cursor address is an error.
 */
#include "terminal/terminfo.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

// Last: it defines a macro for the long name of every capability.
#include <term.h>

namespace krt {

namespace {

// Used only in the error messages; an unset TERM shows as an empty name.
const char* TypeName() {
  const char* type = std::getenv("TERM");
  return type != nullptr ? type : "";
}

// Terminfo strings may ask for delays ("$<5>") that only slow serial lines need; the bytes
// go to the terminal without them.
std::string WithoutDelays(const char* text) {
  std::string out;
  // Example: "a$<5>b" becomes "ab": at '$' the pointer jumps to the '>' and the loop's increment
  // steps past it. A "$<" with no later '>' is copied unchanged.
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* end = std::strchr(p, '>')) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

const char* RawString(const char* name) {
  const char* value = tigetstr(name);
  // tigetstr gives a null pointer for an absent capability and (char*)-1 for a name that is not a
  // string capability; both mean there is no string here.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;
  return value;
}

std::string String(const char* name) {
  const char* value = RawString(name);
  return value != nullptr ? WithoutDelays(value) : std::string();
}

ParameterString Parameterised(const char* name) {
  const char* value = RawString(name);
  if (value == nullptr) return ParameterString();
  // Its own copy: a string the writer cannot learn is formatted after terminfo is released.
  return ParameterString::Learn([text = std::string(value)](int first, int second) {
    const char* formatted = tiparm(text.c_str(), first, second);
    return formatted != nullptr ? WithoutDelays(formatted) : std::string();
  });
}

// Formats its one parameter at once, while the entry is still loaded, for the colour strings read
// below.
std::string Formatted(const char* name, int parameter) {
  const char* value = RawString(name);
  if (value == nullptr) return {};
  const char* formatted = tiparm(value, parameter);
  return formatted != nullptr ? WithoutDelays(formatted) : std::string();
}

bool Flag(const char* name) {
  // tigetflag gives 1 when the flag is set, 0 when it is absent and -1 for a name that is not a
  // flag; only 1 counts.
  return tigetflag(name) > 0;
}

void ReadMovement(TerminalCodes& codes) {
  codes.cursorAddress = Parameterised("cup");
  codes.columnAddress = Parameterised("hpa");
  codes.rowAddress = Parameterised("vpa");
  codes.right = Parameterised("cuf");
  codes.left = Parameterised("cub");
  codes.up = Parameterised("cuu");
  codes.down = Parameterised("cud");
  codes.rightOne = String("cuf1");
  codes.leftOne = String("cub1");
  codes.upOne = String("cuu1");
  codes.downOne = String("cud1");
  codes.carriageReturn = String("cr");
  codes.home = String("home");
}

void ReadEditing(TerminalCodes& codes) {
  codes.clearScreen = String("clear");
  codes.clearToLineEnd = String("el");
  codes.eraseCharacters = Parameterised("ech");
  codes.insertCharacters = Parameterised("ich");
  codes.insertCharacter = String("ich1");
  codes.insertModeOn = String("smir");
  codes.insertModeOff = String("rmir");
  codes.backgroundColourErase = Flag("bce");
  codes.autoMargin = Flag("am");
  codes.eatsNewline = Flag("xenl");
  codes.autoMarginOff = String("rmam");
  codes.autoMarginOn = String("smam");
  codes.movesInAttributes = Flag("msgr");
}

void ReadAttributes(TerminalCodes& codes) {
  const int colours = tigetnum("colors");
  // tigetnum gives a negative value when the number is absent or the name is not numeric; both
  // become 0 colours.
  codes.colours = colours > 0 ? colours : 0;
  // For example, 256 colours read 16 foreground and 8 background strings, 8 colours read 8 of
  // each, and 0 colours read none.
  for (int colour = 0; colour < 16 && colour < codes.colours; ++colour) {
    codes.foreground[colour] = Formatted("setaf", colour);
    if (colour < 8) codes.background[colour] = Formatted("setab", colour);
  }
  codes.bold = String("bold");
  codes.blink = String("blink");
  codes.reverse = String("rev");
  codes.resetAttributes = String("sgr0");
  codes.lineDrawingMap = String("acsc");
  codes.lineDrawingOn = String("smacs");
  codes.lineDrawingOff = String("rmacs");
  codes.lineDrawingSetUp = String("enacs");
  codes.cursorHidden = String("civis");
  codes.cursorNormal = String("cnorm");
  codes.enterFullScreen = String("smcup");
  codes.leaveFullScreen = String("rmcup");
  codes.ringBell = String("bel");
}

}  // namespace

TerminalCodes ReadTerminalCodes(int fd) {
  int status = 0;
  // A non-hardcopy failure, whether the type or the database was not found, gets the "unknown"
  // message.
  if (setupterm(nullptr, fd, &status) != 0) {
    if (status == 1) {  // a hardcopy terminal
      throw std::runtime_error(std::string("Der Terminaltyp \"") + TypeName() +
                               "\" kann den Cursor nicht frei setzen (Umgebungsvariable TERM).");
    }
    throw std::runtime_error(std::string("Der Terminaltyp \"") + TypeName() +
                             "\" ist unbekannt (Umgebungsvariable TERM).");
  }
  TerminalCodes codes;
  ReadMovement(codes);
  ReadEditing(codes);
  ReadAttributes(codes);
  // Every read must come before this. Only the parameterised lambdas' own copies outlive the
  // entry.
  del_curterm(cur_term);
  // Checked after del_curterm, so the entry is freed on this path too.
  if (!codes.cursorAddress.Present()) {
    throw std::runtime_error(std::string("Der Terminaltyp \"") + TypeName() +
                             "\" kann den Cursor nicht frei setzen (Umgebungsvariable TERM).");
  }
  return codes;
}

}  // namespace krt
