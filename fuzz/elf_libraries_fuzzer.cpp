// Program files the user names: the ELF headers read to decide whether a
// started program is a windowed one.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "commands/elf_libraries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ElfByteReader read = [&](std::uint64_t offset, std::size_t count, void* out) {
        if (offset > size || count > size - offset) return false;
        std::memcpy(out, data + offset, count);
        return true;
    };
    if (const auto libraries = ElfNeededLibraries(read)) (void)NeedsDisplayLibrary(*libraries);
    return 0;
}
