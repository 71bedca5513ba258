#pragma once
// Unnamed temporary files for data that has to be seekable but arrives or leaves through a
// pipe: standard input, standard output, FIFOs and devices.

#include <cstddef>
#include <string>

// A new, empty file in the temporary folder that vanishes with its last descriptor. `purpose`
// names what it is for in the error message. Throws AudioError.
int openSpool(const std::string& purpose);

// Copies everything from `from` (read from its current position to its end) to `to`.
// Throws AudioError naming `source` or `destination`, whichever failed.
void copyAll(int from, int to, const std::string& source, const std::string& destination);

// Writes all of `size` bytes; throws AudioError naming `destination`.
void writeFully(int to, const char* data, std::size_t size, const std::string& destination);
