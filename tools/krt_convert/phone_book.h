// The phone book of the FRITZ!Box, the home router whose phones dial from it: an XML file
// <phonebooks><phonebook><contact>, each contact with one name (<person><realName>) and its
// numbers (<telephony><number type="home|mobile|work|fax_work" prio="1">). It has no postal
// address. The router writes it on export from its web interface and reads it on import.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/address_table.h"
#include "krt_convert/imported_address.h"

namespace krt::convert {

struct PhoneBookExport {
  std::string bytes;               // UTF-8 XML, as the router's own export
  std::vector<std::string> notes;  // what the phone book cannot hold
  int contactCount = 0;
};

// One contact per address that has a name or a phone: realName "Name, Vorname" (the router
// sorts by it, so by the family name), else the one of them there is, else the first text
// that is not blank; the phone as its one number, of type "home" with priority. Street and
// PLZ/Ort have no place in it; a note says how many addresses had them.
PhoneBookExport ExportPhoneBook(const AddressTable& table);

// Reads a phone book piece by piece with expat and hands on each contact as soon as its end
// tag has come, so that a phone book of any size takes no more memory than one contact.
// Name: a realName "Family, Given" is split at its last comma, any other is the contact's
// full name; phone: the number with prio="1", else the first that is no fax, else the first.
class PhoneBookReader {
 public:
  explicit PhoneBookReader(std::function<void(ImportedAddress)> take);
  ~PhoneBookReader();
  PhoneBookReader(const PhoneBookReader&) = delete;
  PhoneBookReader& operator=(const PhoneBookReader&) = delete;

  // Takes the next bytes; false once the input is no phone book (Finish says why).
  bool Feed(std::string_view bytes);
  // The input ends here: nothing, or what makes it no phone book, with its line.
  std::optional<InputError> Finish();

  struct State;  // what the expat handlers build up

 private:
  std::unique_ptr<State> state_;
};

// The whole phone book at once.
ParsedInput ParsePhoneBook(std::string_view bytes);

}  // namespace krt::convert
