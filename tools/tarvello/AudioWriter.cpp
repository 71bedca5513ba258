/*
 * Encodes float frames through libsndfile into the temporary file that output_ holds. Each block
 * is checked for non-finite samples before it is encoded, and written_ counts the frames so far
 * for the messages. Call write as often as needed, then commit once; no write may follow it,
 * because commit closes the handle.
 */
#include "tools/tarvello/AudioWriter.h"

#include "tools/tarvello/CliError.h"

#include <sndfile.h>

#include <cmath>

AudioWriter::AudioWriter(const std::string& path, int format, int channels, int sampleRate)
    : output_(path), channels_(channels)
{
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    file_ = sf_open_fd(output_.descriptor(), SFM_WRITE, &info, SF_TRUE);
    if (!file_)
        throw RunError("cannot write " + path + ": " + sf_strerror(nullptr));
    // SF_TRUE above made sf_close responsible for the descriptor, so output_ must forget it or it
    // would be closed twice.
    output_.releaseDescriptor();
    // Integer formats clip instead of wrapping around when the effect overshoots full scale.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter()
{
    // Still open only without a commit. This body runs before output_ is destroyed, so the handle
    // is closed before the temporary file is unlinked.
    if (file_)
        sf_close(file_);
}

void AudioWriter::write(const float* interleaved, int64_t frames)
{
    for (int64_t i = 0; i < frames * channels_; ++i)
        if (!std::isfinite(interleaved[i]))
            throw RunError("the processed audio is not a number (NaN or infinity) at frame " +
                           std::to_string(written_ + i / channels_) + "; " + output_.path() +
                           " is not written");
    if (sf_writef_float(file_, interleaved, frames) != frames)
        throw RunError("cannot write " + output_.path() + ": " + sf_strerror(file_));
    written_ += frames;
}

void AudioWriter::commit()
{
    // Closing completes the file, so it has to come before the rename in output_.commit().
    const int closed = sf_close(file_);
    // Cleared before the check so that the destructor does not close the handle again if this
    // throws.
    file_ = nullptr;
    if (closed != 0)
        throw RunError("cannot finish " + output_.path() + ": " + sf_strerror(nullptr));
    output_.commit();
}
