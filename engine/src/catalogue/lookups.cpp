// Lookups and predicates over the catalogue tables: plain linear scans.
#include "catalogue/tables.h"
#include "common/text_case.h"

using namespace catalogue_data;

namespace {

// Pairs a category's description string id with its text.
struct DescriptionText {
    std::uint32_t id;
    const char* text;
};

// The ids match the fourth value of each row in the category table; for example, category 501
// carries 332.
const DescriptionText kCategoryDescriptions[] = {
    {332,
     "Miscellaneous functions include sound and wav file operations, and support for the Quorvane "
     "Notecaster utility."},
    {356,
     "Flow control functions are used to control the flow of your macro, and handle decisions."},
    {318,
     "Logic functions are used to check comparisons, statement results, and return TRUE or FALSE."},
    {319,
     "Math functions are for performing simple arithmetic operations, like add and subtract. They "
     "also include counters and random number generators."},
    {320, "String functions allow you to parse and change text strings, and add them together."},
    {321,
     "Drive and directory functions allow you to get and set working directories, create and "
     "remove directories, map and unmap drives."},
    {322,
     "File functions allow you to copy, move, and delete files. You can enumerate all the files in "
     "a directory, and examine file properties. You can also read and write your own files."},
    {323,
     "Windows functions allow you to activate, hide, minimize, and move windows. You can enumerate "
     "through all the open windows on the desktop. You can also show message boxes that prompt for "
     "information."},
    {324,
     "Internet functions allow you to establish and hangup a dialup Internet connection. You can "
     "download Web pages and ping servers."},
    {393, "E-mail functions allow you to check for and send e-mail messages."},
    {325,
     "FTP functions allow you to open an FTP connection, and manipulate the files and directories "
     "on the server."},
    {326, "Date/Time functions are for manipulating and comparing dates and times."},
    {327,
     "System functions are for working with operating system settings, and terminating your login "
     "session."},
    {372,
     "Trace functions are for checking macro output and recording program flow. You can create log "
     "files that record diagnostic information to help you debug."},
    {328,
     "SendKeys functions are for sending commands to other applications via keystrokes. They allow "
     "you to navigate menus and fill in dialogs."},
    {317, "Mouse functions are used for moving the mouse around the screen and simulating clicks."},
    {329,
     "DDE commands are for communicating with another application via Dynamic Data Exchange. You "
     "can read and write DDE data, and execute a DDE command."},
    {330,
     "Printer functions allow you to change and prompt for default printers, and print a "
     "document."},
    {331,
     "SQL functions are used for executing SQL commands against an ODBC Data Source. You can "
     "execute a text command, or execute a SQL Script."},
    {340,
     "List functions allow you to build and maintain your own working lists in Orvandel. You can "
     "let a user choose a value from your list."},
    {395,
     "The built-in progress window can be used by your macro to provide status information when "
     "running lengthy tasks. You can either display just text, or you can use the progress bar to "
     "provide accurate progress."},
    {401, "Security functions allow you to access protected resources."},
    {417, "Indirect variable functions are for working with pointers and arrays."},
    {333,
     "Logic Blocks are empty templates of code that perform common operations, like enumerating "
     "files or windows, for-next loops, etc. You can then modify them to suit your needs."},
};

// Compared without regard to case by IsSystemConstant, so "%ov_username" matches.
const char* const kSystemConstantNames[] = {"%OV_APPLICATIONDIR", "%OV_USERNAME",
                                            "%OV_COMPUTERNAME",   "%OV_SAMPLESDIR",
                                            "%OV_WINDOWSDIR",     "%OV_SYSTEMDIR"};

// Signed id against an inclusive lower and an exclusive upper bound.
int InRange(int id, int low, int upperExclusive) {
    // The lower bound is inclusive and the upper bound exclusive, e.g. InRange(501, 1, 501) gives
    // 0 while InRange(500, 1, 501) gives 1.
    return (id >= low && id < upperExclusive) ? 1 : 0;
}

}  // namespace

// Required means the parameter has a kind and its descriptor lacks the optional bit; a slot with
// kind 0 is never required.
int OV_COMMAND::IsRequired(int n) const {
    const OV_PARAMDESC d = Param(n);
    return (ParamKind(d) != 0 && (d & kParamOptional) == 0) ? 1 : 0;
}

int OV_COMMAND::IsSupported(int n) const {
    return ParamKind(Param(n)) != 0 ? 1 : 0;
}

// True only for a keyword command whose four parameter descriptors are all zero.
int OV_COMMAND::ShedBraces() const {
    return (IsKeyword() && params[0] == 0 && params[1] == 0 && params[2] == 0 && params[3] == 0)
               ? 1
               : 0;
}

// Yields the kind's name, " (Optional)" when the optional bit is set, then a colon, e.g. "X
// (Optional):"; an empty slot gives "".
std::string OV_COMMAND::DescribeParam(int n) const {
    const OV_PARAMDESC d = Param(n);
    if (ParamKind(d) == 0) return {};
    std::string text = GetParamKind(ParamKind(d))->name;
    if (d & kParamOptional) text += " (Optional)";
    return text + ":";
}

// Stops at the first slot with kind 0, so later slots are never shown. Optional kinds go in
// brackets, e.g. a command Name with kinds A and optional B gives "Name(A,[B])".
std::string OV_COMMAND::DescribeSignature() const {
    std::string text = std::string(name) + "(";
    for (int n = 1; n <= 4; ++n) {
        const OV_PARAMDESC d = Param(n);
        if (ParamKind(d) == 0) break;
        if (n > 1) text += ",";
        const char* kind = GetParamKind(ParamKind(d))->name;
        text += (d & kParamOptional) ? "[" + std::string(kind) + "]" : std::string(kind);
    }
    return text + ")";
}

unsigned GetCommandCount() {
    return kCommandCount;
}

// The index must be below GetCommandCount(); the position follows the table order.
const OV_COMMAND* GetCommandByIndex(unsigned index) {
    return &kCommands[index];
}

// Linear scan that returns the first command with the id, or null when none has it.
const OV_COMMAND* GetCommandById(int id) {
    for (const OV_COMMAND& c : kCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// The name is matched without regard to case.
const OV_COMMAND* GetCommandByName(std::string_view name) {
    for (const OV_COMMAND& c : kCommands)
        if (EqualsNoCase(c.name, name)) return &c;
    return nullptr;
}

// A command whose image equals kCategoryImage takes its category's image instead. If that category
// id is not in the table, the sentinel itself is returned.
std::uint32_t GetImageForCommand(unsigned index) {
    const OV_COMMAND& c = kCommands[index];
    if (c.image != kCategoryImage) return c.image;
    const OV_CATEGORY* category = GetCategoryById(c.categoryId);
    return category ? category->image : kCategoryImage;
}

unsigned GetCategoryCount() {
    return kCategoryCount;
}

const OV_CATEGORY* GetCategoryByIndex(unsigned index) {
    return &kCategories[index];
}

// Returns null for an unknown id.
const OV_CATEGORY* GetCategoryById(std::uint32_t id) {
    for (const OV_CATEGORY& c : kCategories)
        if (c.id == id) return &c;
    return nullptr;
}

// Returns "" rather than null for an unknown id, so callers can use the result directly.
const char* GetCategoryDescription(std::uint32_t descriptionStringId) {
    for (const DescriptionText& d : kCategoryDescriptions)
        if (d.id == descriptionStringId) return d.text;
    return "";
}

unsigned GetParamKindCount() {
    return kParamKindCount;
}

// An unknown kind falls back to the first row and never returns null, which is why DescribeParam
// and DescribeSignature dereference the result without checking.
const OV_PARAMKIND* GetParamKind(std::uint32_t kind) {
    for (const OV_PARAMKIND& k : kParamKinds)
        if (k.kind == kind) return &k;
    return &kParamKinds[0];
}

// Commands use 1..500, categories 501..599, logic blocks 601..699 and wizards 701..799; ids 600
// and 700 fall in none of these ranges.
int IsCommandId(int id) {
    return InRange(id, 1, 501);
}
int IsCategoryId(int id) {
    return InRange(id, 501, 600);
}
int IsLogicBlockId(int id) {
    return InRange(id, 601, 700);
}
int IsWizardId(int id) {
    return InRange(id, 701, 800);
}

// A fixed set of eight ids, which does not consult the command table.
int IsObsolete(int id) {
    switch (id) {
        case 15:
        case 43:
        case 44:
        case 66:
        case 75:
        case 76:
        case 94:
        case 95:
            return 1;
        default:
            return 0;
    }
}

// The id must first be found in the command table, so 143 or 144 count only when such a command
// exists.
int IsDialupNetworkingCommand(int id) {
    const OV_COMMAND* c = GetCommandById(id);
    return (c && (c->id == 143 || c->id == 144)) ? 1 : 0;
}

// 516 is the "SQL functions" category in the category table.
int IsDatabaseCommand(int id) {
    const OV_COMMAND* c = GetCommandById(id);
    return (c && c->categoryId == 516) ? 1 : 0;
}

int IsSystemConstant(std::string_view name) {
    for (const char* constant : kSystemConstantNames)
        if (EqualsNoCase(constant, name)) return 1;
    return 0;
}

// Tests only the nested-command bit of the descriptor and ignores the kind bits.
int IsCommand(OV_PARAMDESC descriptor) {
    return (descriptor & kParamNestedCommand) ? 1 : 0;
}

unsigned GetMathFunctionCount() {
    return kMathFunctionCount;
}

// Unlike GetCommandByIndex, an index past the last of the 36 entries returns null.
const OV_MATHFUNCTION* GetMathFunctionByIndex(unsigned index) {
    return index < kMathFunctionCount ? &kMathFunctions[index] : nullptr;
}

const OV_MATHFUNCTION* GetMathFunctionByName(std::string_view name) {
    for (const OV_MATHFUNCTION& f : kMathFunctions)
        if (EqualsNoCase(f.name, name)) return &f;
    return nullptr;
}

// Returns the index of the first name that matches without regard to case, or -1 for an empty
// name. The scan ends early at the first name whose initial byte is greater than the query's first
// byte, so it relies on the table being ordered by initial. For example, with "Beep" the scan
// gives up on reaching a name that starts with 'C'.
int FindCommandIndex(std::string_view name) {
    if (name.empty()) return -1;
    const char first = name.front();
    const char firstUpper = ToUpperAscii(first);
    for (unsigned i = 0; i < kCommandCount; ++i) {
        const char initial = kCommands[i].name[0];
        if (ToUpperAscii(initial) == firstUpper) {
            if (EqualsNoCase(kCommands[i].name, name)) return static_cast<int>(i);
        } else if (static_cast<unsigned char>(first) < static_cast<unsigned char>(initial)) {
            return -1;
        }
    }
    return -1;
}
