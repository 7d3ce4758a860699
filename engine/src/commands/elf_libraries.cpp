/*
 * Lists the shared libraries a program file names, using only a caller-supplied byte reader. The
 * ELF header is checked first, then every program header is read. The first PT_DYNAMIC segment
 * gives the DT_NEEDED name offsets and the string table's address and size. That address is turned
 * into a file offset through the PT_LOAD segments, so the names can be cut out of the table.
 * ProgramUsesDisplay wraps a file descriptor as the reader and matches the names against toolkit
 * prefixes.
 */
#include "commands/elf_libraries.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>

namespace {

// Bounds far above any real program, so that a damaged file costs little.
constexpr std::uint16_t kMaxProgramHeaders = 512;
constexpr std::uint64_t kMaxDynamicEntries = 8192;
// 16 MiB; a larger DT_STRSZ makes the whole lookup fail rather than allocate that much.
constexpr std::uint64_t kMaxStringTableBytes = 16u << 20;

// The entry size must equal sizeof(Elf64_Phdr), because program headers are read straight into
// that struct; the byte order must match the host, because no fields are swapped.
bool NativeElf64(const Elf64_Ehdr& header) {
    constexpr unsigned char kNativeData =
        __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    return std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
           header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_ident[EI_DATA] == kNativeData &&
           header.e_phentsize == sizeof(Elf64_Phdr) && header.e_phnum <= kMaxProgramHeaders;
}

// The file offset of an address inside a loaded segment.
std::optional<std::uint64_t> FileOffset(const std::vector<Elf64_Phdr>& segments,
                                        std::uint64_t address) {
    // Only file-backed bytes count: with p_vaddr 0x1000, p_offset 0 and p_filesz 0x2000, address
    // 0x1800 maps to offset 0x800, while an address past p_filesz in that segment matches nothing.
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_LOAD || address < segment.p_vaddr) continue;
        const std::uint64_t into = address - segment.p_vaddr;
        if (into < segment.p_filesz) return segment.p_offset + into;
    }
    return std::nullopt;
}

struct DynamicFacts {
    std::vector<std::uint64_t> needed;  // offsets into the string table
    std::uint64_t stringTable = 0;      // its address
    std::uint64_t stringTableSize = 0;
};

// Each entry is 16 bytes, so p_filesz 0x100 gives 16 entries. A DT_NULL ends the walk early, a
// later DT_STRTAB or DT_STRSZ overrides an earlier one, and one failed read fails the whole
// segment.
std::optional<DynamicFacts> ReadDynamic(const ElfByteReader& read, const Elf64_Phdr& dynamic) {
    DynamicFacts facts;
    const std::uint64_t count = dynamic.p_filesz / sizeof(Elf64_Dyn);
    if (count > kMaxDynamicEntries) return std::nullopt;
    for (std::uint64_t i = 0; i < count; ++i) {
        Elf64_Dyn entry{};
        if (!read(dynamic.p_offset + i * sizeof(Elf64_Dyn), sizeof entry, &entry))
            return std::nullopt;
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_NEEDED) facts.needed.push_back(entry.d_un.d_val);
        if (entry.d_tag == DT_STRTAB) facts.stringTable = entry.d_un.d_ptr;
        if (entry.d_tag == DT_STRSZ) facts.stringTableSize = entry.d_un.d_val;
    }
    return facts;
}

// Offsets outside the table are skipped, and strnlen stops a name at the table's end even without
// a closing NUL; table "\0libc.so.6\0" with offset 1 gives "libc.so.6".
std::vector<std::string> NamesAt(const std::string& table, const std::vector<std::uint64_t>& at) {
    std::vector<std::string> names;
    for (const std::uint64_t offset : at) {
        if (offset >= table.size()) continue;
        names.emplace_back(table.c_str() + offset,
                           strnlen(table.c_str() + offset, table.size() - offset));
    }
    return names;
}

}  // namespace

// Nullopt on any failed read or non-native file. Only the first PT_DYNAMIC segment is used, and
// its names keep their order.
std::optional<std::vector<std::string>> ElfNeededLibraries(const ElfByteReader& read) {
    Elf64_Ehdr header{};
    if (!read(0, sizeof header, &header) || !NativeElf64(header)) return std::nullopt;
    std::vector<Elf64_Phdr> segments(header.e_phnum);
    for (std::uint16_t i = 0; i < header.e_phnum; ++i)
        if (!read(header.e_phoff + std::uint64_t{i} * sizeof(Elf64_Phdr), sizeof(Elf64_Phdr),
                  &segments[i]))
            return std::nullopt;
    for (const Elf64_Phdr& segment : segments) {
        if (segment.p_type != PT_DYNAMIC) continue;
        const std::optional<DynamicFacts> facts = ReadDynamic(read, segment);
        if (!facts || facts->stringTableSize > kMaxStringTableBytes) return std::nullopt;
        const std::optional<std::uint64_t> offset = FileOffset(segments, facts->stringTable);
        if (!offset) return std::nullopt;
        // Without DT_STRSZ the size is 0: the empty read succeeds, every offset is skipped, and
        // the list comes out empty.
        std::string table(facts->stringTableSize, '\0');
        if (!read(*offset, table.size(), table.data())) return std::nullopt;
        return NamesAt(table, facts->needed);
    }
    return std::vector<std::string>{};  // a static program
}

// A name matches when it starts with a prefix, so "libgtk-3.so.0" matches "libgtk-"; a name
// shorter than the prefix never matches.
bool NeedsDisplayLibrary(const std::vector<std::string>& libraries) {
    static constexpr std::array<std::string_view, 12> kClientPrefixes = {
        "libX11.so",    "libxcb.so", "libwayland-client.so",
        "libgtk-",      "libgdk-",   "libQt5Gui.so",
        "libQt6Gui.so", "libSDL2",   "libSDL3",
        "libglfw.so",   "libfltk",   "libwx_"};
    for (const std::string& library : libraries)
        for (const std::string_view prefix : kClientPrefixes)
            if (library.compare(0, prefix.size(), prefix) == 0) return true;
    return false;
}

bool ProgramUsesDisplay(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    const ElfByteReader read = [fd](std::uint64_t offset, std::size_t size, void* out) {
        // An offset that does not fit in off_t is refused rather than turned negative; a short
        // pread also counts as failure.
        if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
        return ::pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
    };
    const std::optional<std::vector<std::string>> libraries = ElfNeededLibraries(read);
    ::close(fd);
    // Any failure to open or parse answers false, the same as a program without display libraries.
    return libraries && NeedsDisplayLibrary(*libraries);
}
