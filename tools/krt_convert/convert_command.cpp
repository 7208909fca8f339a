/*
 * Parses the command line into Options and runs one of four commands: help, version, export or
 * import. Export reads a .KRT file in chunks into an AddressTable, renders it as vCard, CSV, XLSX
 * or phone-book XML, and writes the result to standard output or a file. Import feeds the input in
 * chunks to a format-specific ImportStream; its events hand each address to ImportRun, which fits
 * it and adds it to an AddressFileSeries that writes files of up to 400 addresses. A failure is
 * stored once and stops both reading and adding. Each path ends in one of the exit codes kSuccess,
 * kFailed, kWrongUsage or kSkippedSome.
 */
#include "krt_convert/convert_command.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>

#include "book/address_file.h"
#include "krt_convert/address_series.h"
#include "krt_convert/charset.h"
#include "krt_convert/csv.h"
#include "krt_convert/files.h"
#include "krt_convert/import_stream.h"
#include "krt_convert/imported_address.h"
#include "krt_convert/phone_book.h"
#include "krt_convert/spreadsheet_cells.h"
#include "krt_convert/unicode_text.h"
#include "krt_convert/vcard.h"
#include "krt_convert/xlsx.h"
#include "text/cp437.h"

namespace krt::convert {

// The help, around the name of what reads character sets on this system.
const char* const kHelpBeforeCharsetReader =
    R"(krt-convert: Adressdateien (.KRT) mit Telefon, Mail und Tabelle austauschen
  krt-convert export --to vcard ADRESSEN.KRT [-o KONTAKTE.VCF] [--force]
  krt-convert export --to xlsx ADRESSEN.KRT -o LISTE.XLSX [--force]
  krt-convert export --to csv [--excel] ADRESSEN.KRT [-o LISTE.CSV] [--force]
  krt-convert export --to fritzbox ADRESSEN.KRT [-o TELEFONBUCH.XML] [--force]
  krt-convert import --from vcard|csv|fritzbox EINGABE -o NEU.KRT [--force]
  krt-convert --version
export vcard: vCard 4.0 (UTF-8, CRLF, gefaltet nach 75 Byte). Jede Karte hat
  eine UID aus Dateiname und Adresse (gleich bei jedem Export derselben Datei).
  N und FN aus Name und Vorname, ADR aus Strasse und PLZ/Ort (eine führende 4-
  oder 5-stellige PLZ wird die Postleitzahl), TEL aus Telefon; leere Texte
  ergeben keine Eigenschaft. Ohne Name und Vorname ist FN der erste nicht leere
  Text aus Telefon, Strasse, PLZ/Ort; eine ganz leere Adresse gibt keine Karte.
export xlsx: Tabelle für LibreOffice und Excel; jede Zelle ist Text, so bleiben
  führende Nullen, + und = erhalten. Für Tabellenkalkulationen empfohlen.
export csv: RFC 4180, UTF-8, Kopfzeile Name,Vorname,Strasse,PLZ/Ort,Telefon;
  --excel: mit Semikolon und Byte-Order-Mark. Ohne -o auf die Standardausgabe.
  Eine Tabellenkalkulation deutet CSV-Felder: 0891234 verliert die Null,
  +49171 das +, 1/2 und 01.05 werden ein Datum, =1+2 eine Formel. Gemeldet
  werden Formeln (Texte, die mit = oder mit +, -, @ und keiner Ziffer
  beginnen), mit --excel jedes Feld, das eine Tabellenkalkulation ändert.
export fritzbox: Telefonbuch der FRITZ!Box (XML, wie ihr eigener Export): je
  Adresse ein Kontakt mit realName "Name, Vorname" und Telefon als Nummer
  (type="home", prio="1"). Strasse und PLZ/Ort hat das Telefonbuch nicht.
import vcard: 2.1, 3.0 und 4.0, mehrere Karten, Faltung, quoted-printable,
  jeder Zeichensatz, den )";
// RunConvert prints the two halves with kCharsetReader between them, so the first half ends in a
// space and this one begins with one.
const char* const kHelpAfterCharsetReader = R"( kennt. Name ist der Familienname aus N, sonst
  das letzte Wort von FN (die Wörter davor werden Vorname; gemeldet), sonst FN
  oder ORG; Vorname die Vornamen aus N; Strasse die Straße aus ADR, dahinter
  der Zusatz, wenn beides in 30 Zeichen passt (sonst gemeldet); ohne ADR gilt
  LABEL. Steht die ganze Anschrift in Zeilen (ohne PLZ und Ort), gibt die Zeile
  mit der Postleitzahl PLZ/Ort, die davor die Straße. Telefon die Nummer mit
  PREF, sonst die erste, die kein Fax oder Pager ist. Zeilen ohne Eigenschaft
  und Karten in unlesbarem Zeichensatz werden übersprungen und genannt.
import csv: Spalten nach ihrem Namen in der Kopfzeile, in beliebiger Folge,
  ohne Ansehen von Groß-/Kleinschreibung, Leer- und Satzzeichen: Name,
  Vorname, Strasse (auch Straße), Hausnr., PLZ/Ort, PLZ, Ort, Telefon, Handy,
  Mobil, oder die Spalten der Exporte von Outlook und Thunderbird (deutsch,
  englisch) und Google Kontakte. Spalten mit Daten, die kein Feld aufnimmt,
  werden genannt.
  Komma, Semikolon oder Tabulator (oder wie eine erste Zeile sep=; sagt), mit
  oder ohne Byte-Order-Mark; was kein gültiges UTF-8 ist, gilt als
  windows-1252. Beide Formate werden auch als UTF-16 gelesen, mit oder ohne
  Byte-Order-Mark.
import fritzbox: Telefonbuch der FRITZ!Box (Export der Weboberfläche oder
  selbst geschrieben): realName "Familienname, Vorname" wird Name und Vorname,
  ein anderer wie FN geteilt; Telefon die Nummer mit prio="1", sonst die erste,
  die kein Fax ist.
Beim Import wird jeder Text in Codepage 437 umgesetzt und auf 30 Zeichen
  gekürzt; fehlende Buchstaben werden ihr Grundbuchstabe (aus ř wird r),
  andere fehlende Zeichen '?', Zeilenumbrüche und Steuerzeichen Leerzeichen,
  und jede so geänderte Adresse wird genannt. Einträge ohne Name,
  Vorname, Strasse, PLZ/Ort und Telefon (etwa nur mit E-Mail) werden nicht
  übernommen und gezählt. Eine Adressdatei fasst 400 Adressen: die ersten 400
  kommen in NEU.KRT, jede weitere 400 in eine Datei daneben (NEU2.KRT,
  NEU3.KRT; ADRESSE2.KRT zu ADRESSEN.KRT), jede wird genannt. EINGABE - ist
  die Standardeingabe, -o - die Standardausgabe.
Eine vorhandene Ausgabedatei wird nur mit --force ersetzt; die alte bleibt als
  NAME.BAK bei NAME.KRT, sonst als NAME.ENDUNG.BAK (liste.csv.BAK). Ein
  Verzeichnis, Gerät oder FIFO als Ausgabe wird abgelehnt. Meldungen kommen auf
  stderr. Exit-Status: 0 erledigt, 1 Fehler in Eingabe oder Datei (dann ist
  nichts geschrieben; kommt er erst nach 400 Adressen, bleiben die Dateien
  davor und werden genannt), 2 falscher Aufruf, 3 geschrieben, aber Zeilen,
  Karten oder Tabellenzeilen übersprungen (gemeldet).
)";

namespace {

// "xlsx" is accepted only for export, so an import asking for it gets the error that lists three
// formats, and Format::kXlsx never reaches an import.
std::variant<Format, UsageError> FormatByName(const std::string& name, Command command) {
  if (name == "vcard") return Format::kVcard;
  if (name == "csv") return Format::kCsv;
  if (name == "fritzbox") return Format::kPhoneBook;
  if (name == "xlsx" && command == Command::kExport) return Format::kXlsx;
  return UsageError{"unbekanntes Format \"" + name + "\" (" +
                    (command == Command::kExport ? "vcard, csv, xlsx oder fritzbox"
                                                 : "vcard, csv oder fritzbox") +
                    ")"};
}

// Loadable by the program's dialogs, which take at most 8 typed characters and add ".KRT";
// case does not matter to them.
bool IsProgramFileName(const std::string& path) {
  // With no separator in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
  // path is the name. The name is converted to code page 437 so that the dot's position counts one
  // byte per character, as the dialog does: "ADRESSEN.krt" has its dot at 8 and passes,
  // "ADRESSEN1.KRT" has it at 9 and fails. A name that is only ".KRT" fails on dot > 0.
  const std::string name = Utf8ToCp437(path.substr(path.find_last_of(kPathSeparators) + 1));
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && dot <= 8 && AsciiUpper(name.substr(dot)) == ".KRT";
}

// An empty output means that no -o was given, which only an export allows; ParseArguments rejects
// an import without one.
bool IsStandardOutput(const std::string& output) {
  return output.empty() || output == "-";
}

// "1 Adresse", "2 Adressen".
std::string Count(int count, const std::string& one, const std::string& many) {
  // Only exactly 1 takes the singular; 0 takes the plural ("0 Adressen").
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

void Say(std::ostream& err, const std::string& message) {
  err << "krt-convert: " << message << '\n';
}

// How messages name the input.
std::string InputName(const Options& options) {
  return options.input == "-" ? "Standardeingabe" : options.input;
}

// What the UIDs of an export are made from: the file's name, wherever it lies.
std::string SourceName(const std::string& input) {
  // The same npos + 1 wrap keeps a bare file name whole, so an input given with or without folders
  // yields the same UIDs.
  return input.substr(input.find_last_of(kPathSeparators) + 1);
}

// Fills `result` with the bytes and `what` with the phrase for the success message. Only the XLSX
// case can fail; the others always return no failure.
std::optional<std::string> Render(const Options& options, const AddressTable& table,
                                  std::string& result, std::string& what, std::ostream& err) {
  switch (options.format) {
    case Format::kVcard: {
      VcardExport vcard = ExportVcard(table, SourceName(options.input));
      for (const auto& note : vcard.notes) Say(err, note);
      result = std::move(vcard.bytes);
      // The card count is the records less one per note: 10 records and 1 note give "9 Karten".
      what = Count(table.RecordCount() - static_cast<int>(vcard.notes.size()), "Karte", "Karten");
      return std::nullopt;
    }
    // The warnings are said before the CSV is built and do not stop the export.
    case Format::kCsv:
      // Plain CSV goes to other programs too, for which only a formula is a danger; the
      // --excel CSV is for opening in a spreadsheet, which changes far more.
      for (const auto& warning : SpreadsheetWarnings(
               table, options.excel ? CellChanges::kAll : CellChanges::kFormulasOnly)) {
        Say(err, warning);
      }
      result = ExportCsv(table, options.excel ? CsvStyle::kExcel : CsvStyle::kPlain);
      what = Count(table.RecordCount(), "Adresse", "Adressen");
      return std::nullopt;
    case Format::kXlsx:
      what = Count(table.RecordCount(), "Adresse", "Adressen");
      return ExportXlsx(table, result);
    case Format::kPhoneBook: {
      PhoneBookExport phoneBook = ExportPhoneBook(table);
      for (const auto& note : phoneBook.notes) Say(err, note);
      result = std::move(phoneBook.bytes);
      what = Count(phoneBook.contactCount, "Kontakt", "Kontakte");
      return std::nullopt;
    }
  }
  // Reached only for a value outside the enum's cases.
  return std::nullopt;
}

int Export(const Options& options, std::ostream& out, std::ostream& err) {
  // The program's own reader: it keeps no more than the table holds, whatever the file's size.
  AddressFileReader reader;
  // Reading stops with a message if the read fails; nothing has been written at that point.
  if (auto failure = ReadInputInChunks(
          options.input, [&reader](std::string_view chunk) { return reader.Feed(chunk); },
          AddressFileReader::kNulRunNeeded)) {
    Say(err, *failure);
    return kFailed;
  }
  AddressTable table;
  // A file with more than 400 addresses is still exported, limited to the first 400, with a
  // warning first.
  if (reader.Finish(table).truncated) {
    Say(err, InputName(options) +
                 " enthält mehr als 400 Adressen; nur die ersten 400 werden übertragen.");
  }
  std::string result;
  std::string what;
  if (auto failure = Render(options, table, result, what, err)) {
    Say(err, *failure);
    return kFailed;
  }
  // Standard output gets no summary message, so stderr stays free of anything but warnings for a
  // piped export.
  if (IsStandardOutput(options.output)) {
    if (auto failure = WriteStandardOutput(out, result)) {
      Say(err, *failure);
      return kFailed;
    }
    return kSuccess;
  }
  // Without --force, an existing output file makes this fail.
  if (auto failure = WriteOutput(options.output, result, options.force)) {
    Say(err, *failure);
    return kFailed;
  }
  Say(err, what + " nach " + options.output + " geschrieben.");
  return kSuccess;
}

// Used both after a successful import and from Fail, so a partial series is named the same way.
// The line for the total appears only when the addresses were split over more than one file.
void ReportWritten(const Options& options, const AddressFileSeries& series, std::ostream& err) {
  for (const auto& file : series.Written()) {
    Say(err, Count(file.addressCount, "Adresse", "Adressen") +
                 (IsStandardOutput(file.path) ? " auf die Standardausgabe" : " nach " + file.path) +
                 " geschrieben.");
  }
  if (series.Written().size() > 1) {
    Say(err, "eine Adressdatei fasst 400 Adressen; alle " + std::to_string(series.AddressCount()) +
                 " stehen in den " + std::to_string(series.Written().size()) + " Dateien oben.");
  }
  // A name the program cannot load is still written; the user is only told.
  if (!IsStandardOutput(options.output) && !IsProgramFileName(options.output)) {
    Say(err,
        "Hinweis: K.R.T. lädt nur Dateien NAME.KRT mit höchstens 8 Zeichen vor .KRT aus "
        "seinem Arbeitsverzeichnis.");
  }
}

// CSV and XLSX share the fall-through to the CSV stream; XLSX cannot arrive here, as FormatByName
// refuses it for import.
std::unique_ptr<ImportStream> StreamFor(Format format, ImportEvents events) {
  switch (format) {
    case Format::kVcard:
      return VcardStream(std::move(events));
    case Format::kPhoneBook:
      return PhoneBookStream(std::move(events));
    case Format::kCsv:
    case Format::kXlsx:
      break;
  }
  return CsvStream(std::move(events));
}

// One import: addresses fitted and written as they come, messages said as they come.
class ImportRun {
 public:
  ImportRun(const Options& options, std::ostream& out, std::ostream& err)
      : options_(options), err_(err), series_(options.output, options.force, out) {}

  // The feed callback returns false once failure_ is set, which ends reading early. The read
  // failure is reported ahead of failure_.
  int Run() {
    auto stream = StreamFor(options_.format, Events());
    const auto readFailure = ReadInputInChunks(
        options_.input, [&](std::string_view chunk) { return !failure_ && stream->Feed(chunk); });
    if (readFailure) return Fail(*readFailure);
    if (failure_) return Fail(*failure_);
    if (auto error = stream->Finish()) {
      return Fail(InputName(options_) + ", Zeile " + std::to_string(error->line) + ": " +
                  error->message);
    }
    // failure_ is checked again because it may have been set after the check before Finish.
    if (failure_) return Fail(*failure_);
    if (leftOut_ > 0) {
      Say(err_, Count(leftOut_, "Eintrag", "Einträge") +
                    " ohne Name, Vorname, Strasse, PLZ/Ort und Telefon (etwa nur mit E-Mail) "
                    "nicht übernommen.");
    }
    // Checked before series_.Finish, so an input without a usable address writes no file at all.
    if (series_.AddressCount() == 0) return Fail("keine Adresse zu übernehmen");
    if (auto failure = series_.Finish()) return Fail(*failure);
    ReportWritten(options_, series_, err_);
    // Exit 3 means files were written but at least one skip event came from the stream.
    return skippedSome_ ? kSkippedSome : kSuccess;
  }

 private:
  // Only the skip callback marks the run; a notice is said with its line number but leaves the
  // exit code alone.
  ImportEvents Events() {
    return ImportEvents{
        [this](ImportedAddress address) { Take(address); },
        [this](const InputError& skipped) {
          skippedSome_ = true;
          SayAt(skipped);
        },
        [this](const InputError& notice) { SayAt(notice); },
    };
  }

  void SayAt(const InputError& message) {
    Say(err_,
        InputName(options_) + ", Zeile " + std::to_string(message.line) + ": " + message.message);
  }

  // Addresses that arrive after a failure are dropped without fitting or counting. The change note
  // numbers the address by the place it will take over all files, AddressCount() + 1, together
  // with its input line.
  void Take(const ImportedAddress& address) {
    if (failure_) return;
    const std::optional<FittedAddress> fitted = FitAddress(address);
    if (!fitted) {
      ++leftOut_;
      return;
    }
    if (!fitted->changes.empty()) {
      Say(err_, ChangeNote(*fitted, series_.AddressCount() + 1, address.line));
    }
    failure_ = series_.Add(*fitted);
  }

  // When nothing has been written, the message says so. Otherwise the files already written stay,
  // and the message lists them.
  int Fail(const std::string& message) {
    if (series_.Written().empty()) {
      Say(err_, message + "; nichts geschrieben.");
      return kFailed;
    }
    // A failure after 400 addresses: the files written before it stay, and are named.
    Say(err_, message + ".");
    // WriteTable's own failures already end in "geschrieben sind nur" and the file list, so the
    // list is added here only for other failures, to avoid naming the files twice.
    if (message.find("geschrieben sind nur") == std::string::npos) {
      Say(err_, "geschrieben sind nur die Adressen davor:");
      ReportWritten(options_, series_, err_);
    }
    return kFailed;
  }

  const Options& options_;
  std::ostream& err_;
  AddressFileSeries series_;
  std::optional<std::string> failure_;
  int leftOut_ = 0;
  bool skippedSome_ = false;
};

int Import(const Options& options, std::ostream& out, std::ostream& err) {
  return ImportRun(options, out, err).Run();
}

}  // namespace

// A help request returns default Options, which RunConvert treats as the help command. A --help
// after the command wins over everything except an error met earlier in the loop: in "export
// --bogus --help", --bogus is reported.
std::variant<Options, UsageError> ParseArguments(const std::vector<std::string>& arguments) {
  Options options;
  if (arguments.empty()) return UsageError{"export, import oder --help fehlt"};
  const std::string& command = arguments[0];
  if (command == "--help" || command == "-h" || command == "help") return options;
  if (command == "--version") {
    if (arguments.size() > 1) return UsageError{"--version nimmt keine weiteren Argumente"};
    options.command = Command::kVersion;
    return options;
  }
  if (command != "export" && command != "import") {
    return UsageError{"unbekannter Befehl \"" + command + "\" (export oder import)"};
  }
  options.command = command == "export" ? Command::kExport : Command::kImport;
  const std::string formatOption = command == "export" ? "--to" : "--from";
  bool formatGiven = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A value comes either after "=" in the same argument ("--to=csv"; "--to=" gives an empty
    // value) or as the next argument, which is then consumed by advancing i.
    const auto value = [&](const std::string& option) -> std::variant<std::string, UsageError> {
      if (argument.size() > option.size() &&
          argument.compare(0, option.size() + 1, option + "=") == 0) {
        return argument.substr(option.size() + 1);
      }
      if (i + 1 >= arguments.size()) return UsageError{option + " ohne Wert"};
      return arguments[++i];
    };
    // Matches the option alone or followed by "=", so "--top" or "-ofile" is not taken for --to or
    // -o and is rejected as an unknown option.
    const auto isOption = [&](const std::string& option) {
      return argument == option || argument.rfind(option + "=", 0) == 0;
    };
    if (argument == "--help" || argument == "-h") {
      return Options{};
    } else if (isOption(formatOption)) {
      auto name = value(formatOption);
      if (auto* error = std::get_if<UsageError>(&name)) return *error;
      auto format = FormatByName(std::get<std::string>(name), options.command);
      if (auto* error = std::get_if<UsageError>(&format)) return *error;
      options.format = std::get<Format>(format);
      formatGiven = true;
    } else if (isOption("-o") || isOption("--output")) {
      // The value is parsed under the name the argument actually used, so "--output=x" strips
      // "--output=", not "-o=".
      auto path = value(argument.rfind("--output", 0) == 0 ? "--output" : "-o");
      if (auto* error = std::get_if<UsageError>(&path)) return *error;
      options.output = std::get<std::string>(path);
    } else if (argument == "--excel" && command == "export") {
      options.excel = true;
    } else if (argument == "--force") {
      options.force = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return UsageError{"unbekannte Option \"" + argument + "\""};
    } else if (options.input.empty()) {
      options.input = argument;
    } else {
      return UsageError{"mehr als eine Eingabedatei: \"" + argument + "\""};
    }
  }
  // The message suggests vcard and csv only, whichever command is being parsed.
  if (!formatGiven) return UsageError{formatOption + " vcard oder " + formatOption + " csv fehlt"};
  if (options.excel && options.format != Format::kCsv) {
    return UsageError{"--excel gilt nur für --to csv"};
  }
  if (options.input.empty()) return UsageError{"die Eingabedatei fehlt"};
  if (options.command == Command::kImport && options.output.empty()) {
    return UsageError{"-o NEU.KRT fehlt"};
  }
  return options;
}

// Every usage error exits with kWrongUsage and points to --help, before any file is read.
int RunConvert(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
  const auto parsed = ParseArguments(arguments);
  if (const auto* error = std::get_if<UsageError>(&parsed)) {
    Say(err, error->message + ". Hilfe: krt-convert --help");
    return kWrongUsage;
  }
  const Options& options = std::get<Options>(parsed);
  switch (options.command) {
    case Command::kHelp:
      out << kHelpBeforeCharsetReader << kCharsetReader << kHelpAfterCharsetReader;
      return kSuccess;
    case Command::kExport:
      return Export(options, out, err);
    case Command::kImport:
      return Import(options, out, err);
    case Command::kVersion:
      // KRT_VERSION is pasted into the literal, so it must expand to a string literal.
      out << "krt-convert (K.R.T.) " KRT_VERSION "\n";
      return kSuccess;
  }
  // Reached only for a command value outside the enum's cases.
  return kFailed;
}

}  // namespace krt::convert
