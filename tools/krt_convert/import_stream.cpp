#include "krt_convert/import_stream.h"

#include <optional>
#include <utility>

#include "krt_convert/phone_book.h"
#include "krt_convert/unicode_text.h"
#include "krt_convert/vcard.h"

namespace krt::convert {

namespace {

void Hand(ParsedInput parsed, const ImportEvents& events) {
  for (auto& address : parsed.addresses) events.address(std::move(address));
  for (const auto& skipped : parsed.skipped) events.skipped(skipped);
  for (const auto& notice : parsed.notices) events.notice(notice);
}

// The text of a line without blanks and tabs around it, in capitals, if it begins with BEGIN:
// or is END:VCARD.
std::string Marker(std::string_view line) {
  const auto first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::string_view text = line.substr(first, line.find_last_not_of(" \t") - first + 1);
  std::string upper = AsciiUpper(text.substr(0, 6));
  if (upper == "BEGIN:") return AsciiUpper(text);
  return upper == "END:VC" ? AsciiUpper(text) : std::string();
}

class CardStream : public ImportStream {
 public:
  explicit CardStream(ImportEvents events) : events_(std::move(events)) {}

  bool Feed(std::string_view bytes) override {
    if (text_) {
      piece_ += text_->Feed(bytes);
      CutFinishedCards(false);
    } else {
      piece_ += bytes;
      if (piece_.size() >= Utf16Stream::kDecidingBytes) Decide();
    }
    return true;
  }

  std::optional<InputError> Finish() override {
    if (!text_) Decide();
    piece_ += text_->Finish();
    CutFinishedCards(true);
    ParsedInput parsed = ParseVcardPiece(piece_, pieceLine_);
    piece_.clear();
    if (parsed.error) {
      // No card anywhere: the input is no vCard file. After cards, the rest is left out.
      if (!sawCard_) return parsed.error;
      events_.skipped(*parsed.error);
      return std::nullopt;
    }
    Hand(std::move(parsed), events_);
    return std::nullopt;
  }

 private:
  // UTF-16, with or without its mark, shows itself in its first bytes; it is cut into cards
  // as the UTF-8 it becomes, which is what the whole-file reader reads. The pieces are read
  // as they are: converted again, a piece holding many U+0000 could pass for UTF-16.
  void Decide() {
    text_.emplace(piece_);
    piece_ = text_->Feed(std::exchange(piece_, {}));
    if (piece_.starts_with("\xEF\xBB\xBF")) piece_.erase(0, 3);
    CutFinishedCards(false);
  }

  // Reads every piece that ends before a BEGIN:VCARD outside a card; at the input's end also a
  // last line without its line end. A line counts as BEGIN or END only where it cannot be
  // part of a longer one: the line after it is not folded onto it, and the line before it
  // does not end in a quoted-printable soft break. Where in doubt no cut is made, which only
  // makes a piece longer.
  void CutFinishedCards(bool atEnd) {
    std::size_t pieceStart = 0;
    while (true) {
      const std::size_t end = piece_.find_first_of("\r\n", scanned_);
      if (end == std::string::npos) break;
      // A CR at the end of what came so far may yet be followed by its LF.
      if (piece_[end] == '\r' && end + 1 == piece_.size() && !atEnd) break;
      const std::size_t next =
          end + (piece_[end] == '\r' && end + 1 < piece_.size() && piece_[end + 1] == '\n' ? 2 : 1);
      const std::string_view line = std::string_view(piece_).substr(scanned_, end - scanned_);
      std::string marker = Marker(line);
      if (!marker.empty()) {
        if (next == piece_.size() && !atEnd) break;  // whether the next line is folded onto it
        const bool folded = next < piece_.size() && (piece_[next] == ' ' || piece_[next] == '\t');
        if (folded || afterSoftBreak_) marker.clear();
      }
      // Any BEGIN opens a part the reader closes only with END:VCARD; counting all of them
      // keeps a cut from ever falling inside a card, at worst it makes a piece longer.
      if (marker.starts_with("BEGIN:")) {
        if (marker == "BEGIN:VCARD" && depth_ == 0 && cardInPiece_) {
          ReadPiece(pieceStart, scanned_);
          pieceStart = scanned_;
        }
        ++depth_;
        cardInPiece_ = true;
      } else if (marker == "END:VCARD" && depth_ > 0) {
        --depth_;
      }
      afterSoftBreak_ = line.ends_with('=');
      ++linesInPiece_;
      scanned_ = next;
    }
    piece_.erase(0, pieceStart);
    scanned_ -= pieceStart;
  }

  void ReadPiece(std::size_t from, std::size_t to) {
    // The lines of the piece but the BEGIN:VCARD that starts the next one.
    const int lines = linesInPiece_;
    ParsedInput parsed =
        ParseVcardPiece(std::string_view(piece_).substr(from, to - from), pieceLine_);
    if (parsed.error) {
      events_.skipped(*parsed.error);
    } else {
      sawCard_ = true;
    }
    Hand(std::move(parsed), events_);
    pieceLine_ += lines;
    linesInPiece_ = 0;
    cardInPiece_ = false;
  }

  ImportEvents events_;
  std::string piece_;        // the bytes not read yet
  std::size_t scanned_ = 0;  // where the next line of piece_ begins
  int pieceLine_ = 1;        // the number of the piece's first line
  int linesInPiece_ = 0;     // whole lines scanned in the piece
  int depth_ = 0;
  bool cardInPiece_ = false;
  bool afterSoftBreak_ = false;      // the line before ends in '='
  bool sawCard_ = false;             // a piece before the last one was read as vCards
  std::optional<Utf16Stream> text_;  // once the first bytes decided whether they are UTF-16
};

class ContactStream : public ImportStream {
 public:
  explicit ContactStream(ImportEvents events)
      : events_(std::move(events)), reader_(events_.address) {}

  bool Feed(std::string_view bytes) override { return reader_.Feed(bytes); }
  std::optional<InputError> Finish() override { return reader_.Finish(); }

 private:
  ImportEvents events_;
  PhoneBookReader reader_;
};

}  // namespace

std::unique_ptr<ImportStream> VcardStream(ImportEvents events) {
  return std::make_unique<CardStream>(std::move(events));
}

std::unique_ptr<ImportStream> PhoneBookStream(ImportEvents events) {
  return std::make_unique<ContactStream>(std::move(events));
}

}  // namespace krt::convert
