/*
 * Compiles a small regular-expression language (literals, ".", [] classes, ^, $, |, groups, *, +
 * and ?) into an instruction list and searches text by running all threads in step. Nothing
 * backtracks, so work grows with text length times program size. RegexCompiler decodes the pattern
 * to code points, parses it by recursive descent into a Node tree, and EmitNode lays that tree out
 * as instructions ending in Match. Search moves two ThreadSets across the text and starts a thread
 * at instruction 0 at every position, so a match may begin anywhere. Compile returns null for any
 * malformed pattern.
 */
#include "common/classic_regex.h"

#include <utility>

#include "common/utf8_decode.h"

// The automaton: a list of instructions run as a set of threads (one per
// instruction at most), all advancing over the text together.
struct ClassicRegex::Instruction {
    enum class Op : unsigned char { Char, Any, Class, Bol, Eol, Split, Jump, Match };
    Op op = Op::Match;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    // Operands are indices into the program; a Class holds inclusive code-point ranges.
    std::size_t x = 0, y = 0;  // Split: both targets; Jump: x
};

namespace {

using Instruction = ClassicRegex::Instruction;
using Op = Instruction::Op;

// m_groups counts every "(" in the pattern and never decreases, so a tenth group fails even when
// none are nested.
constexpr int kMaxGroups = 9;

}  // namespace

namespace {

// The parsed expression. Only groups nest, at most nine deep, so the
// recursion over it is bounded.
struct Node {
    enum class Kind : unsigned char { Char, Any, Class, Bol, Eol, Concat, Alt, Star, Plus, Quest };
    Kind kind = Kind::Concat;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
    std::vector<Node> kids;
};

Node Leaf(Node::Kind kind, char32_t ch = 0) {
    Node n;
    n.kind = kind;
    n.ch = ch;
    return n;
}

}  // namespace

class RegexCompiler {
  public:
    // Decoding first makes a multibyte character a single atom for repetition and classes.
    explicit RegexCompiler(std::string_view pattern) : m_pattern(DecodeCodePoints(pattern)) {}

    bool Compile(std::vector<Instruction>& program) {
        Node root;
        if (!Alternation(root)) return false;
        // Alternation stops at an unmatched ")", so any text left over means the pattern was not
        // fully consumed.
        if (!AtEnd()) return false;  // a ")" without "("
        m_program = &program;
        EmitNode(root);
        Emit(Op::Match);
        return true;
    }

  private:
    bool AtEnd() const { return m_pos >= m_pattern.size(); }
    char32_t Peek() const { return m_pattern[m_pos]; }

    // A single branch is unwrapped: "ab" becomes one Concat of two Chars, not an Alt with one kid.
    bool Alternation(Node& out) {
        out.kind = Node::Kind::Alt;
        out.kids.emplace_back();
        if (!Branch(out.kids.back())) return false;
        while (!AtEnd() && Peek() == U'|') {
            ++m_pos;
            out.kids.emplace_back();
            if (!Branch(out.kids.back())) return false;
        }
        if (out.kids.size() == 1) {
            Node only = std::move(out.kids.front());
            out = std::move(only);
        }
        return true;
    }

    // An empty branch, as in "a|" or "()", stays an empty Concat and matches the empty string.
    bool Branch(Node& out) {
        out.kind = Node::Kind::Concat;
        while (!AtEnd() && Peek() != U'|' && Peek() != U')') {
            Node atom;
            if (!Atom(atom)) return false;
            if (!AtEnd() && IsRepetition(Peek())) {
                const char32_t op = m_pattern[m_pos++];
                // Two repetition signs in a row, as in "a**" or "a+?", are refused.
                if (!AtEnd() && IsRepetition(Peek())) return false;  // nested repetition
                Node repeated;
                repeated.kind = op == U'*'   ? Node::Kind::Star
                                : op == U'+' ? Node::Kind::Plus
                                             : Node::Kind::Quest;
                repeated.kids.push_back(std::move(atom));
                atom = std::move(repeated);
            }
            out.kids.push_back(std::move(atom));
        }
        return true;
    }

    static bool IsRepetition(char32_t c) { return c == U'*' || c == U'+' || c == U'?'; }

    bool Atom(Node& out) {
        // Branch calls this only while a character remains, so this read is in range.
        const char32_t c = m_pattern[m_pos++];
        switch (c) {
            case U'*':
            case U'+':
            case U'?':
                return false;  // repetition of nothing
            case U'^':
                out = Leaf(Node::Kind::Bol);
                return true;
            case U'$':
                out = Leaf(Node::Kind::Eol);
                return true;
            case U'.':
                out = Leaf(Node::Kind::Any);
                return true;
            case U'[':
                return Bracket(out);
            case U'(':
                if (++m_groups > kMaxGroups) return false;
                if (!Alternation(out)) return false;
                // The group must close: "(a" fails here.
                if (AtEnd() || Peek() != U')') return false;
                ++m_pos;
                return true;
            case U'\\':
                if (AtEnd()) return false;
                // A backslash makes the next character literal, whatever it is; a trailing
                // backslash fails.
                out = Leaf(Node::Kind::Char, m_pattern[m_pos++]);
                return true;
            default:
                out = Leaf(Node::Kind::Char, c);
                return true;
        }
    }

    // [...]: "^" first negates; "]" or "-" first is literal; a-z is a range.
    bool Bracket(Node& out) {
        out = Leaf(Node::Kind::Class);
        if (!AtEnd() && Peek() == U'^') {
            out.negated = true;
            ++m_pos;
        }
        // "]" or "-" right after "[" or "[^" is a literal member.
        if (!AtEnd() && (Peek() == U']' || Peek() == U'-')) {
            out.ranges.emplace_back(Peek(), Peek());
            ++m_pos;
        }
        while (!AtEnd() && Peek() != U']') {
            const char32_t first = m_pattern[m_pos++];
            // A "-" widens the previous member into a range, so "[a-z]" gives one range from a to
            // z. A "-" right before "]" stays literal, as in "[a-]". A reversed range such as
            // "[z-a]" fails.
            if (first == U'-' && !AtEnd() && Peek() != U']' && !out.ranges.empty()) {
                const char32_t high = m_pattern[m_pos++];
                if (high < out.ranges.back().first) return false;
                out.ranges.back().second = high;
                continue;
            }
            out.ranges.emplace_back(first, first);
        }
        // A class with no closing "]" fails.
        if (AtEnd()) return false;
        ++m_pos;  // "]"
        return true;
    }

    // Returns the new index so the caller can patch operands later; At re-indexes each time
    // because push_back may move the vector's storage.
    std::size_t Emit(Op op) {
        Instruction i;
        i.op = op;
        m_program->push_back(std::move(i));
        return m_program->size() - 1;
    }
    std::size_t Here() const { return m_program->size(); }
    Instruction& At(std::size_t index) { return (*m_program)[index]; }

    void EmitNode(const Node& node) {
        switch (node.kind) {
            case Node::Kind::Char:
                At(Emit(Op::Char)).ch = node.ch;
                break;
            case Node::Kind::Any:
                Emit(Op::Any);
                break;
            case Node::Kind::Bol:
                Emit(Op::Bol);
                break;
            case Node::Kind::Eol:
                Emit(Op::Eol);
                break;
            case Node::Kind::Class: {
                const std::size_t at = Emit(Op::Class);
                At(at).negated = node.negated;
                At(at).ranges = node.ranges;
                break;
            }
            case Node::Kind::Concat:
                for (const Node& kid : node.kids) EmitNode(kid);
                break;
            // For "a|b": 0 Split x=1 y=3, 1 Char a, 2 Jump x=4, 3 Char b. Each branch but the last
            // gets a Split and a Jump patched to the end.
            case Node::Kind::Alt: {
                std::vector<std::size_t> jumps;
                for (std::size_t k = 0; k + 1 < node.kids.size(); ++k) {
                    const std::size_t split = Emit(Op::Split);
                    At(split).x = Here();
                    EmitNode(node.kids[k]);
                    jumps.push_back(Emit(Op::Jump));
                    At(split).y = Here();
                }
                EmitNode(node.kids.back());
                for (std::size_t j : jumps) At(j).x = Here();
                break;
            }
            case Node::Kind::Star: {
                // For "a*": 0 Split x=1 y=3, 1 Char a, 2 Jump x=0, then whatever follows at 3.
                const std::size_t split = Emit(Op::Split);
                At(split).x = Here();
                EmitNode(node.kids.front());
                At(Emit(Op::Jump)).x = split;
                At(split).y = Here();
                break;
            }
            case Node::Kind::Plus: {
                // For "a+": 0 Char a, 1 Split x=0 y=2, so the body runs at least once.
                const std::size_t start = Here();
                EmitNode(node.kids.front());
                const std::size_t split = Emit(Op::Split);
                At(split).x = start;
                At(split).y = Here();
                break;
            }
            case Node::Kind::Quest: {
                // For "a?": 0 Split x=1 y=2, 1 Char a; the y branch skips the body.
                const std::size_t split = Emit(Op::Split);
                At(split).x = Here();
                EmitNode(node.kids.front());
                At(split).y = Here();
                break;
            }
        }
    }

    std::u32string m_pattern;
    std::size_t m_pos = 0;
    int m_groups = 0;
    std::vector<Instruction>* m_program = nullptr;
};

ClassicRegex::ClassicRegex() = default;
ClassicRegex::~ClassicRegex() = default;

std::unique_ptr<ClassicRegex> ClassicRegex::Compile(std::string_view pattern) {
    std::unique_ptr<ClassicRegex> regex(new ClassicRegex());
    RegexCompiler compiler(pattern);
    // On failure, the partly built regex is destroyed and null is returned.
    if (!compiler.Compile(regex->m_program)) return nullptr;
    return regex;
}

namespace {

// Tests membership in any range, then flips the result when negated: "[^a-c]" accepts "d" and
// rejects "b".
bool InClass(const Instruction& cls, char32_t c) {
    bool inside = false;
    for (const auto& [low, high] : cls.ranges) inside = inside || (c >= low && c <= high);
    return inside != cls.negated;
}

// The threads waiting for the next character, each program position once.
class ThreadSet {
  public:
    // Generation marks make Clear constant-time: a position is in the set only while its mark
    // equals the current generation, so the marks are never reset.
    explicit ThreadSet(std::size_t size) : m_mark(size, 0) {}
    void Clear() {
        m_list.clear();
        ++m_generation;
    }
    bool Insert(std::size_t pc) {
        if (m_mark[pc] == m_generation) return false;
        m_mark[pc] = m_generation;
        m_list.push_back(pc);
        return true;
    }
    const std::vector<std::size_t>& List() const { return m_list; }

  private:
    std::vector<std::size_t> m_mark;
    std::vector<std::size_t> m_list;
    std::size_t m_generation = 1;
};

}  // namespace

bool ClassicRegex::Search(std::string_view text) const {
    const std::u32string chars = DecodeCodePoints(text);
    // current holds the threads waiting at position at; next collects those that consume
    // chars[at]. The two are swapped each step.
    ThreadSet current(m_program.size()), next(m_program.size());
    std::vector<std::size_t> pending;
    bool matched = false;
    // Follows jumps, splits and anchors from `pc` at text position `at`; the
    // explicit stack keeps long chains of optional parts off the call stack.
    auto add = [&](ThreadSet& set, std::size_t pc, std::size_t at) {
        pending.push_back(pc);
        while (!pending.empty()) {
            std::size_t p = pending.back();
            pending.pop_back();
            // Skipping positions already in the set ends cycles that consume no text, such as
            // "(a*)*", where a Split leads back to itself.
            if (!set.Insert(p)) continue;
            const Instruction& ins = m_program[p];
            switch (ins.op) {
                case Op::Jump:
                    pending.push_back(ins.x);
                    break;
                case Op::Split:
                    pending.push_back(ins.y);
                    pending.push_back(ins.x);
                    break;
                case Op::Bol:
                    // Anchors test the whole text: ^ holds only at position 0 and $ only at its
                    // end, never at line breaks.
                    if (at == 0) pending.push_back(p + 1);
                    break;
                case Op::Eol:
                    if (at == chars.size()) pending.push_back(p + 1);
                    break;
                case Op::Match:
                    // Match consumes nothing, so reaching it at any position ends the search with
                    // true.
                    matched = true;
                    break;
                default:
                    break;
            }
        }
    };
    current.Clear();
    for (std::size_t at = 0;; ++at) {
        // current already holds the threads carried forward from the previous step; this adds a
        // fresh start at the same position.
        add(current, 0, at);  // a match may start anywhere
        if (matched) return true;
        // At the end of the text, after a last try for $ and empty matches, nothing more can be
        // consumed.
        if (at == chars.size()) return false;
        next.Clear();
        const char32_t c = chars[at];
        for (std::size_t pc : current.List()) {
            const Instruction& ins = m_program[pc];
            bool step = (ins.op == Op::Char && ins.ch == c) || ins.op == Op::Any ||
                        (ins.op == Op::Class && InClass(ins, c));
            // Only Char, Any and Class advance. Threads at Split, Jump, Match or an anchor that
            // failed drop out here.
            if (step) add(next, pc + 1, at + 1);
            if (matched) return true;
        }
        std::swap(current, next);
    }
}
