#include "krt_convert/import_stream.h"

#include <algorithm>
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

  // Reads every piece that ends before a BEGIN:VCARD outside a card. Lines are taken as the
  // whole-file reader takes them: a line that begins with a blank or tab is folded onto the one
  // before. The count of open parts never falls below the whole-file reader's: every BEGIN
  // counts, also one the reader would not take as such (after a quoted-printable soft break,
  // or unfolded either way), and an END:VCARD or a cut only where the line stands alone, so
  // that a cut never falls inside a card; at worst a piece gets longer.
  void CutFinishedCards(bool atEnd) {
    std::size_t pieceStart = 0;
    while (true) {
      const std::size_t end = piece_.find_first_of("\r\n", scanned_);
      if (end == std::string::npos) break;
      // A CR at the end of what came so far may yet be followed by its LF.
      if (piece_[end] == '\r' && end + 1 == piece_.size() && !atEnd) break;
      const std::size_t next =
          end + (piece_[end] == '\r' && end + 1 < piece_.size() && piece_[end + 1] == '\n' ? 2 : 1);
      if (next == piece_.size() && !atEnd) break;  // whether the next line is folded onto it
      const std::string_view line = std::string_view(piece_).substr(scanned_, end - scanned_);
      AddToLogicalLine(line);
      const bool folded = next < piece_.size() && (piece_[next] == ' ' || piece_[next] == '\t');
      if (!folded) EndLogicalLine(pieceStart);
      afterSoftBreak_ = line.ends_with('=');
      ++linesInPiece_;
      scanned_ = next;
    }
    piece_.erase(0, pieceStart);
    scanned_ -= pieceStart;
    logicalStart_ -= std::min(logicalStart_, pieceStart);
  }

  // The line, unfolded as vCard 3.0 and 4.0 do (the continuation's first blank goes) and as
  // vCard 2.1 does (it stays).
  void AddToLogicalLine(std::string_view line) {
    if (logicalLines_++ == 0) {
      logicalStart_ = scanned_;
      startsAfterSoftBreak_ = afterSoftBreak_;
      unfolded_ = line;
      unfoldedWithBlanks_ = line;
      return;
    }
    unfolded_ += line.substr(1);
    unfoldedWithBlanks_ += line;
  }

  void EndLogicalLine(std::size_t& pieceStart) {
    const CardBoundary boundary = BoundaryOf(unfolded_);
    // A line of its own reads the same either way.
    const CardBoundary withBlanks = logicalLines_ > 1 ? BoundaryOf(unfoldedWithBlanks_) : boundary;
    const bool alone = logicalLines_ == 1 && !startsAfterSoftBreak_;
    logicalLines_ = 0;
    const auto isBegin = [](CardBoundary b) {
      return b == CardBoundary::kBeginCard || b == CardBoundary::kBeginOther;
    };
    if (isBegin(boundary) || isBegin(withBlanks)) {
      if (alone && boundary == CardBoundary::kBeginCard && depth_ == 0 && cardInPiece_) {
        ReadPiece(pieceStart, logicalStart_);
        pieceStart = logicalStart_;
      }
      ++depth_;
      cardInPiece_ = true;
    } else if (alone && boundary == CardBoundary::kEndCard && depth_ > 0) {
      --depth_;
    }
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
  bool afterSoftBreak_ = false;  // the line before ends in '='
  // The logical line being read: where it starts, its lines so far, whether the line before it
  // ends in '=', and its text unfolded both ways.
  std::size_t logicalStart_ = 0;
  int logicalLines_ = 0;
  bool startsAfterSoftBreak_ = false;
  std::string unfolded_;
  std::string unfoldedWithBlanks_;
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
