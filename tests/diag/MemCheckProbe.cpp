// Starts the memory checker as the program does and, when "leak" is among the
// arguments, leaks one block of 4242 bytes.
#include "diag/MemCheck.h"

#include <cstring>

namespace {

char *volatile gSink = nullptr;

[[gnu::noinline]] void leakOneBlock()
{
    gSink = new char[4242];
    gSink[0] = 1;
    gSink = nullptr; // the only pointer to the block is gone
}

// Overwrites the stack below the caller, where a copy of the pointer may be left.
[[gnu::noinline]] void clearStack()
{
    volatile char area[16384];
    for (auto &c : area) c = 0;
}

} // namespace

int main(int argc, char **argv)
{
    StartMemCheck(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "leak") == 0) {
            leakOneBlock();
            clearStack();
        }
    }
    return 0;
}
