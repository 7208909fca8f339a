// The record display blocks with which the search, deletion and change dialogs show the
// address in hand and clear it again, and the other pieces of screen those three dialogs share:
// the name prompt, the clearing of questions, the not-found message and the one-key prompts.
// All of them write into the current window at positions relative to it.
#pragma once

#include <string>
#include <string_view>

#include "program/program.h"

namespace krt {

// The run position (loopIndex) and the five texts of the address at browseCursor, rows 4 to 15.
void ShowAddress(Program& program);
// 32 blanks over each of the name prompt, its underline and the typed name.
void ClearPromptLines(Program& program);
// 22 blanks from column 13 over each of the five values of ShowAddress.
void ClearFieldValues(Program& program);

void WriteTextAt(Console& console, int column, int row, std::string_view text);
// `count` blanks at (column, row), followed by a line end when `lineEnd` is set.
void WriteBlanksAt(Console& console, int column, int row, int count, bool lineEnd);

// Blanks over a three-row question at (3,3), (3,5) and (3,7), without line ends.
void ClearQuestion(Program& program);
// Blanks over the name prompt (39), its underline and the typed name (32 each), before an
// address of a run is shown.
void ClearNamePrompt(Program& program);
// Writes the prompt at (3,3) and the underline at (5,6), reads the name at (6,5) (cut to 30
// characters) and hides the cursor. The caller shows the cursor beforehand.
std::string ReadRunName(Program& program, std::string_view prompt);
// " Den Eintrag <name> nicht gefunden." and `trailingBlanks` blanks at (2,3), then a line end.
void WriteNotFound(Program& program, std::string_view name, int trailingBlanks);
// Writes the prompt at (3,18) and reads one key into lastKey; any key goes on.
void PromptForAnyKey(Program& program, std::string_view prompt);
// Writes the question at (3,18) and waits for j or n.
void AskAboutShownAddress(Program& program, std::string_view question);

}  // namespace krt
