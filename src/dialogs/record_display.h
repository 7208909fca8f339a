// The record display blocks with which the search, deletion and change dialogs show the
// address in hand and clear it again, and the other pieces of screen those three dialogs share:
// the name prompt, the clearing of questions, the question about the address shown and the
// message of a name run that found nothing. All of them write into the current window at
// positions relative to it.
#pragma once

#include <string>
#include <string_view>

#include "book/address_run.h"
#include "console/console.h"
#include "ui/writing.h"

namespace krt {

// Where the question about the address shown, or a one-key prompt, stands.
constexpr At kRunPromptAt{3, 18};

// "Satznummer : " and the number at (3,4), the five labelled texts at rows 7 to 15.
void ShowAddress(Console& console, int number, AddressTable::Texts texts);
// 32 blanks and a line end over each of the name prompt, its underline and the typed name.
void ClearPromptLines(Console& console);
// The same with 39 blanks over the prompt, before an address of a run is shown.
void ClearNamePrompt(Console& console);
// 22 blanks and a line end from column 13 over each of the five texts of ShowAddress.
void ClearFieldValues(Console& console);
// Blanks over a three-row question at (3,3), (3,5) and (3,7), without line ends.
void ClearQuestion(Console& console);

// Writes the prompt at (3,3) and the underline at (5,6), reads the name at (6,5) (cut to 30
// characters) and hides the cursor.
std::string ReadRunName(Console& console, std::string_view prompt);
// The three-row question at (3,3), (3,5) and (3,7) whether to page through all addresses and
// choose among them, with its second row given; true when the user answers j.
bool AskToChooseWhileBrowsing(Console& console, std::string_view secondLine);
// Blanks the name prompt, shows the address in hand with its run position and writes the
// question at (3,18); true when the user answers j.
bool AskAboutShownAddress(Console& console, const AddressRun& run, std::string_view question);
// What a name run that showed nothing leaves: the underline (`underlineBlanks` wide) and the
// typed name blanked, the not-found message at (2,3) ending in `trailingBlanks` blanks, and
// the prompt at (3,18), which waits for any key.
void ReportNameNotFound(Console& console, std::string_view name, int underlineBlanks,
                        int trailingBlanks, std::string_view prompt);

}  // namespace krt
