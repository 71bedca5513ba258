#pragma once
// Runs an effect over a whole file in blocks of the host's size, as the engine of a
// BlockPipeline (reading and writing beside it on their own threads): every buffer is
// allocated once up front, every input frame comes out (a shorter last block, and the
// effect's reported delay compensated so the output lines up with the input; a delay over
// 10 s is refused with a HostingError), with the level trimmed before the effect and restored
// after it as the sensitivity asks. The residual, when asked for, is what the effect took
// away: input minus output, frame by frame.

#include <cstdint>
#include <vector>

class AudioReader;
class AudioWriter;
class PluginSession;
class ProgressReport;
struct Sensitivity;

class BlockProcessor
{
public:
    static constexpr int32_t defaultBlockSize = 512;
    static constexpr int32_t maxBlockSize = 1 << 16;

    // `sessions` holds one instance for all the file's channels, or one instance per channel,
    // each set up alike, for an effect whose channels do not depend on one another: those run
    // side by side, each on a thread of its own, and write what one instance would.
    // Returns the number of frames written (always the input's frame count). Thread: the
    // caller's, which runs the first instance.
    static int64_t run(AudioReader& reader, AudioWriter& writer,
                       const std::vector<PluginSession*>& sessions, int32_t blockSize,
                       const Sensitivity& sensitivity, ProgressReport& progress,
                       AudioWriter* residual = nullptr);
};
