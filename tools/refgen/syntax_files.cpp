/*
 * Generates syntax colouring for .ov files from the command catalogue: an XML KSyntaxHighlighting
 * definition, a Vim syntax script and a Vim file-type rule. Both writers draw on the same two word
 * sets, command names and option words that are not also command names. Each set is first filtered
 * by KeywordWords. The KSyntax writer emits a header and the two keyword lists, then appends a
 * fixed tail that refers to those lists by name. The Vim writer emits fixed match rules, one
 * keyword line per word and the highlight links.
 */
#include "syntax_files.h"

#include <algorithm>
#include <cctype>

namespace {

bool IsKeywordWord(const std::string& word) {
    // A word must be non-empty, must not start with a digit and may hold only letters, digits and
    // "_", so "set_x2" is kept while "2x" and "a-b" are dropped.
    if (word.empty() || std::isdigit(static_cast<unsigned char>(word[0]))) return false;
    return std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

std::vector<std::string> CommandNames(const std::vector<ReferenceCommand>& reference) {
    std::vector<std::string> names;
    for (const ReferenceCommand& command : reference) names.push_back(command.name);
    // Duplicates are kept; only names that are not keyword words are removed.
    return KeywordWords(names);
}

// Option words that are not command names too (the command colour wins).
std::vector<std::string> OptionOnlyWords(const std::vector<ReferenceCommand>& reference) {
    // This is computed once, before the loop, because every option word is searched in it.
    const std::vector<std::string> commands = CommandNames(reference);
    std::vector<std::string> words;
    for (const std::string& word : KeywordWords(AllOptionWords(reference)))
        if (std::find(commands.begin(), commands.end(), word) == commands.end())
            words.push_back(word);
    return words;
}

std::string XmlList(const char* name, const std::vector<std::string>& words) {
    std::string xml = std::string("    <list name=\"") + name + "\">\n";
    // Words reach this point only through KeywordWords, so they contain no characters that would
    // need XML escaping.
    for (const std::string& word : words) xml += "      <item>" + word + "</item>\n";
    return xml + "    </list>\n";
}

// This is the tail of the document. It uses the lists named "commands" and "words" that
// WriteKSyntaxDefinition writes, and it closes the highlighting and language elements that
// function opens, so it must be appended last. Comments and labels match only at the first
// non-space character and run to the end of the line. Strings end at a quote or at the end of the
// line, and %name variables inside them are coloured.
constexpr const char* kKSyntaxContexts = R"(    <contexts>
      <context name="Line" attribute="Normal Text" lineEndContext="#stay">
        <Detect2Chars attribute="Comment" context="Comment" char="/" char1="/" firstNonSpace="true"/>
        <DetectChar attribute="Label" context="Label" char=":" firstNonSpace="true"/>
        <keyword attribute="Command" context="#stay" String="commands"/>
        <keyword attribute="Option Word" context="#stay" String="words"/>
        <DetectChar attribute="String" context="String" char="&quot;"/>
        <RegExpr attribute="Variable" context="#stay" String="%[A-Za-z_][A-Za-z0-9_]*"/>
        <Int attribute="Number" context="#stay"/>
      </context>
      <context name="Comment" attribute="Comment" lineEndContext="#pop"/>
      <context name="Label" attribute="Label" lineEndContext="#pop"/>
      <context name="String" attribute="String" lineEndContext="#pop">
        <RegExpr attribute="Variable" context="#stay" String="%[A-Za-z_][A-Za-z0-9_]*"/>
        <DetectChar attribute="String" context="#pop" char="&quot;"/>
      </context>
    </contexts>
    <itemDatas>
      <itemData name="Normal Text" defStyleNum="dsNormal"/>
      <itemData name="Command" defStyleNum="dsKeyword"/>
      <itemData name="Option Word" defStyleNum="dsConstant"/>
      <itemData name="Comment" defStyleNum="dsComment"/>
      <itemData name="Label" defStyleNum="dsFunction"/>
      <itemData name="String" defStyleNum="dsString"/>
      <itemData name="Variable" defStyleNum="dsVariable"/>
      <itemData name="Number" defStyleNum="dsDecVal"/>
    </itemDatas>
  </highlighting>
  <general>
    <comments>
      <comment name="singleLine" start="//"/>
    </comments>
    <keywords casesensitive="0"/>
  </general>
</language>
)";

// Words that `syn keyword` would read as its own options.
bool IsVimKeywordOption(const std::string& word) {
    // These words are dropped because Vim would read them as arguments of syn keyword rather than
    // as keywords, so such a word gets no keyword colour.
    static const char* const kOptions[] = {"contained",   "containedin", "nextgroup",
                                           "transparent", "skipwhite",   "skipnl",
                                           "skipempty",   "conceal",     "cchar"};
    for (const char* option : kOptions)
        if (word == option) return true;
    return false;
}

std::string VimKeywords(const char* group, const std::vector<std::string>& words) {
    std::string vim;
    for (const std::string& word : words)
        if (!IsVimKeywordOption(word))
            vim += std::string("syn keyword ") + group + " " + word + "\n";
    return vim;
}

}  // namespace

std::vector<std::string> KeywordWords(const std::vector<std::string>& words) {
    std::vector<std::string> kept;
    for (const std::string& word : words)
        if (IsKeywordWord(word)) kept.push_back(word);
    return kept;
}

std::string WriteKSyntaxDefinition(const std::vector<ReferenceCommand>& reference) {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE language>\n"
        "<!-- Generated from the Orvandel command catalogue. -->\n"
        "<language name=\"Orvandel Macro\" section=\"Scripts\" version=\"1\" kateversion=\"5.0\" "
        "extensions=\"*.ov\" mimetype=\"text/x-orvandel-macro\" casesensitive=\"0\" "
        "author=\"Orvandel developers\">\n  <highlighting>\n";
    // Keyword matching ignores case, because casesensitive="0" is set both in this header and in
    // the general section of the tail.
    xml += XmlList("commands", CommandNames(reference));
    xml += XmlList("words", OptionOnlyWords(reference));
    return xml + kKSyntaxContexts;
}

std::string WriteVimSyntax(const std::vector<ReferenceCommand>& reference) {
    std::string vim =
        "\" Vim syntax file for Orvandel macros (.ov), generated from the command catalogue.\n"
        "if exists(\"b:current_syntax\")\n  finish\nendif\n"
        "syn case ignore\n"
        "syn match ovComment \"^\\s*//.*$\"\n"
        "syn match ovLabel \"^\\s*:.*$\"\n"
        "syn match ovVariable \"%\\h\\w*\"\n"
        "syn match ovNumber \"\\<\\d\\+\\>\"\n"
        "syn region ovString start=+\"+ end=+\"+ oneline contains=ovVariable\n";
    vim += VimKeywords("ovWord", OptionOnlyWords(reference));
    vim += VimKeywords("ovCommand", CommandNames(reference));
    vim +=
        "hi def link ovComment Comment\n"
        "hi def link ovLabel Label\n"
        "hi def link ovVariable Identifier\n"
        "hi def link ovNumber Number\n"
        "hi def link ovString String\n"
        "hi def link ovWord Constant\n"
        "hi def link ovCommand Statement\n"
        "let b:current_syntax = \"orvandel\"\n";
    return vim;
}

std::string WriteVimFileTypeDetection() {
    // Gives *.ov buffers the same file-type name that WriteVimSyntax stores in b:current_syntax.
    return "\" Orvandel macros\nautocmd BufRead,BufNewFile *.ov setfiletype orvandel\n";
}
