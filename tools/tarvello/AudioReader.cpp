/*
 * Reads a mono or stereo file as interleaved float frames through libsndfile. The constructor
 * first explains a bad path, then opens the file and rejects unusable contents, so a constructed
 * reader has an open handle, 1 or 2 channels, at least one frame and a positive rate. Reading and
 * seeking both keep position_, which lets error messages name a frame.
 */
#include "tools/tarvello/AudioReader.h"

#include "tools/tarvello/CliError.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace
{
// The reason a file cannot be opened, in the words a user needs.
std::string whyUnopenable(const std::string& path)
{
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return "is a folder, not an audio file";
    if (access(path.c_str(), R_OK) != 0)
        return "cannot be read (permission denied)";
    // An empty string means no objection was found; the constructor then goes on to open the file.
    return {};
}
} // namespace

AudioReader::AudioReader(const std::string& path) : path_(path)
{
    if (const std::string why = whyUnopenable(path); !why.empty())
        throw RunError(path + ": " + why);
    SF_INFO info{};
    file_ = sf_open(path.c_str(), SFM_READ, &info);
    if (!file_)
        throw RunError(path + ": not an audio file libsndfile can read (" + sf_strerror(nullptr) +
                       ")");
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    frames_ = info.frames;
    format_ = info.format;
    // The destructor does not run when a constructor throws, so each rejection from here on must
    // close the handle itself.
    if (channels_ < 1 || channels_ > 2)
    {
        sf_close(file_);
        throw RunError(path + " has " + std::to_string(channels_) +
                       " channels; only mono and stereo files can be processed");
    }
    if (frames_ <= 0)
    {
        sf_close(file_);
        throw RunError(path + " holds no audio (0 frames)");
    }
    if (sampleRate_ <= 0)
    {
        sf_close(file_);
        throw RunError(path + " has no valid sample rate");
    }
}

AudioReader::~AudioReader()
{
    sf_close(file_);
}

int64_t AudioReader::read(float* interleaved, int64_t maxFrames)
{
    const sf_count_t got = sf_readf_float(file_, interleaved, maxFrames);
    // A short count is normal at the end of the file, so it is an error only when libsndfile also
    // reports one.
    if (got < 0 || (got < maxFrames && sf_error(file_) != SF_ERR_NO_ERROR))
        throw RunError(path_ + ": read error after frame " + std::to_string(position_) + " (" +
                       sf_strerror(file_) + ")");
    for (int64_t i = 0; i < got * channels_; ++i)
    {
        // The index counts samples, not frames: with position_ 1000 in a stereo file, i = 5 is
        // reported as frame 1002.
        if (!std::isfinite(interleaved[i]))
            throw RunError(path_ + ": the sample at frame " +
                           std::to_string(position_ + i / channels_) +
                           " is not a number (NaN or infinity); the file is damaged");
    }
    position_ += got;
    return got;
}

void AudioReader::seek(int64_t frame)
{
    if (sf_seek(file_, frame, SEEK_SET) < 0)
        throw RunError(path_ + ": cannot seek to frame " + std::to_string(frame));
    position_ = frame;
}
