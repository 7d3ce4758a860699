// Telling windowed programs from others by the libraries their files ask for.
#include "commands/elf_libraries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "support/temp_dir.h"

namespace {

// Tests ElfNeededLibraries through Over, which wraps a string as an ElfByteReader. It also tests
// the display checks ProgramUsesDisplay and NeedsDisplayLibrary, on real programs under /usr/bin
// and on files made in a temporary directory. The returned reader holds a reference to bytes, so
// the string must outlive it.
ElfByteReader Over(const std::string& bytes) {
    return [&bytes](std::uint64_t offset, std::size_t size, void* out) {
        // The offset is checked first so the subtraction cannot wrap. With 10 bytes, offset 8 and
        // size 4 is refused because 4 > 2.
        if (offset > bytes.size() || size > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, size);
        return true;
    };
}

TEST(ElfLibraries, ReadsTheLibrariesARealProgramNeeds) {
    const std::string bytes = testsupport::ReadFile("/usr/bin/true");
    const auto libraries = ElfNeededLibraries(Over(bytes));
    ASSERT_TRUE(libraries);
    EXPECT_NE(std::find(libraries->begin(), libraries->end(), "libc.so.6"), libraries->end());
    // Every cut of the file is refused or read, never read past its end.
    for (std::size_t size = 0; size < bytes.size(); size += 97) {
        // Prefixes of 0, 97, 194, and so on, bytes.
        const std::string cut = bytes.substr(0, size);
        (void)ElfNeededLibraries(Over(cut));
    }
}

TEST(ElfLibraries, WindowedProgramsAreToldApart) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("script"), "#!/bin/sh\nxterm\n");
    testsupport::WriteFile(dir.File("half"),
                           testsupport::ReadFile("/usr/bin/xterm").substr(0, 200));
    struct Case {
        std::string path;
        bool windowed;
    };
    const Case cases[] = {
        {"/usr/bin/xterm", true},    {"/usr/bin/true", false},  {"/usr/bin/sh", false},
        {dir.File("script"), false}, {dir.File("half"), false}, {dir.File("missing"), false},
        {dir.Path(), false},
    };
    // Only the complete xterm counts as windowed. A script naming it, a 200-byte cut of it, a
    // missing path and a directory all answer false.
    for (const Case& c : cases) EXPECT_EQ(ProgramUsesDisplay(c.path), c.windowed) << c.path;
    // libxcb.so.1 counts, while a name that only begins like a display library does not.
    EXPECT_TRUE(NeedsDisplayLibrary({"libc.so.6", "libxcb.so.1"}));
    EXPECT_FALSE(NeedsDisplayLibrary({"libc.so.6", "libX11-xcb-not.so"}));
}

}  // namespace
