/*
 * Builds the dialogs' shared screen pieces from the console's window, colour and frame calls. Each
 * drawing helper first makes its window current, so later writes land in it. The prompts write
 * text and then block on ReadKey or ReadLine. ShowMessage is the one timed piece: it draws, pauses
 * and clears.
 */
#include "ui/dialog_kit.h"

#include "text/cp437.h"
#include "ui/frames.h"

namespace krt {

namespace {

// The number of dashes in ReadNameAt's underline.
constexpr int kUnderlineLength = 25;

}  // namespace

void SelectDialogArea(Console& console) {
  console.SetWindow(kDialogArea);
}

void SelectDialogInside(Console& console) {
  console.SetWindow(kDialogInside);
}

void DrawFramedWindow(Console& console, const Window& area) {
  console.SetWindow(area);
  UseNormalColours(console);
  // The clear comes after the colours are set and before the frame is drawn, so it does not wipe
  // the frame.
  console.ClearWindow();
  DrawWindowFrame(console);
}

void DrawDialogFrame(Console& console) {
  DrawFramedWindow(console, kDialogArea);
}

void DrawSmallBox(Console& console, int width) {
  DrawFrame(console, FrameBox{1, 1, width, 3}, kDoubleLines);
}

void DrawMessageBox(Console& console) {
  console.SetWindow(kMessageBox);
  UseNormalColours(console);
  console.ClearWindow();
  DrawSmallBox(console, 39);
}

void ShowMessage(Console& console, int column, std::string_view text) {
  DrawMessageBox(console);
  WriteTextAt(console, column, 2, text);
  console.Pause(kMessageMilliseconds);
  console.ClearWindow();
}

std::uint8_t WaitForYesNo(Console& console) {
  for (;;) {
    const std::uint8_t key = console.ReadKey();
    // Only lower-case j and n end the wait; capital J and N are read and dropped like any other
    // key.
    if (key == 'j' || key == 'n') return key;
  }
}

std::uint8_t AskYesNoAt(Console& console, At at, std::string_view question) {
  WriteTextAt(console, at.column, at.row, question);
  return WaitForYesNo(console);
}

std::string PressAnyKeyText() {
  return "Bitte Taste drücken..."_cp;
}

std::uint8_t PromptForAnyKey(Console& console, At at, std::string_view prompt) {
  WriteTextAt(console, at.column, at.row, prompt);
  return console.ReadKey();
}

std::string ReadNameAt(Console& console, const NameInput& where, std::string_view prompt,
                       std::size_t limit) {
  WriteTextAt(console, where.prompt.column, where.prompt.row, prompt);
  WriteTextAt(console, where.underline.column, where.underline.row,
              std::string(kUnderlineLength, '-'));
  console.WriteLineEnd();
  console.ShowCursor();
  console.MoveCursor(where.input.column, where.input.row);
  // ReadLine's limit caps the typed name, and the cursor is visible only while this read lasts.
  std::string name = console.ReadLine(limit);
  console.HideCursor();
  return name;
}

void WriteNotFound(Console& console, At at, std::string_view name, int trailingBlanks) {
  WriteTextAt(console, at.column, at.row, " Den Eintrag ");
  console.WriteText(name);
  console.WriteText(" nicht gefunden.");
  // The trailing blanks cover whatever a longer text earlier left on that row.
  console.WriteText(std::string(trailingBlanks, ' '));
  console.WriteLineEnd();
}

}  // namespace krt
