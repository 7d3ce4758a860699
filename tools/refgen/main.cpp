// refgen: writes the command reference and the editor syntax files from the
// engine's catalogue, at build time:
//   refgen OUTDIR
// OUTDIR/orvandel-commands.html, OUTDIR/orvandel-commands.7,
// OUTDIR/orvandel.xml (KSyntaxHighlighting), OUTDIR/vim/syntax/orvandel.vim
// and OUTDIR/vim/ftdetect/orvandel.vim.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/version.h"
#include "platform/atomic_file.h"
#include "reference_html.h"
#include "reference_man.h"
#include "syntax_files.h"

namespace {

constexpr int kExitFailed = 1;
// Permissions for each file Write replaces and for each directory it creates.
constexpr mode_t kFileMode = 0644;
constexpr mode_t kDirectoryMode = 0755;

// Both platform calls return 0 on success and an error code otherwise. The directory code goes to
// strerror, while the file code goes to DescribeFileError.
bool Write(const std::filesystem::path& path, const std::string& contents) {
    if (const int code = platform::MakeDirectories(path.parent_path().string(), kDirectoryMode);
        code != 0) {
        std::fprintf(stderr, "refgen: %s: %s\n", path.parent_path().c_str(), std::strerror(code));
        return false;
    }
    if (const int code = platform::ReplaceFileAtomically(path.string(), contents, kFileMode);
        code != 0) {
        std::fprintf(stderr, "refgen: %s: %s\n", path.c_str(),
                     platform::DescribeFileError(code).c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: refgen OUTDIR\n", stderr);
        return kExitFailed;
    }
    const std::filesystem::path out = argv[1];
    // Read once from the catalogue and passed to every writer, so all outputs describe the same
    // commands.
    const std::vector<ReferenceCommand> reference = BuildReference();
    // The && chain stops at the first file that fails, leaving the later ones unwritten. The
    // nested vim paths rely on Write creating their directories.
    const bool written =
        Write(out / "orvandel-commands.html", WriteReferenceHtml(reference)) &&
        Write(out / "orvandel-commands.7", WriteReferenceManPage(reference, ORVANDEL_VERSION)) &&
        Write(out / "orvandel.xml", WriteKSyntaxDefinition(reference)) &&
        Write(out / "vim/syntax/orvandel.vim", WriteVimSyntax(reference)) &&
        Write(out / "vim/ftdetect/orvandel.vim", WriteVimFileTypeDetection());
    return written ? 0 : kExitFailed;
}
