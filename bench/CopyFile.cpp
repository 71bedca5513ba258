// A plain libsndfile copy of an audio file, block by block as 32-bit floats, to set beside
// `tarvello process`: OUT keeps IN's format, or is 24-bit FLAC when OUT ends in ".flac" (the
// encode alone). scripts/bench-peers builds and runs it. Usage: copy IN OUT

#include <sndfile.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: copy IN OUT\n");
        return 2;
    }
    SF_INFO info{};
    SNDFILE* in = sf_open(argv[1], SFM_READ, &info);
    if (!in)
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const std::string target = argv[2];
    if (target.size() > 5 && target.compare(target.size() - 5, 5, ".flac") == 0)
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    SNDFILE* out = sf_open(argv[2], SFM_WRITE, &info);
    if (!out)
    {
        std::fprintf(stderr, "%s: %s\n", argv[2], sf_strerror(nullptr));
        return 1;
    }
    constexpr sf_count_t blockFrames = 1 << 16;
    std::vector<float> block(static_cast<std::size_t>(blockFrames * info.channels));
    for (sf_count_t frames; (frames = sf_readf_float(in, block.data(), blockFrames)) > 0;)
        if (sf_writef_float(out, block.data(), frames) != frames)
        {
            std::fprintf(stderr, "%s: %s\n", argv[2], sf_strerror(out));
            return 1;
        }
    sf_close(in);
    return sf_close(out) == 0 ? 0 : 1;
}
