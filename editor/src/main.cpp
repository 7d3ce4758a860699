// ov: the macro editor and unattended runner.
#include <cstdio>
#include <cstring>

#include "engine/engine_info.h"

int main(int argc, char** argv) {
    // Only a first argument of "--version" or "/v" succeeds, printing the engine description and
    // returning 0; anything else prints usage to stderr and returns 2.
    if (argc > 1 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "/v") == 0)) {
        std::printf("ov %s\n", EngineDescription().c_str());
        return 0;
    }
    std::fprintf(stderr, "usage: ov [--version]\n  (running macros with /r is not built yet)\n");
    return 2;
}
