// A plug-in validator's run against Tarvello.so: many instances created and destroyed at
// sample rates from 22.05 to 192 kHz with announced block sizes from 1 to 8192 and blocks of
// any length up to 8192 (longer than announced too), suspended and resumed, fed hum, square
// waves, silence, denormals, NaN and infinities; then one instance driven from four threads at
// once (audio, automation, program switches, chunk saves and restores), and the editor opened,
// idled and closed in a real X window while audio and automation run. A finite block always
// comes out finite, the audio thread allocates and locks nothing once processing runs, and a
// saved state restores exactly. The test command runs this under ThreadSanitizer too.

#include "tests/platform/gui/XTestHost.h"
#include "tests/shell/AllocationCounter.h"
#include "tests/shell/LoadedPlugin.h"

#include <atomic>
#include <random>
#include <thread>

using namespace testing_plugin;
namespace op = vst2::EffectOpcode;

namespace
{
enum class Input
{
    hum,
    square,
    silence,
    denormal,
    nan,
    plusInfinity,
    minusInfinity,
};
constexpr Input kInputs[] = {Input::hum, Input::square,       Input::silence,      Input::denormal,
                             Input::nan, Input::plusInfinity, Input::minusInfinity};

bool isFinite(Input kind)
{
    return kind != Input::nan && kind != Input::plusInfinity && kind != Input::minusInfinity;
}

constexpr int32_t kLongestBlock = 8192;
constexpr int32_t kHumLength = 3 * kLongestBlock;

// Writes `frames` samples of the kind into block, as samples from `start` on of a continuous
// signal; hum comes from a stretch of it made beforehand, so that nothing here allocates.
void fillInput(Input kind, int32_t frames, int64_t start, double rate, const StereoBlock& hum,
               StereoBlock& block)
{
    for (int32_t n = 0; n < frames; ++n)
    {
        const int64_t t = start + n;
        const auto i = static_cast<size_t>(n);
        if (kind == Input::hum)
        {
            const auto h = static_cast<size_t>(t % kHumLength);
            block.samples[0][i] = hum.samples[0][h];
            block.samples[1][i] = hum.samples[1][h];
            continue;
        }
        float sample = 0.0f;
        switch (kind)
        {
        case Input::square: // full scale at 60 Hz: every harmonic of the hum at once
            sample = std::fmod(static_cast<double>(t) * 60.0 / rate, 1.0) < 0.5 ? 1.0f : -1.0f;
            break;
        case Input::denormal:
            sample = (n % 2 ? -1.0f : 1.0f) * 1e-40f;
            break;
        case Input::nan:
            sample = n % 3 == 0 ? NAN : 0.25f;
            break;
        case Input::plusInfinity:
            sample = n % 5 == 0 ? INFINITY : 0.25f;
            break;
        case Input::minusInfinity:
            sample = n % 7 == 0 ? -INFINITY : -0.25f;
            break;
        default:
            break;
        }
        block.samples[0][i] = sample;
        block.samples[1][i] = -sample;
    }
}

bool finiteFrames(const StereoBlock& block, int32_t frames)
{
    for (const auto& channel : block.samples)
        for (int32_t n = 0; n < frames; ++n)
            if (!std::isfinite(channel[static_cast<size_t>(n)]))
                return false;
    return true;
}

// One block through processReplacing with output buffers that hold NaN before the call, so
// that an output left unwritten shows; the audio thread counts its allocations and lock calls
// only in here.
bool processIsFinite(LoadedPlugin& p, StereoBlock& input, StereoBlock& output, int32_t frames,
                     bool counting)
{
    for (auto& channel : output.samples)
        std::fill(channel.begin(), channel.begin() + frames, NAN);
    allocation_counter::countThisThread(counting);
    p.effect->processReplacing(p.effect, input.pointers, output.pointers, frames);
    allocation_counter::countThisThread(false);
    return finiteFrames(output, frames);
}

struct Random
{
    std::mt19937 engine;
    explicit Random(uint32_t seed) : engine(seed) {}
    int32_t between(int32_t low, int32_t high)
    {
        return std::uniform_int_distribution<int32_t>(low, high)(engine);
    }
    float unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(engine); }
    Input input() { return kInputs[between(0, static_cast<int32_t>(std::size(kInputs)) - 1)]; }
    // Mostly up to the announced size, sometimes longer, up to 8192.
    int32_t blockLength(int32_t announced)
    {
        return between(0, 3) == 0 ? between(1, kLongestBlock) : between(1, announced);
    }
};

// Everything a host saves of an instance and compares after a restore.
struct SavedState
{
    std::vector<uint8_t> bank;
    std::vector<uint8_t> program;
    intptr_t programNumber;
    float parameters[3];

    explicit SavedState(LoadedPlugin& p) : programNumber(p.dispatch(op::getProgram))
    {
        bank = chunk(p, false);
        program = chunk(p, true);
        for (int32_t i = 0; i < 3; ++i)
            parameters[i] = p.getParameter(i);
    }
    static std::vector<uint8_t> chunk(LoadedPlugin& p, bool programOnly)
    {
        void* data = nullptr;
        const intptr_t size = p.dispatch(op::getChunk, programOnly ? 1 : 0, 0, &data);
        if (data == nullptr || size <= 0)
            return {};
        return std::vector<uint8_t>(static_cast<uint8_t*>(data),
                                    static_cast<uint8_t*>(data) + size);
    }
    bool operator==(const SavedState& other) const
    {
        return bank == other.bank && program == other.program &&
               programNumber == other.programNumber &&
               std::memcmp(parameters, other.parameters, sizeof parameters) == 0;
    }
};

float bigEndianFloat(const uint8_t* bytes)
{
    const uint32_t bits = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                          (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// A chunk as a host may store it: 76 bytes per program, three values within 0..1, a name that
// ends within its 64 bytes.
bool wellFormedChunk(const std::vector<uint8_t>& chunk)
{
    if (chunk.empty() || chunk.size() % 76 != 0 || (chunk.size() != 76 && chunk.size() != 760))
        return false;
    for (size_t program = 0; program < chunk.size(); program += 76)
    {
        for (size_t i = 0; i < 3; ++i)
        {
            const float value = bigEndianFloat(&chunk[program + 4 * i]);
            if (!(value >= 0.0f && value <= 1.0f))
                return false;
        }
        if (strnlen(reinterpret_cast<const char*>(&chunk[program + 12]), 64) == 64)
            return false;
    }
    return true;
}

// Audio on its own thread, as hosts run it: blocks of random lengths and inputs until stopped.
// Allocations inside processReplacing are counted from the second block on.
class AudioThread
{
public:
    AudioThread(LoadedPlugin& plugin, int32_t announced, double rate, uint32_t seed)
        : thread(
              [this, &plugin, announced, rate, seed]
              {
                  Random random(seed);
                  const StereoBlock hum = humSignal(kHumLength, 0, 50.0f, rate);
                  StereoBlock input(kLongestBlock), output(kLongestBlock);
                  int64_t position = 0;
                  allocation_counter::reset();
                  while (running.load())
                  {
                      const Input kind = blocks.load() == 0 ? Input::hum : random.input();
                      const int32_t frames = random.blockLength(announced);
                      fillInput(kind, frames, position, rate, hum, input);
                      position += frames;
                      const bool finite =
                          processIsFinite(plugin, input, output, frames, blocks.load() > 0);
                      if (isFinite(kind) && !finite)
                          nonFinite.fetch_add(1);
                      blocks.fetch_add(1);
                  }
              })
    {
        while (blocks.load() < 2)
            std::this_thread::yield();
    }
    // Stops after at least `more` further blocks.
    void stopAfter(int more)
    {
        const int target = blocks.load() + more;
        while (blocks.load() < target)
            std::this_thread::yield();
        running.store(false);
        thread.join();
    }

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::atomic<int> nonFinite{0};

private:
    std::thread thread;
};

TEST(ValidatorHost, RoundsOfInstancesAtRandomRatesBlockSizesAndInputs)
{
    Random random(20261224);
    for (int round = 0; round < 24; ++round)
    {
        LoadedPlugin p;
        ASSERT_NO_FATAL_FAILURE(p.load());
        double rate = random.between(22050, 192000);
        const int32_t announced = random.between(1, 8192);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(rate) + " Hz, " +
                     std::to_string(announced) + " announced");
        p.setSampleRate(static_cast<float>(rate));
        p.setBlockSize(announced);
        p.resume();
        for (int32_t i = 0; i < 3; ++i)
            p.setParameter(i, random.unit());
        StereoBlock hum = humSignal(kHumLength, 0, 50.0f, rate);
        StereoBlock input(kLongestBlock), output(kLongestBlock);
        int64_t position = 0;
        for (int block = 0; block < 10; ++block)
        {
            if (block == 5)
            {
                p.suspend();
                rate = random.between(22050, 192000);
                p.setSampleRate(static_cast<float>(rate));
                p.resume();
                hum = humSignal(kHumLength, 0, 50.0f, rate);
            }
            const Input kind = random.input();
            const int32_t frames = random.blockLength(announced);
            fillInput(kind, frames, position, rate, hum, input);
            position += frames;
            const bool finite = processIsFinite(p, input, output, frames, false);
            EXPECT_TRUE(finite || !isFinite(kind))
                << "block " << block << " of " << frames << " frames, input kind "
                << static_cast<int>(kind);
        }
    }
}

// A finite block so loud that the filters' states come near the float limit without leaving
// it, then a change that retunes or re-weights the notches: the next blocks must not overflow.
TEST(ValidatorHost, AFiniteBlockNearTheFloatLimitLeavesTheNextBlocksFinite)
{
    struct Change
    {
        int32_t parameter;
        float value;
    };
    for (const float loud : {-0x1.6c98p+120f, 1e30f, 1e37f, 3e38f})
        for (const Change change :
             {Change{1, 0.0f}, Change{1, 1.0f}, Change{2, 1.0f}, Change{0, 0.0f}, Change{0, 1.0f}})
        {
            SCOPED_TRACE(std::to_string(loud) + ", then parameter " +
                         std::to_string(change.parameter) + " at " + std::to_string(change.value));
            LoadedPlugin p;
            ASSERT_NO_FATAL_FAILURE(p.load());
            p.resume();
            StereoBlock block(104, loud);
            process(p, block);
            p.setParameter(change.parameter, change.value);
            for (int64_t b = 0; b < 3; ++b)
            {
                StereoBlock input = humSignal(256, 256 * b);
                EXPECT_TRUE(allFinite(process(p, input, NAN))) << "block " << b << " after";
            }
        }
}

TEST(ValidatorHost, AudioAutomationProgramsAndChunksFromFourThreads)
{
    LoadedPlugin p;
    ASSERT_NO_FATAL_FAILURE(p.load());
    p.setSampleRate(48000.0f);
    p.setBlockSize(512);
    p.resume();

    AudioThread audio(p, 512, 48000.0, 7);
    std::thread automation(
        [&]
        {
            Random random(11);
            for (int i = 0; i < 20000; ++i)
                p.setParameter(random.between(0, 2), random.unit());
        });
    std::atomic<int> badNames{0};
    std::thread programs(
        [&]
        {
            Random random(13);
            for (int i = 0; i < 2000; ++i)
            {
                p.dispatch(op::setProgram, 0, random.between(0, 9));
                std::vector<char> name(vst2::kMaxProgramNameLen, 'x');
                p.dispatch(op::getProgramName, 0, 0, name.data());
                if (strnlen(name.data(), name.size()) == name.size())
                    badNames.fetch_add(1);
            }
        });
    std::atomic<int> badChunks{0};
    std::atomic<int> refusedChunks{0};
    std::thread chunks(
        [&]
        {
            Random random(17);
            for (int i = 0; i < 2000; ++i)
            {
                const bool programOnly = random.between(0, 1) == 1;
                std::vector<uint8_t> saved = SavedState::chunk(p, programOnly);
                if (!wellFormedChunk(saved))
                {
                    badChunks.fetch_add(1);
                    continue;
                }
                if (p.dispatch(op::setChunk, programOnly ? 1 : 0,
                               static_cast<intptr_t>(saved.size()), saved.data()) != 1)
                    refusedChunks.fetch_add(1);
            }
        });
    automation.join();
    programs.join();
    chunks.join();
    audio.stopAfter(3);

    EXPECT_EQ(audio.nonFinite.load(), 0) << "finite blocks that came out with NaN or Inf";
    EXPECT_EQ(allocation_counter::counted().allocations, 0u)
        << "allocations on the audio thread while processing, the largest of "
        << allocation_counter::counted().largestRequest << " bytes";
    EXPECT_EQ(allocation_counter::counted().locks, 0u) << "lock calls on the audio thread";
    EXPECT_EQ(badNames.load(), 0) << "program names without their end within 24 bytes";
    EXPECT_EQ(badChunks.load(), 0) << "chunks handed out with a wrong size, a value outside "
                                      "0..1 or a name without its end";
    EXPECT_EQ(refusedChunks.load(), 0) << "chunks the plug-in handed out and then refused";

    // Quiet again: a saved state comes back exactly, as a bank and as a program.
    p.dispatch(op::setProgram, 0, 4);
    p.setParameter(0, 0.3f);
    const SavedState before(p);
    std::vector<uint8_t> bank = before.bank;
    ASSERT_EQ(p.dispatch(op::setChunk, 0, static_cast<intptr_t>(bank.size()), bank.data()), 1);
    EXPECT_TRUE(SavedState(p) == before) << "the bank restored differs from the one saved";
    std::vector<uint8_t> program = before.program;
    ASSERT_EQ(p.dispatch(op::setChunk, 1, static_cast<intptr_t>(program.size()), program.data()),
              1);
    EXPECT_TRUE(SavedState(p) == before) << "the program restored differs from the one saved";
}

TEST(ValidatorHostWindow, EditorOpensIdlesAndClosesWhileAudioAndAutomationRun)
{
    guitest::XTestHost x;
    ASSERT_TRUE(x.ok()) << "this test needs an X server: " << x.errorText();
    const uint32_t parent = x.createWindow(0, 0, 600, 320);
    LoadedPlugin p;
    ASSERT_NO_FATAL_FAILURE(p.load());
    p.setSampleRate(44100.0f);
    p.setBlockSize(256);
    p.resume();

    AudioThread audio(p, 256, 44100.0, 23);
    std::atomic<bool> automating{true};
    std::thread automation(
        [&]
        {
            Random random(29);
            while (automating.load())
                p.setParameter(random.between(0, 2), random.unit());
        });
    for (int cycle = 0; cycle < 4; ++cycle)
    {
        EXPECT_EQ(p.dispatch(op::editOpen, 0, 0, guitest::XTestHost::asParent(parent)), 1);
        x.pump([&] { p.dispatch(op::editIdle); }, 8);
        EXPECT_FALSE(x.children(parent).empty()) << "cycle " << cycle;
        p.dispatch(op::editClose);
        x.pump([&] { p.dispatch(op::editIdle); }, 2);
    }
    automating.store(false);
    automation.join();
    audio.stopAfter(3);
    EXPECT_EQ(audio.nonFinite.load(), 0) << "finite blocks that came out with NaN or Inf";
    EXPECT_EQ(allocation_counter::counted().allocations, 0u)
        << "allocations on the audio thread while processing, the largest of "
        << allocation_counter::counted().largestRequest << " bytes";
}
} // namespace
