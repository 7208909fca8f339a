// The command line of krt, the same on every system: no arguments start the address book;
// --help and --version answer and end; anything else is a wrong call.
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace krt {

inline constexpr const char* kUsage = "Aufruf: krt [--help | --version]\n";

// The text --help shows after the usage line. Only where the program draws (`startsIn`: "im
// Terminal", "in der Konsole") and where the manual is (`manual`) differ between systems.
inline std::string HelpText(std::string_view startsIn, std::string_view manual) {
  return "K.R.T., die Adressverwaltung: bis zu 400 Adressen, gespeichert als NAME.KRT im\n"
         "aktuellen Verzeichnis. Ohne Argumente startet das Programm " +
         std::string(startsIn) +
         " (80x25);\n"
         "alles Weitere geschieht im Dialog.\n"
         "\n"
         "  --help     diese Hilfe zeigen\n"
         "  --version  die Version zeigen\n"
         "\n"
         "Drucker: KRT_LPT1 bis KRT_LPT3, KRT_COM1 bis KRT_COM4 (Pfad oder |Befehl).\n"
         "Mehr " +
         std::string(manual) + ".\n";
}

// The answer to the command line when it asks for something other than the address book: the
// exit status after --help, --version or a wrong argument; nothing when the program shall start.
// `help` follows the usage line on --help; `print` writes UTF-8 text to stdout (true) or
// stderr (false).
template <typename Print>
std::optional<int> AnswerCommandLine(int argc, char** argv, const char* help, Print print) {
  if (argc <= 1) return std::nullopt;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    print(true, kUsage);
    print(true, help);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    print(true, "krt (K.R.T.) " KRT_VERSION "\n");
    return 0;
  }
  if (argc > 2) {
    print(false, "krt: zu viele Argumente\n");
  } else {
    print(false, "krt: unbekanntes Argument \"");
    print(false, argv[1]);
    print(false, "\"\n");
  }
  print(false, kUsage);
  return 2;
}

}  // namespace krt
