/*
 * Renders the reference as roff for a section 7 manual page: a title line carrying the version,
 * fixed NAME and DESCRIPTION sections, one .SS subsection per command, and a SEE ALSO list. Every
 * text taken from the reference goes through Roff before it is placed on a line.
 */
#include "reference_man.h"

namespace {

// Backslashes doubled, and a line that would start with a control
// character protected.
std::string Roff(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // A backslash becomes \e, which roff prints as a backslash, and a hyphen becomes \-, so
        // that it prints as a plain minus.
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // \& is a zero-width character, so a leading dot or apostrophe is no longer taken as a
    // request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string CommandEntry(const ReferenceCommand& command) {
    std::string page = ".SS " + Roff(command.name) + "\n";
    page += ".B " + Roff(command.signature) + "\n.br\nCategory: " + Roff(command.category) + "\n";
    if (!command.parameters.empty()) {
        page += ".RS\n";
        // Parameters are numbered from 1 with .IP, and .RS and .RE indent them as a block.
        int number = 1;
        for (const ReferenceParameter& parameter : command.parameters) {
            page += ".IP " + std::to_string(number++) + ".\n" + Roff(parameter.kind);
            if (parameter.optional) page += " (optional)";
            if (parameter.resultVariable) page += " (variable that receives the result)";
            if (parameter.nestedCommand) page += " (a command)";
            page += "\n";
            if (!parameter.optionWords.empty()) {
                page += ".br\nWords: ";
                for (std::size_t i = 0; i < parameter.optionWords.size(); ++i)
                    page += (i ? ", " : "") + Roff(parameter.optionWords[i]);
                page += "\n";
            }
        }
        page += ".RE\n";
    }
    page += ".PP\n" + Roff(command.description) + "\n";
    if (!command.example.empty())
        page += ".PP\nExample:\n.RS\n.EX\n" + Roff(command.example) + "\n.EE\n.RE\n";
    return page;
}

}  // namespace

std::string WriteReferenceManPage(const std::vector<ReferenceCommand>& reference,
                                  const std::string& version) {
    std::string page =
        ".TH ORVANDEL\\-COMMANDS 7 \"\" \"orvandel " + Roff(version) + "\" \"Orvandel\"\n";
    page += ".SH NAME\norvandel\\-commands \\- the commands of the Orvandel macro language\n";
    page +=
        ".SH DESCRIPTION\nA macro holds one command per line. Each command below shows its "
        "parameters (optional ones in brackets), the words a parameter accepts, its category "
        "and an example line.\n";
    page += ".SH COMMANDS\n";
    for (const ReferenceCommand& command : reference) page += CommandEntry(command);
    page += ".SH SEE ALSO\n.BR ov (1),\n.BR tidewatch (1)\n";
    return page;
}
