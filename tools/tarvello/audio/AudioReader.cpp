/*
 * Opens an audio file or stream and hands out its samples as floats. The constructor works in
 * stages: openAudio() supplies a descriptor that can seek, the declared data size is compared with
 * what is there, libsndfile opens the descriptor, and check() and checkDeclaredLength() judge what
 * it reports. Whether the input was a stream decides if missing audio is an error or just a note.
 * Afterwards read() and seek() keep position_ in step with libsndfile, so that errors can name the
 * frame.
 */
#include "tools/tarvello/audio/AudioReader.h"

#include "tools/tarvello/audio/AudioError.h"
#include "tools/tarvello/audio/DataChunk.h"
#include "tools/tarvello/audio/SimpleHeaders.h"
#include "tools/tarvello/audio/Spool.h"
#include "tools/tarvello/audio/WavChunks.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace
{
constexpr const char* standardInput = "-";

// The reason a file cannot be opened, in the words a user needs.
std::string whyUnopenable(const std::string& path)
{
    // Returns an empty string when nothing speaks against opening. The folder test is needed
    // because open() with O_RDONLY succeeds on a folder, which would otherwise fail later with a
    // less helpful message.
    struct stat status
    {
    };
    if (stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? "no such file" : std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return "is a folder, not an audio file";
    if (access(path.c_str(), R_OK) != 0)
        return "cannot be read (permission denied)";
    return {};
}

// The bytes one frame takes in a container without a declared length (PAF's 24-bit samples
// come in blocks of 10 frames, 32 bytes a channel); 0 when unknown.
int64_t frameBytes(int format, int channels)
{
    // Stereo 16-bit PCM gives 2 * 2 = 4 bytes. For stereo PAF at 24 bits the result is 32 * 2 =
    // 64, the size of a block of ten frames rather than of one frame. Encodings without a fixed
    // sample size return 0, which makes checkDeclaredLength() skip its test.
    int64_t bytes = 0;
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        bytes = 1;
        break;
    case SF_FORMAT_PCM_16:
        bytes = 2;
        break;
    case SF_FORMAT_PCM_24:
        bytes = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_PAF ? 32 : 3;
        break;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        bytes = 4;
        break;
    case SF_FORMAT_DOUBLE:
        bytes = 8;
        break;
    default:
        return 0;
    }
    return bytes * channels;
}

// A seekable copy of a stream, read from where it stands to its end.
int spoolCopy(int from, const std::string& shown)
{
    // The caller owns the returned descriptor; if the copy fails, it is closed here before the
    // error goes on.
    const int spool = openSpool(shown);
    try
    {
        copyAll(from, spool, shown, "the temporary copy of " + shown);
    }
    catch (...)
    {
        close(spool);
        throw;
    }
    // Copying leaves the offset at the end, while sf_open_fd reads from where the descriptor
    // stands.
    lseek(spool, 0, SEEK_SET);
    return spool;
}

// A descriptor on the audio: the file itself, or a temporary copy of a stream.
int openAudio(const std::string& path, const std::string& shown)
{
    if (path == standardInput)
    {
        if (isatty(STDIN_FILENO))
            throw AudioError("no audio on standard input (it is a terminal); pipe a WAV or FLAC "
                             "file in");
        return spoolCopy(STDIN_FILENO, shown);
    }
    if (const std::string why = whyUnopenable(path); !why.empty())
        throw AudioError(path + ": " + why);
    // For a FIFO this waits until a writer opens the other end. It can still fail after
    // whyUnopenable() found nothing, for instance when the file is removed in between.
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw AudioError(path + ": " + std::strerror(errno));
    struct stat status
    {
    };
    if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode))
        return descriptor;
    if (!S_ISFIFO(status.st_mode))
    {
        // A device could stream forever (/dev/zero) into the temporary copy.
        close(descriptor);
        throw AudioError(path + ": is a device, not an audio file");
    }
    try
    {
        // From here the copy stands in for the FIFO, whose own descriptor is closed on success and
        // on failure alike.
        const int spool = spoolCopy(descriptor, path);
        close(descriptor);
        return spool;
    }
    catch (...)
    {
        close(descriptor);
        throw;
    }
}
} // namespace

AudioReader::AudioReader(const std::string& path)
    : path_(path == standardInput ? "standard input" : path)
{
    const int descriptor = openAudio(path, path_);
    // The path is asked, not the descriptor, which for a stream already points to the temporary
    // copy. As openAudio() has refused folders and devices, a path that is not a regular file is a
    // FIFO.
    stream_ = path == standardInput || !std::filesystem::is_regular_file(path);
    try
    {
        // Until sf_open_fd takes the descriptor over, each failure has to close it here.
        judgeDeclaredLength(readDataChunkSize(descriptor));
    }
    catch (...)
    {
        close(descriptor);
        throw;
    }
    if (const auto size = endlessListEntry(descriptor))
    {
        close(descriptor);
        throw AudioError(path_ + ": the file is damaged: an entry of its LIST chunk declares " +
                         std::to_string(*size) + " bytes");
    }
    SF_INFO info{};
    // SF_TRUE hands the descriptor to libsndfile, so sf_close closes it too and descriptor_ is
    // only borrowed for reading chunks.
    file_ = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
    if (!file_)
        throw AudioError(path_ + ": not an audio file libsndfile can read (" +
                         sf_strerror(nullptr) + ")");
    channels_ = info.channels;
    sampleRate_ = info.samplerate;
    frames_ = info.frames;
    format_ = info.format;
    descriptor_ = descriptor;
    // A constructor that throws never reaches the destructor, so file_ has to be closed here.
    try
    {
        check();
        checkDeclaredLength();
    }
    catch (...)
    {
        sf_close(file_);
        throw;
    }
}

void AudioReader::check()
{
    if (channels_ < 1 || channels_ > 2)
        throw AudioError(path_ + " has " + std::to_string(channels_) +
                         " channels; only mono and stereo files can be processed");
    // libsndfile gives the largest count for a length it cannot find: an Ogg file whose
    // last page is missing.
    if (frames_ == SF_COUNT_MAX)
        throw AudioError(path_ + ": the file is truncated or damaged: its length cannot be read");
    if (frames_ <= 0)
        throw AudioError(path_ + " holds no audio (0 frames)");
    if (sampleRate_ < minSampleRate || sampleRate_ > maxSampleRate)
        throw AudioError(path_ + " has a sample rate of " + std::to_string(sampleRate_) +
                         " Hz; tarvello works with " + std::to_string(minSampleRate) + " to " +
                         std::to_string(maxSampleRate) + " Hz");
}

void AudioReader::judgeDeclaredLength(const std::optional<DataChunkSize>& data)
{
    // More bytes than declared are fine, as other chunks may follow the audio. If 1,000,000 bytes
    // are declared and 400,000 held, a file is refused, while a stream gets a note and is
    // processed as far as it goes.
    if (!data || data->declared <= data->held)
        return;
    const std::string declared =
        data->declaredBy + " declares " + std::to_string(data->declared) + " bytes of audio, ";
    if (!stream_)
        throw AudioError(path_ + ": the file is truncated: " + declared + "the file holds " +
                         std::to_string(data->held));
    // A stream's writer may not know the length and give a size no stream reaches; a
    // smaller one that the stream falls short of means it was cut.
    constexpr uint64_t unknownLength = 0x7FFF0000;
    // A stream that declares 0xFFFFFFFF passes without a note, one that declares 0x01000000 and
    // falls short gets one.
    if (data->declared < unknownLength)
        note_ = path_ + " ended early: " + declared + "only " + std::to_string(data->held) +
                " came; the output is as long as what came";
}

void AudioReader::checkDeclaredLength()
{
    const int container = format_ & SF_FORMAT_TYPEMASK;
    // Covers the containers whose size field readDataChunkSize() does not look at; it has to wait
    // until libsndfile has told which container this is.
    judgeDeclaredLength(simpleHeaderDataSize(descriptor_, container));
    if (stream_)
        return;
    const auto start = headerlessAudioStart(descriptor_, container);
    struct stat status
    {
    };
    if (!start || fstat(descriptor_, &status) != 0 || status.st_size <= 0)
        return;
    const int64_t unit = frameBytes(format_, channels_);
    // Without a declared size, only a remainder can show a cut: 4,002 bytes of stereo 16-bit audio
    // in frames of 4 leave 2 over, so the file is refused.
    const int64_t held = status.st_size - static_cast<int64_t>(*start);
    if (unit > 0 && held > 0 && held % unit != 0)
        throw AudioError(path_ + ": the file is truncated: it ends inside a frame (" +
                         std::to_string(held) + " bytes of audio in frames of " +
                         std::to_string(unit) + " bytes)");
}

AudioReader::~AudioReader()
{
    sf_close(file_);
}

int64_t AudioReader::read(float* interleaved, int64_t maxFrames)
{
    const sf_count_t got = sf_readf_float(file_, interleaved, maxFrames);
    // A short count is normal at the end of the file, so sf_error has to tell that case from a
    // failure.
    if (got < 0 || (got < maxFrames && sf_error(file_) != SF_ERR_NO_ERROR))
        throw AudioError(path_ + ": read error after frame " + std::to_string(position_) + " (" +
                         sf_strerror(file_) + ")");
    // Runs before position_ moves on, so the frame counts from the start of this block: at
    // position_ 4096 in a stereo file, index 5 is frame 4096 + 5 / 2 = 4098.
    for (int64_t i = 0; i < got * channels_; ++i)
    {
        if (!std::isfinite(interleaved[i]))
            throw AudioError(path_ + ": the sample at frame " +
                             std::to_string(position_ + i / channels_) +
                             " is not a number (NaN or infinity); the file is damaged");
    }
    position_ += got;
    return got;
}

void AudioReader::seek(int64_t frame)
{
    if (sf_seek(file_, frame, SEEK_SET) < 0)
        throw AudioError(path_ + ": cannot seek to frame " + std::to_string(frame));
    // Reached only when the seek worked; after a failure position_ keeps its old value.
    position_ = frame;
}
