// Address files: reading and writing a full file of 400 addresses, saving one to disk, and the
// load dialog with 10,000 files in the directory, up to its name prompt.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "book/address_file.h"
#include "console/scripted_console.h"
#include "files/load_dialog.h"
#include "posix/posix_file_system.h"
#include "program/program.h"
#include "shell/main_menu.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

std::string Numbered(std::string_view prefix, int number, std::string_view suffix = "") {
  std::string text(prefix);
  text += std::to_string(number);
  text += suffix;
  return text;
}

// 400 addresses with texts of typical length.
std::unique_ptr<krt::AddressTable> FullTable() {
  auto table = std::make_unique<krt::AddressTable>();
  while (table->AppendAddress()) {
    const int n = table->RecordCount();
    const std::string texts[] = {Numbered("Mustermann-", n), "Erika", Numbered("Hauptstrasse ", n),
                                 "12345 Musterstadt", Numbered("0221 / 123 45 ", n)};
    for (int k = 0; k < 5; ++k) table->SetText(table->RecordCount(), k, texts[k]);
  }
  return table;
}

void FillWithAddressFiles(const fs::path& directory, int count) {
  for (int i = 1; i <= count; ++i) {
    std::ofstream(directory / Numbered("F", 100000 + i, ".KRT")) << "A\r\n";
  }
}

class NoPrinterPorts : public krt::PrinterPorts {
 public:
  std::unique_ptr<krt::PrinterChannel> OpenTextWrite(std::string_view) override { return nullptr; }
};

void BM_ReadAddressFile400(benchmark::State& state) {
  const std::string bytes = krt::WriteAddressFile(*FullTable());
  auto table = std::make_unique<krt::AddressTable>();
  for (auto _ : state) {
    krt::ReadAddressFile(bytes, *table);
    benchmark::DoNotOptimize(table->RecordCount());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_ReadAddressFile400);

void BM_WriteAddressFile400(benchmark::State& state) {
  const auto table = FullTable();
  std::size_t size = 0;
  for (auto _ : state) {
    const std::string bytes = krt::WriteAddressFile(*table);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WriteAddressFile400);

// A whole safe save on disk: temporary file, flush, backup of the old file, rename, directory
// flush.
void BM_SaveFile400(benchmark::State& state) {
  const krt::testing::ScratchDirectory directory("bench");
  krt::PosixFileSystem files(directory.Path());
  const std::string bytes = krt::WriteAddressFile(*FullTable());
  for (auto _ : state) {
    if (!files.SaveFile("MEIER.KRT", bytes).Ok()) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_SaveFile400)->Unit(benchmark::kMillisecond);

void BM_FindAddressFiles10000(benchmark::State& state) {
  const krt::testing::ScratchDirectory directory("bench");
  FillWithAddressFiles(directory.Path(), 10000);
  krt::PosixFileSystem files(directory.Path());
  for (auto _ : state) {
    const auto names = files.FindAddressFiles();
    if (names.size() != 10000) state.SkipWithError("listing incomplete");
  }
}
BENCHMARK(BM_FindAddressFiles10000)->Unit(benchmark::kMillisecond);

// From the menu's Enter to the dialog waiting for the first key of the name: frame, directory,
// listing of all 10,000 names and the input line.
void BM_LoadDialogToPrompt10000(benchmark::State& state) {
  const krt::testing::ScratchDirectory directory("bench");
  FillWithAddressFiles(directory.Path(), 10000);
  krt::PosixFileSystem files(directory.Path());
  NoPrinterPorts ports;
  for (auto _ : state) {
    krt::ScriptedConsole console;
    krt::Program program(console, files, ports);
    try {
      krt::RunLoadDialog(program);
      state.SkipWithError("the dialog did not wait for a name");
    } catch (const krt::ScriptExhausted&) {
    }
  }
}
BENCHMARK(BM_LoadDialogToPrompt10000)->Unit(benchmark::kMillisecond);

}  // namespace
