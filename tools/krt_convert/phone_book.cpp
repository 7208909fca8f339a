/*
 * Converts between the router's XML phone book and the program's addresses, in both directions.
 * Reading feeds bytes to an expat parser whose start, end and text callbacks drive
 * PhoneBookReader::State. The state tracks element depth and collects the text of realName and
 * number elements inside the outermost contact; at that contact's end tag it builds one
 * ImportedAddress and hands it to the callback at once. Feed may be called any number of times
 * before Finish, and the first problem found is kept and reported by Finish. Writing builds the
 * whole XML text in memory, one contact per non-empty address, and collects notes on what the
 * phone book cannot hold.
 */
#include "krt_convert/phone_book.h"

#include <expat.h>

#include <cstring>
#include <utility>

#include "text/cp437.h"
#include "text/utf8.h"

namespace krt::convert {

namespace {

// Longer texts are cut when they are fitted anyway; keeping more would let one huge element
// take memory without bound.
constexpr std::size_t kTextKept = 4096;

// Lets unique_ptr release the parser with expat's own free function.
struct ParserDeleter {
  void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

struct Number {
  std::string text;
  std::string type;
  bool preferred = false;
};

// Any type that starts with "fax" counts, so "fax_work" is a fax.
bool IsFax(const Number& number) {
  return number.type.rfind("fax", 0) == 0;
}

// Expat hands on nothing but well-formed UTF-8, whatever the file's encoding; only a text cut
// at kTextKept may end inside a character, which is dropped.
std::u32string Decode(std::string_view bytes) {
  // A decoded piece whose status is not kCharacter adds nothing; each step still advances by the
  // decoded length.
  std::u32string text;
  while (!bytes.empty()) {
    const utf8::Decoded first = utf8::DecodeFirst(bytes);
    if (first.status == utf8::Status::kCharacter) text += first.codePoint;
    bytes.remove_prefix(first.length);
  }
  return text;
}

// Trims spaces, tabs, CR and LF from both ends; a text made only of these gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The number the phones dial first: the preferred one, else the first that is no fax.
std::string ChosenNumber(const std::vector<Number>& numbers) {
  // Example: fax_work, mobile and home with none preferred give the mobile number; a list of only
  // faxes gives the first fax; an empty list gives an empty text.
  for (const auto& number : numbers) {
    if (number.preferred) return number.text;
  }
  for (const auto& number : numbers) {
    if (!IsFax(number)) return number.text;
  }
  return numbers.empty() ? std::string() : numbers.front().text;
}

}  // namespace

// Everything the expat callbacks share between calls; the parser's user data points here.
struct PhoneBookReader::State {
  std::function<void(ImportedAddress)> take;
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser;
  std::optional<InputError> problem;
  // Set by the first element of the document, whatever its name; Finish relies on it to recognise
  // an input without any element.
  bool sawRoot = false;
  // The contact being read.
  int depth = 0;         // of the element now open
  // Depth of the outermost open contact; a contact element nested inside it is ignored while this
  // is nonzero.
  int contactDepth = 0;  // 0: outside a contact
  int contactLine = 0;
  std::string realName;
  // While a number's text is collected, collecting points at numbers.back().text; no number is
  // pushed while collecting is set, so that pointer into the vector stays valid.
  std::vector<Number> numbers;
  // The text of the element being collected, if any.
  std::string* collecting = nullptr;
  // Depth of the element whose text is collected, so that only its own end tag, not a child's,
  // stops collecting.
  int collectingDepth = 0;

  // Keeps only the first message and halts expat without the option to resume, so the running
  // XML_Parse call returns an error.
  void Stop(int line, std::string message) {
    if (!problem) problem = InputError{line, std::move(message)};
    XML_StopParser(parser.get(), XML_FALSE);
  }

  int Line() const { return static_cast<int>(XML_GetCurrentLineNumber(parser.get())); }

  void Start(std::string_view name, const XML_Char** attributes) {
    // Every element counts, so End must decrement depth for each one, the root included.
    ++depth;
    if (depth == 1) {
      sawRoot = true;
      // Either root name is accepted.
      if (name != "phonebooks" && name != "phonebook") {
        Stop(Line(),
             "kein Telefonbuch der FRITZ!Box: <" + std::string(name) + "> statt <phonebooks>");
      }
      return;
    }
    // A new contact starts fresh: the name and numbers of the previous one are cleared, and its
    // start line is kept for the address.
    if (name == "contact" && contactDepth == 0) {
      contactDepth = depth;
      contactLine = Line();
      realName.clear();
      numbers.clear();
    } else if (contactDepth > 0 && collecting == nullptr && name == "realName") {
      realName.clear();
      Collect(&realName);
    } else if (contactDepth > 0 && collecting == nullptr && name == "number") {
      numbers.push_back(NumberOf(attributes));
      Collect(&numbers.back().text);
    }
  }

  void End() {
    // Collecting ends first, then the contact is handed on, then depth drops, so both comparisons
    // see the depth of the element now closing.
    if (collecting != nullptr && depth == collectingDepth) collecting = nullptr;
    if (contactDepth > 0 && depth == contactDepth) {
      contactDepth = 0;
      take(AddressOfContact());
    }
    --depth;
  }

  void Text(std::string_view text) {
    if (collecting == nullptr) return;
    // Expat may deliver one element's text in several calls, hence the append. Example: with 4000
    // bytes already collected, a 200-byte call adds only its first 96.
    collecting->append(text.substr(0, kTextKept - std::min(kTextKept, collecting->size())));
  }

  void Collect(std::string* text) {
    collecting = text;
    collectingDepth = depth;
  }

  static Number NumberOf(const XML_Char** attributes) {
    Number number;
    // Expat passes name/value pairs in one array ending in a null pointer. Only prio "1" marks a
    // number as preferred; any other value, or none, leaves it not preferred.
    for (int k = 0; attributes[k] != nullptr && attributes[k + 1] != nullptr; k += 2) {
      if (std::strcmp(attributes[k], "type") == 0) number.type = attributes[k + 1];
      if (std::strcmp(attributes[k], "prio") == 0) {
        number.preferred = std::strcmp(attributes[k + 1], "1") == 0;
      }
    }
    return number;
  }

  ImportedAddress AddressOfContact() {
    // Numbers that are blank after trimming are removed before one is chosen.
    for (auto& number : numbers) number.text = std::string(TrimBlanks(number.text));
    std::erase_if(numbers, [](const Number& number) { return number.text.empty(); });
    ContactParts parts;
    const std::string_view name = TrimBlanks(realName);
    // At the last comma, so that "Müller, geb. Schulz, Anna" keeps its family name whole.
    const auto comma = name.rfind(',');
    const std::string_view family =
        comma == std::string_view::npos ? std::string_view() : TrimBlanks(name.substr(0, comma));
    const std::string_view given =
        comma == std::string_view::npos ? std::string_view() : TrimBlanks(name.substr(comma + 1));
    // Both halves must be non-empty to split: "Anna," or ", Anna" stays whole as one other name,
    // and so does a name without a comma.
    if (!family.empty() && !given.empty()) {
      parts.family = Decode(family);
      parts.given = Decode(given);
    } else if (!name.empty()) {
      parts.otherNames.push_back(Decode(name));
    }
    // When no number is left, the phone is empty.
    parts.phone = Decode(ChosenNumber(numbers));
    return ComposeAddress(std::move(parts), contactLine);
  }
};

namespace {

// The message carries expat's own description of its error code.
std::string XmlProblem(XML_Parser parser) {
  return std::string("kein gültiges XML (") + XML_ErrorString(XML_GetErrorCode(parser)) + ")";
}

// These callbacks cast the user data set in the constructor back to State.
void OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  static_cast<PhoneBookReader::State*>(data)->Start(name, attributes);
}

void OnEnd(void* data, const XML_Char* /*name*/) {
  static_cast<PhoneBookReader::State*>(data)->End();
}

void OnText(void* data, const XML_Char* text, int length) {
  static_cast<PhoneBookReader::State*>(data)->Text(
      std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace

// State lives on the heap, so the pointer given to expat as user data keeps its address for the
// reader's whole lifetime.
PhoneBookReader::PhoneBookReader(std::function<void(ImportedAddress)> take)
    : state_(std::make_unique<State>()) {
  state_->take = std::move(take);
  // No encoding given: the file's own declaration, else UTF-8 or UTF-16 by its first bytes.
  state_->parser.reset(XML_ParserCreate(nullptr));
  XML_SetUserData(state_->parser.get(), state_.get());
  XML_SetElementHandler(state_->parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(state_->parser.get(), OnText);
}

// Defined here, where State is complete, as unique_ptr<State> needs in order to delete it.
PhoneBookReader::~PhoneBookReader() = default;

bool PhoneBookReader::Feed(std::string_view bytes) {
  // Once a problem is known, no more bytes go to the parser.
  if (state_->problem) return false;
  // Expat takes an int's worth at a time.
  constexpr std::size_t kPiece = 1 << 20;
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, kPiece);
    bytes.remove_prefix(piece.size());
    // A failed call, including one halted by Stop, ends the loop, and the remaining pieces are not
    // parsed.
    if (XML_Parse(state_->parser.get(), piece.data(), static_cast<int>(piece.size()), XML_FALSE) !=
        XML_STATUS_OK) {
      break;
    }
  }
  // A halt by Stop has already set the problem, so this records only an error expat found itself,
  // at the current line.
  if (!state_->problem && XML_GetErrorCode(state_->parser.get()) != XML_ERROR_NONE) {
    state_->problem = InputError{state_->Line(),
                                 std::string("kein gültiges XML (") +
                                     XML_ErrorString(XML_GetErrorCode(state_->parser.get())) + ")"};
  }
  return !state_->problem;
}

std::optional<InputError> PhoneBookReader::Finish() {
  // An empty final call tells expat that the input ends, so an element that is still open becomes
  // an error now.
  if (!state_->problem && XML_Parse(state_->parser.get(), "", 0, XML_TRUE) != XML_STATUS_OK) {
    state_->problem = InputError{state_->Line(), XmlProblem(state_->parser.get())};
  }
  // Whatever expat says of a file that never began an element (empty, a vCard), this says
  // more.
  if (!state_->sawRoot) {
    state_->problem = InputError{1, "kein Telefonbuch der FRITZ!Box (<phonebooks> fehlt)"};
  }
  return state_->problem;
}

ParsedInput ParsePhoneBook(std::string_view bytes) {
  ParsedInput result;
  PhoneBookReader reader(
      [&result](ImportedAddress address) { result.addresses.push_back(std::move(address)); });
  reader.Feed(bytes);
  if (auto problem = reader.Finish()) {
    // All or nothing: contacts handed on before the error are dropped, so the result holds either
    // all addresses or only the error.
    result.addresses.clear();
    result.error = std::move(problem);
  }
  return result;
}

// ---- Writing ----

namespace {

// Escapes the characters that are special in XML text and attribute values; every other byte,
// including each byte of a multi-byte UTF-8 sequence, passes unchanged.
void AppendEscaped(std::string& out, std::string_view utf8) {
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// Only spaces count as blank here; an empty text is blank as well.
bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// "Name, Vorname", the one of them there is, else the first text that is not blank.
std::string RealName(AddressTable::Texts address) {
  // Example: surname "Meier" and first name "Anna" give "Meier, Anna"; "Meier" alone gives
  // "Meier", since the empty part adds nothing.
  const std::string surname = Trimmed(address[AddressTable::kSurname]);
  const std::string firstName = Trimmed(address[AddressTable::kFirstName]);
  if (!surname.empty() && !firstName.empty()) return surname + ", " + firstName;
  if (!surname.empty() || !firstName.empty()) return surname + firstName;
  // Without either name, the phone, then the street, then postcode and city supply the name, in
  // that order.
  for (const int k : {AddressTable::kPhone, AddressTable::kStreet, AddressTable::kPostcodeCity}) {
    if (!IsBlankText(address[k])) return Trimmed(address[k]);
  }
  return {};
}

// The table's texts are code page 437 and are converted to UTF-8 before escaping, to match the
// encoding the XML declaration names.
void AppendContact(std::string& out, AddressTable::Texts address, int id) {
  out += "<contact>\n<category>0</category>\n<person>\n<realName>";
  AppendEscaped(out, Cp437ToUtf8(RealName(address)));
  out += "</realName>\n</person>\n";
  const std::string phone = Trimmed(address[AddressTable::kPhone]);
  // A contact without a phone gets an empty telephony element with nid 0; otherwise nid 1 matches
  // its one number.
  if (phone.empty()) {
    out += "<telephony nid=\"0\" />\n";
  } else {
    out += "<telephony nid=\"1\">\n<number type=\"home\" prio=\"1\" id=\"0\">";
    AppendEscaped(out, Cp437ToUtf8(phone));
    out += "</number>\n</telephony>\n";
  }
  // The record number serves as uniqueid, so the ids are distinct within one export.
  out += "<services />\n<setup />\n<uniqueid>" + std::to_string(id) + "</uniqueid>\n</contact>\n";
}

}  // namespace

PhoneBookExport ExportPhoneBook(const AddressTable& table) {
  PhoneBookExport result;
  result.bytes =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<phonebooks>\n<phonebook name=\"K.R.T.\">\n";
  int withPlace = 0;
  // Records are numbered from 1 up to RecordCount.
  for (int record = 1; record <= table.RecordCount(); ++record) {
    const AddressTable::Texts address = table.Address(record);
    // An address with no name and no text in phone, street or postcode and city gives no contact,
    // and a note names its record.
    if (RealName(address).empty()) {
      result.notes.push_back("Adresse " + std::to_string(record) + " ist leer: kein Kontakt");
      continue;
    }
    // Only exported contacts are counted; the one note on them is added after all records, in
    // singular or plural form.
    if (!IsBlankText(address[AddressTable::kStreet]) ||
        !IsBlankText(address[AddressTable::kPostcodeCity])) {
      ++withPlace;
    }
    AppendContact(result.bytes, address, record);
    ++result.contactCount;
  }
  result.bytes += "</phonebook>\n</phonebooks>\n";
  if (withPlace > 0) {
    result.notes.push_back(
        std::to_string(withPlace) + (withPlace == 1 ? " Adresse hat" : " Adressen haben") +
        " Strasse oder PLZ/Ort; das Telefonbuch der FRITZ!Box hat dafür kein Feld, sie "
        "bleiben weg");
  }
  return result;
}

}  // namespace krt::convert
