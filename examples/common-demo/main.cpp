// A tour of the common library: splits the command lines of a file, counts
// its own runs in the settings store, and lists the ODBC data sources.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/dsn_collection.h"
#include "common/profile.h"
#include "common/string_ex.h"
#include "platform/registry_store.h"

namespace {

// Splits one line into its program and parameter tokens, then prints the program with its
// directory, file name and extension, and each token on its own line.
void ShowCommandLine(const std::string& line) {
    TCommandLine commandLine(line.c_str());
    std::vector<std::string> tokens;
    commandLine.SplitParameters(tokens);
    std::printf("%s\n  program   %s  (dir \"%s\", name \"%s\", ext \"%s\")\n", line.c_str(),
                commandLine.GetProgram().c_str(), commandLine.GetDir().c_str(),
                commandLine.GetFileName().c_str(), commandLine.GetExt().c_str());
    for (const auto& token : tokens) std::printf("  token     %s\n", token.c_str());
}

void ShowSettings() {
    // The stored count defaults to 0, so the first run reads 0 and shows run number 1; each later
    // run adds one to what was saved.
    const int runs = GetProfileInt("Demo", "Runs", 0) + 1;
    // A failed write is only noted in the output; the demo goes on.
    const bool saved = WriteProfileInt("Demo", "Runs", runs);
    std::printf("\nsettings  %s\n  run number %d%s\n",
                platform::registry::HiveFilePath(platform::registry::Hive::CurrentUser).c_str(),
                runs, saved ? "" : " (could not be saved)");
    std::printf("  KeyDelay %d, StepDelay %d, ErrorLog \"%s\"\n",
                GetProfileInt("System", "KeyDelay", 1), GetProfileInt("System", "StepDelay", 10),
                GetProfileString("System", "ErrorLog", "error.log").c_str());
}

void ShowDataSources() {
    CDSNCollection sources;
    std::printf("\nODBC data sources\n");
    // Listing stops at the first empty name, so an empty name also ends it when there are no
    // sources.
    for (std::string name = sources.GetFirstDSNName(CDSNCollection::kAll); !name.empty();
         name = sources.GetNextDSNName())
        std::printf("  %s\n", name.c_str());
    // The collection's error message is printed after the loop whether or not any sources were
    // found.
    std::printf("  (%s)\n", sources.GetErrorMessage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : "examples/commandlines.txt";
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "common-demo: cannot open %s\n", path.c_str());
        return 1;
    }
    for (std::string line; std::getline(in, line);) {
        CStringEx text(line);
        // The short-circuit means text[0] is only read when the trimmed line is not empty.
        if (text.AllTrim().empty() || text[0] == '#') continue;
        ShowCommandLine(text);
    }
    ShowSettings();
    ShowDataSources();
    // Returns 0 even when the run count could not be saved.
    return 0;
}
