// vCard files: writing version 4.0 for phones and mail programs, reading 2.1, 3.0 and 4.0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "book/address_table.h"
#include "krt_convert/imported_address.h"

namespace krt::convert {

struct VcardExport {
  std::string bytes;               // UTF-8, CRLF, folded at 75 octets
  std::vector<std::string> notes;  // addresses left out
};

// One card per address: a UID, N and FN from the names, ADR from street and postcode/town, TEL
// from the phone; an empty text gives no property. Without surname and first name the card's
// FN is the first of phone, street and postcode/town that is not blank; an address with
// nothing but blanks gives no card. The UID is made from the name of the source file and the
// address's texts, so that every export of the same file gives the same UIDs.
VcardExport ExportVcard(const AddressTable& table, std::string_view source);

// Every card of the file, with the most preferred ADR and TEL of each (PREF, then the first; a
// fax or pager only when there is nothing else; no e-mail address), and the most preferred LABEL
// (or ADR's parameter LABEL of vCard 4.0) where ADR gives no street, postcode or town. Lines
// that are no property, lines outside the cards, unfinished cards and cards in a character set
// that cannot be read are skipped and named. The file may also be UTF-16, with or without a
// byte-order mark.
// `firstLine`: the number of the input's first line, where the bytes are a part of a longer
// input.
ParsedInput ParseVcard(std::string_view bytes, int firstLine = 1);

// A piece of a vCard file as ParseVcard reads it within the whole file: the file's UTF-16
// already converted and its byte-order mark dropped, so the piece is read as it is.
ParsedInput ParseVcardPiece(std::string_view text, int firstLine);

// What a logical line (its folded lines joined) is to the nesting of cards, as the reader takes
// it: the BEGIN of a card, the BEGIN of any other part, the END of a card, or none of these.
// A reader of the file in pieces cuts it where the whole-file reader would see the same.
enum class CardBoundary { kNone, kBeginCard, kBeginOther, kEndCard };
CardBoundary BoundaryOf(std::string_view line);

// The leading 4- or 5-digit postcode of a "PLZ/Ort" text (after any blanks) and the rest after
// the blank that follows it; no postcode, and the whole text as the town, when there is no
// such split.
struct PostcodeCity {
  std::string postcode;
  std::string city;
};
PostcodeCity SplitPostcodeCity(std::string_view text);

}  // namespace krt::convert
