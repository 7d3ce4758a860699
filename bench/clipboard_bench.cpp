// Milliseconds per round of setting a text on the clipboard and reading it
// back (the code SetClipboard and GetClipboard run), best of the rounds.
//   bench_clipboard FILE [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clipboard.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_clipboard FILE [ROUNDS]\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream contents;
    contents << in.rdbuf();
    const std::string text = contents.str();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    double best = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        std::string reason;
        if (!platform::WriteClipboardText(text, reason)) {
            std::fprintf(stderr, "set: %s\n", reason.c_str());
            return 1;
        }
        const platform::ClipboardText read = platform::ReadClipboardText();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        if (!read.ok || read.text != text) {
            std::fprintf(stderr, "get: %s\n", read.ok ? "a different text" : read.reason.c_str());
            return 1;
        }
        if (i == 0 || took.count() < best) best = took.count();
    }
    std::printf("%.3f\n", best);
    return 0;
}
