/*
 * Builds the self-contained HTML reference as one string: a fixed head with styles and the search
 * box, one section per command in the order given, and a fixed tail whose script filters the
 * sections. Every text taken from the reference passes through EscapeMarkup, so catalogue text is
 * shown as text rather than read as markup.
 */
#include "reference_html.h"

#include "common/markup_escape.h"

namespace {

constexpr const char* kHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Orvandel command reference</title>
<style>
body { font-family: sans-serif; margin: 2em auto; max-width: 60em; color: #222; }
#search { width: 100%; font-size: 1.1em; padding: .4em; box-sizing: border-box; }
section { border-top: 1px solid #ccc; padding: .3em 0; }
h2 { font-size: 1.1em; margin: .4em 0; font-family: monospace; }
.category { color: #2f7d4f; font-size: .9em; }
code, .words { font-family: monospace; }
.words { color: #555; }
</style>
</head>
<body>
<h1>Orvandel command reference</h1>
<p>Every command of the macro language, with its parameters (optional ones in
brackets), the words a parameter accepts, its category and an example line.
<code>ov --commands NAME</code> prints the same on the terminal.</p>
<input id="search" type="search" placeholder="Search commands, categories, words..." autofocus>
<p id="count"></p>
)";

// The script hides a section unless its text contains every typed word, ignoring case, and shows
// how many sections remain. It also runs once on load, so the count appears before any typing.
constexpr const char* kTail = R"(<script>
const search = document.getElementById('search');
const sections = Array.from(document.querySelectorAll('section'));
function filter() {
  const words = search.value.toLowerCase().split(/\s+/).filter(w => w);
  let shown = 0;
  for (const s of sections) {
    const text = s.textContent.toLowerCase();
    const show = words.every(w => text.includes(w));
    s.hidden = !show;
    if (show) ++shown;
  }
  document.getElementById('count').textContent = shown + ' of ' + sections.length + ' commands';
}
search.addEventListener('input', filter);
filter();
</script>
</body>
</html>
)";

// Flags follow the kind in a fixed order. Option words come after a line break, separated by
// commas: for example, the words A and B give "A, B".
std::string ParameterItem(const ReferenceParameter& parameter) {
    std::string item = "<li>" + EscapeMarkup(parameter.kind);
    if (parameter.optional) item += " <em>(optional)</em>";
    if (parameter.resultVariable) item += " <em>(variable that receives the result)</em>";
    if (parameter.nestedCommand) item += " <em>(a command)</em>";
    if (!parameter.optionWords.empty()) {
        item += "<br><span class=\"words\">";
        for (std::size_t i = 0; i < parameter.optionWords.size(); ++i)
            item += (i ? ", " : "") + EscapeMarkup(parameter.optionWords[i]);
        item += "</span>";
    }
    return item + "</li>\n";
}

std::string CommandSection(const ReferenceCommand& command) {
    // The command name doubles as the section id, so an address ending in #name jumps to that
    // command.
    std::string html = "<section id=\"" + EscapeMarkup(command.name) + "\">\n";
    html += "<h2>" + EscapeMarkup(command.signature) + "</h2>\n";
    html += "<div class=\"category\">" + EscapeMarkup(command.category) + "</div>\n";
    // A command without parameters gets no empty list.
    if (!command.parameters.empty()) {
        html += "<ol>\n";
        for (const ReferenceParameter& parameter : command.parameters)
            html += ParameterItem(parameter);
        html += "</ol>\n";
    }
    html += "<p>" + EscapeMarkup(command.description) + "</p>\n";
    if (!command.example.empty())
        html += "<p>Example: <code>" + EscapeMarkup(command.example) + "</code></p>\n";
    return html + "</section>\n";
}

}  // namespace

std::string WriteReferenceHtml(const std::vector<ReferenceCommand>& reference) {
    std::string html = kHead;
    for (const ReferenceCommand& command : reference) html += CommandSection(command);
    return html + kTail;
}
