// State chunks from a hostile or damaged session: program and bank chunks of any size and
// content, interleaved with program switches, chunk saves, parameter changes and reads,
// program names and processed blocks. A refused chunk changes nothing a host can see, a chunk
// handed out is taken back unchanged, every parameter stays a value within 0..1 and the
// audio stays finite.

#include "tests/fuzz/FuzzedPlugin.h"

using namespace fuzzing;

namespace
{
constexpr size_t kBlockFrames = 64;

void setChunk(Instance& instance, FuzzedDataProvider& input, bool programOnly)
{
    const size_t expected = programOnly ? 76 : 760;
    const size_t size =
        input.ConsumeBool() ? expected : input.ConsumeIntegralInRange<size_t>(0, 800);
    std::vector<uint8_t> data = input.ConsumeBytes<uint8_t>(size);
    data.resize(size); // an input that ran out is padded with zeros

    const VisibleState before(instance);
    const intptr_t taken = instance.dispatch(op::setChunk, programOnly ? 1 : 0,
                                             static_cast<intptr_t>(size), data.data());
    if (taken == 0)
    {
        check(VisibleState(instance) == before, "a refused chunk changes nothing");
        return;
    }
    check(size == expected, "only a chunk of the program's or the bank's size is taken");
    instance.checkParameters();
}

// A host saves the state and restores it at once: the state is the same afterwards.
void roundTrip(Instance& instance, bool programOnly)
{
    std::vector<uint8_t> saved = instance.chunk(programOnly);
    const VisibleState before(instance);
    check(instance.dispatch(op::setChunk, programOnly ? 1 : 0, static_cast<intptr_t>(saved.size()),
                            saved.data()) == 1,
          "a chunk the plug-in handed out is taken back");
    check(VisibleState(instance) == before, "restoring a saved chunk changes nothing");
}

void checkProgramName(Instance& instance)
{
    // Exactly the capacity hosts provide, so that writing past it is caught.
    std::vector<char> name(vst2::kMaxProgramNameLen, 'x');
    instance.dispatch(op::getProgramName, 0, 0, name.data());
    check(strnlen(name.data(), name.size()) < name.size(), "a program name ends within 24 bytes");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    keepPluginLoaded();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    Instance instance;
    instance.startAudio(44100.0f, static_cast<int32_t>(kBlockFrames));
    size_t position = 0;
    while (input.remaining_bytes() > 0)
    {
        switch (input.ConsumeIntegralInRange<int>(0, 7))
        {
        case 0:
            setChunk(instance, input, true);
            break;
        case 1:
            setChunk(instance, input, false);
            break;
        case 2:
            instance.dispatch(op::setProgram, 0, input.ConsumeIntegralInRange<intptr_t>(-2, 11));
            break;
        case 3:
            roundTrip(instance, input.ConsumeBool());
            break;
        case 4:
            instance.setParameter(input.ConsumeIntegralInRange<int32_t>(0, kParameters - 1),
                                  input.ConsumeFloatingPoint<float>());
            break;
        case 5:
            instance.checkParameters();
            break;
        case 6:
            checkProgramName(instance);
            break;
        case 7:
            check(instance.processIsFinite(humBlock(kBlockFrames, position)),
                  "a finite block comes out finite");
            position += kBlockFrames;
            break;
        }
    }
    check(instance.processIsFinite(humBlock(kBlockFrames, position)),
          "a finite block comes out finite");
    return 0;
}
