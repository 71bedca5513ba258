#pragma once
// libsndfile counts the pad byte of an AIFF file's sound data as one more frame when 1-byte
// mono samples (8-bit PCM, mu-law, A-law) come to an odd number: the file then reads back a
// frame longer than written. The finished file's COMM and SSND chunks are set back.

#include <cstdint>

// Sets the frame count of the AIFF file libsndfile finished writing to `descriptor` back to
// `frames` where it counts the pad byte (nothing in another file). False when the file could
// not be written.
bool uncountPadFrame(int descriptor, int64_t frames);
