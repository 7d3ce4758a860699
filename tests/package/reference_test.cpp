// The generated reference and syntax files against the catalogue itself:
// each command of the engine appears in each of them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/catalogue.h"
#include "engine/macro_line.h"
#include "reference_model.h"
#include "reference_text.h"

namespace {

std::string ReadGenerated(const std::string& name) {
    std::ifstream file(std::string(VESK_REFERENCE_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct GeneratedFile {
    const char* name;
    const char* before;  // what surrounds a command's name there
    const char* after;
    bool wordsOnly;  // editors colour only names that are words
};

bool IsWord(const std::string& name) {
    return name.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
           std::string::npos;
}

// How the manual page writes a name: roff wants "\-" for a hyphen.
std::string AsWritten(const GeneratedFile& file, std::string name) {
    if (std::string(file.name).ends_with(".7"))
        for (std::size_t at = name.find('-'); at != std::string::npos; at = name.find('-', at + 2))
            name.replace(at, 1, "\\-");
    return name;
}

TEST(GeneratedReference, NamesEveryCatalogueCommand) {
    const GeneratedFile files[] = {
        {"orvandel-commands.html", "<section id=\"", "\">", false},
        {"orvandel-commands.7", ".SS ", "\n", false},
        {"orvandel.xml", "<item>", "</item>", true},
        {"vim/syntax/orvandel.vim", "syn keyword ovCommand ", "\n", true},
    };
    for (const GeneratedFile& file : files) {
        const std::string text = ReadGenerated(file.name);
        ASSERT_FALSE(text.empty()) << file.name;
        for (unsigned i = 0; i < GetCommandCount(); ++i) {
            const std::string name = GetCommandByIndex(i)->name;
            if (file.wordsOnly && !IsWord(name)) continue;
            EXPECT_NE(text.find(file.before + AsWritten(file, name) + file.after),
                      std::string::npos)
                << name << " is missing from " << file.name;
        }
    }
}

TEST(GeneratedReference, ShowsEachCommandsSignatureAndOptionWords) {
    const std::string html = ReadGenerated("orvandel-commands.html");
    const std::string man = ReadGenerated("orvandel-commands.7");
    for (unsigned i = 0; i < GetCommandCount(); ++i) {
        const OV_COMMAND& record = *GetCommandByIndex(i);
        EXPECT_NE(html.find(record.DescribeSignature()), std::string::npos) << record.name;
    }
    // Option words come from the engine's own lists: a command whose
    // parameter takes words shows them in the page and on the terminal.
    const std::vector<ReferenceCommand> reference = BuildReference();
    const ReferenceCommand* command = FindReferenceCommand(reference, "AddList");
    ASSERT_NE(command, nullptr);
    ASSERT_EQ(command->parameters.size(), 2u);
    EXPECT_EQ(command->parameters[1].optionWords,
              (std::vector<std::string>{"Always", "OnlyIfUnique"}));
    EXPECT_TRUE(command->parameters[1].optional);
    EXPECT_NE(html.find("Always, OnlyIfUnique"), std::string::npos);
    EXPECT_NE(man.find("Words: Always, OnlyIfUnique"), std::string::npos);
    EXPECT_NE(FormatCommandText(*command).find("words: Always, OnlyIfUnique"), std::string::npos);
}

TEST(GeneratedReference, ExamplesPassTheSyntaxCheck) {
    // An example that the engine refuses would teach the wrong thing.
    for (const ReferenceCommand& command : BuildReference()) {
        if (command.editorWizard) {
            EXPECT_EQ(command.example, "") << command.name;
            continue;
        }
        int code = 0;
        EXPECT_TRUE(CheckSyntax(command.example, code)) << command.example << ": " << code;
    }
}

}  // namespace
