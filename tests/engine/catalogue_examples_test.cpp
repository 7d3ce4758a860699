// Every command's own example, as its help shows it, passes the syntax
// check: a catalogue row that calls a parameter required while its handler
// treats it as optional refuses the example with error 112.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/catalogue.h"
#include "engine/macro_line.h"

namespace {

std::vector<std::string> Examples() {
    std::ifstream in(COMMAND_EXAMPLES);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST(CatalogueExamples, EveryExamplePassesTheSyntaxCheck) {
    const std::vector<std::string> examples = Examples();
    ASSERT_GT(examples.size(), 100u) << "the examples were not found at " << COMMAND_EXAMPLES;
    for (const std::string& example : examples) {
        const CMacroCommand command(example, false);
        EXPECT_NE(command.GetCommand(), nullptr) << example << " names no command";
        int error = 0;
        EXPECT_TRUE(CheckSyntax(example, error)) << example << ": error " << error;
    }
}

}  // namespace
