#pragma once
// Chooses the libsndfile format of an output file: the input's, or the container that the
// output name's extension asks for.

#include <string>

// Throws RunError when libsndfile cannot write such a file (channels, rate, container).
int outputFormatFor(const std::string& outputPath, int inputFormat, int channels, int sampleRate);

// "WAV, 24-bit PCM" and the like, for messages and `info`.
std::string describeFormat(int format);
