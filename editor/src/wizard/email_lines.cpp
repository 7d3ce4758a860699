/*
 * Turns the filled e-mail fields into macro lines. Each non-empty field gives one setter call with
 * its value in double quotes. The attachments are cleared and then added one per line, and
 * SendEmail() always comes last.
 */
#include "wizard/email_lines.h"

namespace {

std::string Call(const char* command, const std::string& value) {
    return std::string(command) + "(\"" + value + "\")";
}

}  // namespace

std::vector<std::string> EmailLines(const EmailFields& fields) {
    // The order of this table, not the order in the form, fixes the order of the lines. For
    // example, with only server and to filled the result is SetEmailServer, SetEmailTo,
    // SendEmail().
    const std::pair<const char*, const std::string*> setters[] = {
        {"SetEmailServer", &fields.server},   {"SetEmailTo", &fields.to},
        {"SetEmailSubject", &fields.subject}, {"SetEmailBody", &fields.body},
        {"SetEmailFrom", &fields.from},       {"SetEmailBCC", &fields.bcc},
        {"SetEmailCC", &fields.cc},           {"SetEmailErrorsTo", &fields.errorsTo},
        {"SetEmailReplyTo", &fields.replyTo},
    };
    std::vector<std::string> lines;
    for (const auto& [command, value] : setters)
        if (!value->empty()) lines.push_back(Call(command, *value));
    // ClearEmailAttachments() is written only when at least one attachment follows it.
    if (!fields.attachments.empty()) {
        lines.emplace_back("ClearEmailAttachments()");
        for (const std::string& file : fields.attachments)
            lines.push_back(Call("AddEmailAttachment", file));
    }
    lines.emplace_back("SendEmail()");
    return lines;
}
