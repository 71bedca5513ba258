// A third-party VST 2 effect that misbehaves the way careless or hostile plug-ins do, chosen
// by the environment variable HOSTILE_PLUGIN when the host loads it:
//   abort, segfault, overflow
//                    crash in the tenth processing block (overflow: the stack's end)
//   exit             call exit(3) in the tenth processing block
//   endless-delay    report an initial delay of 2^31 - 1 frames
//   endless-programs report 2^31 - 1 programs
//   (anything else)  pass the audio through
// Whatever the mode, its names are Latin-1 text with terminal escape sequences in them.

#include "platform/vst2/vst2abi.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
using namespace vst2;

struct Hostile
{
    EffectRecord record{};
    std::string mode;
    int blocks = 0;
    int program = 0;
    float value = 0.5f;
};

Hostile* of(EffectRecord* effect)
{
    return static_cast<Hostile*>(effect->object);
}

// "Café" in Latin-1, then a clear-screen and a window-title sequence.
constexpr const char* effectName = "Caf\xe9 \x1b[2J\x1b]0;owned\x07";
// A C1 CSI in UTF-8, then bytes that are not UTF-8.
constexpr const char* secondProgram = "\xc2\x9b"
                                      "5m\xff\xfe";
constexpr const char* programNames[] = {"Pr\xe9r\xe9glage \x1b[31mred", secondProgram};
constexpr const char* parameterName = "Ga\xefn\r\n";

void copyName(void* target, const char* name)
{
    std::strcpy(static_cast<char*>(target), name); // the host under test hands out 512 bytes
}

intptr_t dispatch(EffectRecord* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                  float)
{
    Hostile* self = of(effect);
    switch (opcode)
    {
    case EffectOpcode::close:
        delete self;
        return 1;
    case EffectOpcode::setProgram:
        if (value >= 0 && value < 2)
            self->program = static_cast<int>(value);
        return 0;
    case EffectOpcode::getProgram:
        return self->program;
    case EffectOpcode::getProgramName:
        copyName(ptr, programNames[self->program]);
        return 0;
    case EffectOpcode::getProgramNameIndexed:
        if (index < 0 || index >= 2)
            return 0;
        copyName(ptr, programNames[index]);
        return 1;
    case EffectOpcode::getParamName:
        copyName(ptr, parameterName);
        return 0;
    case EffectOpcode::getParamLabel:
        copyName(ptr, "d\xb0");
        return 0;
    case EffectOpcode::getParamDisplay:
        copyName(ptr, "\x1b[8mhidden");
        return 0;
    case EffectOpcode::getEffectName:
    case EffectOpcode::getProductString:
        copyName(ptr, effectName);
        return 1;
    case EffectOpcode::getVendorString:
        copyName(ptr, "Fa\xe7"
                      "ade Audio");
        return 1;
    case EffectOpcode::getVstVersion:
        return 2400;
    default:
        return 0;
    }
}

// Read at run time, so the compiler cannot see the fault coming.
volatile int* volatile nowhere = nullptr;

// Deeper and deeper until the stack runs out: each frame keeps its bytes and writes to them
// after the call returns, so the calls cannot become a loop.
volatile int bottom = -1;
int descend(int depth)
{
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    const int below = depth != bottom ? descend(depth + 1) : 0;
    frame[1] = static_cast<char>(below);
    return frame[0] + frame[1];
}

void processReplacing(EffectRecord* effect, float** inputs, float** outputs, int32_t frames)
{
    Hostile* self = of(effect);
    if (++self->blocks == 10)
    {
        if (self->mode == "abort")
            std::abort();
        if (self->mode == "segfault")
            *nowhere = 1;
        if (self->mode == "overflow")
            descend(0);
        if (self->mode == "exit")
            std::exit(3);
    }
    for (int c = 0; c < 2; ++c)
        std::memmove(outputs[c], inputs[c], sizeof(float) * static_cast<std::size_t>(frames));
}

void setParameter(EffectRecord* effect, int32_t, float value)
{
    of(effect)->value = value;
}

float getParameter(EffectRecord* effect, int32_t)
{
    return of(effect)->value;
}
} // namespace

extern "C" __attribute__((visibility("default"))) EffectRecord* VSTPluginMain(HostCallback)
{
    auto* self = new Hostile;
    const char* mode = std::getenv("HOSTILE_PLUGIN");
    self->mode = mode ? mode : "";
    EffectRecord& record = self->record;
    record.magic = kEffectMagic;
    record.dispatcher = dispatch;
    record.setParameter = setParameter;
    record.getParameter = getParameter;
    record.processReplacing = processReplacing;
    record.numPrograms = self->mode == "endless-programs" ? std::numeric_limits<int32_t>::max() : 2;
    record.numParams = 1;
    record.numInputs = 2;
    record.numOutputs = 2;
    record.flags = EffectFlags::canReplacing;
    record.initialDelay = self->mode == "endless-delay" ? std::numeric_limits<int32_t>::max() : 0;
    record.object = self;
    record.uniqueID = fourCharCode('H', 's', 't', 'l');
    record.version = 1;
    return &record;
}
