#pragma once
// Which shared libraries a program file asks for (its DT_NEEDED entries), read
// from the ELF headers alone, so that a program can be told to be a windowed
// one before it runs. Only native 64-bit ELF files are understood; anything
// else (a script, another machine's program) answers nothing.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Fills `out` with `size` bytes from `offset` of the file; false past its end.
using ElfByteReader = std::function<bool(std::uint64_t offset, std::size_t size, void* out)>;

std::optional<std::vector<std::string>> ElfNeededLibraries(const ElfByteReader& read);

// True when one of the libraries is an X11, Wayland or GUI toolkit client.
bool NeedsDisplayLibrary(const std::vector<std::string>& libraries);

// The same for a program file on disk; false when it is no readable ELF file.
bool ProgramUsesDisplay(const std::string& path);
