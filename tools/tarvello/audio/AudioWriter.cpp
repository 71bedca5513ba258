/*
 * Writes blocks of float samples to an audio file that appears under its own name only on commit.
 * The constructor opens the file, stores the metadata and picks the route for the samples: integer
 * PCM goes through the quantiser, anything else goes to libsndfile as floats. commit() closes the
 * file, corrects the header through the descriptor that is still open and then puts the file in
 * place. It comes last and once, as it gives up file_, which write() needs.
 */
#include "tools/tarvello/audio/AudioWriter.h"

#include "tools/tarvello/audio/AiffPadding.h"
#include "tools/tarvello/audio/AudioError.h"
#include "tools/tarvello/audio/AudioFormat.h"
#include "tools/tarvello/audio/AudioMetadata.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{
constexpr int ditherBitsAtMost = 16; // automatic dither: where the rounding error is audible
}

AudioWriter::AudioWriter(const std::string& path, int format, int channels, int sampleRate,
                         Dither dither, const AudioMetadata& metadata)
    : output_(path), channels_(channels), floatEncoding_(isFloatEncoding(format))
{
    SF_INFO info{};
    info.format = format;
    info.channels = channels;
    info.samplerate = sampleRate;
    // The descriptor stays open after libsndfile closes the file, to set what it writes its
    // own way (see commit).
    file_ = sf_open_fd(output_.descriptor(), SFM_WRITE, &info, SF_FALSE);
    if (!file_)
        throw AudioError("cannot write " + path + " as " + describeFormat(format) + " at " +
                         std::to_string(sampleRate) + " Hz, " + std::to_string(channels) +
                         (channels == 1 ? " channel" : " channels") + " (" + sf_strerror(nullptr) +
                         "); choose another extension (.wav, .flac)");
    metadataWritten_ = metadata.writeTo(file_);
    // integerBits gives 0 for float and compressed encodings; quantiser_ then stays empty, which
    // is how write() and clipped() know the route.
    if (const int bits = integerBits(format); bits > 0)
        quantiser_.emplace(bits, dither == Dither::tpdf ||
                                     (dither == Dither::automatic && bits <= ditherBitsAtMost));
    else // the encoders of compressed formats clip instead of wrapping around
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioWriter::~AudioWriter()
{
    // After commit() file_ is null. Without a commit, libsndfile is closed here before output_, a
    // member, is destroyed and its descriptor with it.
    if (file_)
        sf_close(file_);
}

void AudioWriter::write(const float* interleaved, int64_t frames)
{
    // The whole block is checked before any of it is written, so a bad sample in its last frame
    // keeps the entire block out of the file.
    const auto samples = static_cast<std::size_t>(frames * channels_);
    for (std::size_t i = 0; i < samples; ++i)
        if (!std::isfinite(interleaved[i]))
            throw AudioError("the processed audio is not a number (NaN or infinity) at frame " +
                             std::to_string(written_ + static_cast<int64_t>(i) / channels_) + "; " +
                             output_.path() + " is not written");
    sf_count_t wrote = 0;
    if (quantiser_)
    {
        integers_.resize(std::max(integers_.size(), samples));
        quantiser_->convert(interleaved, integers_.data(), samples);
        wrote = sf_writef_int(file_, integers_.data(), frames);
    }
    else
    {
        // Float encodings can hold values beyond 1.0, so nothing is lost and nothing is counted.
        // For compressed ones this only counts; the clipping itself is left to libsndfile.
        if (!floatEncoding_)
            for (std::size_t i = 0; i < samples; ++i)
                if (std::fabs(interleaved[i]) > 1.0f)
                    clipped_.add(interleaved[i]);
        wrote = sf_writef_float(file_, interleaved, frames);
    }
    if (wrote != frames)
        throw AudioError("cannot write " + output_.path() + ": " + sf_strerror(file_));
    written_ += frames;
    output_.writeBehind();
}

void AudioWriter::commit()
{
    const int closed = sf_close(file_);
    // Cleared before the result is judged, so that the destructor does not close the file a second
    // time when this throws.
    file_ = nullptr;
    if (closed != 0)
        throw AudioError("cannot finish " + output_.path() + ": " + sf_strerror(nullptr));
    // Both corrections need the file closed, since libsndfile may still rewrite the header while
    // closing. The second runs only if the first succeeded, so errno belongs to the one that
    // failed.
    if (!applyWavHeaderFix(output_.descriptor(), metadataWritten_.fix) ||
        !uncountPadFrame(output_.descriptor(), written_))
        throw AudioError("cannot finish " + output_.path() + ": " + std::strerror(errno));
    output_.commit();
}

const ClipCount& AudioWriter::clipped() const
{
    return quantiser_ ? quantiser_->clipped() : clipped_;
}
