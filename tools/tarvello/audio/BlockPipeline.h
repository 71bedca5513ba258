#pragma once
// Runs a file through an engine with reading, processing and writing overlapped: a reader
// thread, the engine on the calling thread (a shared engine's first share there, each other
// share and its finishing step on threads of their own) and a writer thread, handing a few
// preallocated blocks round a ring of queues, so nothing is allocated per block. The output is the
// same, sample for sample, as reading, processing and writing one block after another.
//
// An error in any stage stops the others and is thrown from run() once they have ended; the
// outputs are then left uncommitted. The residual, when asked for, is what the engine took
// away: input minus output, frame by frame.

#include <cstdint>

class AudioReader;
class AudioWriter;
class BlockEngine;
class ProgressReport;
class SharedBlockEngine;

namespace BlockPipeline
{
// Frames per block: large enough that a hand-over costs nothing beside the work on a block,
// small enough that the blocks in flight stay in the cache.
constexpr int64_t defaultBlockFrames = 1 << 16;
// Blocks in the ring: one in each stage and some on their way, so that a stage woken late
// (a thread hand-over can take a millisecond on a busy machine) finds work waiting.
constexpr int blocksInFlight = 8;

// Reads `reader` from where it stands to its end. Throws what a stage threw, or AudioError
// when fewer frames came than the file declares. Returns the number of frames written.
// Thread: the caller's, which runs the engine; `progress` is updated from the writer's.
int64_t run(AudioReader& reader, AudioWriter& writer, BlockEngine& engine, ProgressReport& progress,
            AudioWriter* residual = nullptr, int64_t blockFrames = defaultBlockFrames);
int64_t run(AudioReader& reader, AudioWriter& writer, SharedBlockEngine& engine,
            ProgressReport& progress, AudioWriter* residual = nullptr,
            int64_t blockFrames = defaultBlockFrames);

// Reads `reader` from where it stands to its end through `engine`, on the calling thread,
// while a reader thread reads ahead; nothing is written. Throws and returns as run() does.
int64_t readThrough(AudioReader& reader, BlockEngine& engine, ProgressReport& progress,
                    int64_t blockFrames = defaultBlockFrames);
} // namespace BlockPipeline
