#pragma once
// A broken promise reported the way a sanitizer reports a fault: a message and abort, which
// libFuzzer records as a crash together with the input that caused it.

#include <cstdio>
#include <cstdlib>

namespace fuzzing
{
inline void check(bool kept, const char* promise)
{
    if (kept)
        return;
    std::fprintf(stderr, "Broken: %s\n", promise);
    std::abort();
}
} // namespace fuzzing
