#pragma once
// The subtraction engine over a file: a first pass that only reads (the engine's analysis,
// with the reading of the next blocks beside it), then a second that subtracts the hum and
// writes every frame, reading, subtracting and writing side by side (both BlockPipelines). Without
// an engine, the second pass alone copies the input. The residual, when asked for, is input minus
// output.

#include <cstdint>

class AudioReader;
class AudioWriter;
class HumSubtractor;
class Progress;

// Returns the frames written (the input's frame count); throws AudioError for a truncated
// file. Thread: the caller's, which runs the engine.
// The progress counts both passes.
int64_t runSubtraction(AudioReader& reader, HumSubtractor* engine, AudioWriter& writer,
                       Progress& progress, AudioWriter* residual = nullptr);
