#pragma once
// The VST 2.x binary interface as hosts on Linux x86-64 see it: the effect record, the
// dispatcher and host callback signature, opcodes, flags and the small records exchanged
// through the dispatcher. Layouts are fixed by the hosts; the static_asserts pin them.

#include <cstddef>
#include <cstdint>

namespace vst2
{

struct EffectRecord;

using HostCallback = intptr_t (*)(EffectRecord* effect, int32_t opcode, int32_t index,
                                  intptr_t value, void* ptr, float opt);
using DispatcherProc = intptr_t (*)(EffectRecord* effect, int32_t opcode, int32_t index,
                                    intptr_t value, void* ptr, float opt);
using ProcessProc = void (*)(EffectRecord* effect, float** inputs, float** outputs, int32_t frames);
using ProcessDoubleProc = void (*)(EffectRecord* effect, double** inputs, double** outputs,
                                   int32_t frames);
using SetParameterProc = void (*)(EffectRecord* effect, int32_t index, float value);
using GetParameterProc = float (*)(EffectRecord* effect, int32_t index);
using EntryProc = EffectRecord* (*)(HostCallback host);

constexpr int32_t kEffectMagic = 0x56737450; // "VstP"

// The interface revision 2.4 as its version query answers it: what a host gives for
// HostOpcode::version and what a plug-in gives for EffectOpcode::getVstVersion.
constexpr int32_t kInterfaceVersion = 2400;

constexpr int32_t fourCharCode(char a, char b, char c, char d)
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(d)));
}

struct EffectRecord
{
    int32_t magic;
    DispatcherProc dispatcher;
    ProcessProc process; // deprecated accumulating entry
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t reserved1;
    intptr_t reserved2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object; // the plug-in's own instance
    void* user;   // the host's
    int32_t uniqueID;
    int32_t version;
    ProcessProc processReplacing;
    ProcessDoubleProc processDoubleReplacing;
    char future[56];
};

static_assert(sizeof(void*) == 8, "the layout below is the 64-bit one");
static_assert(offsetof(EffectRecord, dispatcher) == 8);
static_assert(offsetof(EffectRecord, process) == 16);
static_assert(offsetof(EffectRecord, setParameter) == 24);
static_assert(offsetof(EffectRecord, getParameter) == 32);
static_assert(offsetof(EffectRecord, numPrograms) == 40);
static_assert(offsetof(EffectRecord, numParams) == 44);
static_assert(offsetof(EffectRecord, numInputs) == 48);
static_assert(offsetof(EffectRecord, numOutputs) == 52);
static_assert(offsetof(EffectRecord, flags) == 56);
static_assert(offsetof(EffectRecord, reserved1) == 64);
static_assert(offsetof(EffectRecord, reserved2) == 72);
static_assert(offsetof(EffectRecord, initialDelay) == 80);
static_assert(offsetof(EffectRecord, ioRatio) == 92);
static_assert(offsetof(EffectRecord, object) == 96);
static_assert(offsetof(EffectRecord, user) == 104);
static_assert(offsetof(EffectRecord, uniqueID) == 112);
static_assert(offsetof(EffectRecord, version) == 116);
static_assert(offsetof(EffectRecord, processReplacing) == 120);
static_assert(offsetof(EffectRecord, processDoubleReplacing) == 128);
static_assert(offsetof(EffectRecord, future) == 136);
static_assert(sizeof(EffectRecord) == 192);

namespace EffectFlags
{
constexpr int32_t hasEditor = 1 << 0;
constexpr int32_t canReplacing = 1 << 4;
constexpr int32_t programChunks = 1 << 5;
constexpr int32_t isSynth = 1 << 8;
constexpr int32_t noSoundInStop = 1 << 9;
constexpr int32_t canDoubleReplacing = 1 << 12;
} // namespace EffectFlags

// Dispatcher opcodes: host -> plug-in.
namespace EffectOpcode
{
constexpr int32_t open = 0;
constexpr int32_t close = 1;
constexpr int32_t setProgram = 2;
constexpr int32_t getProgram = 3;
constexpr int32_t setProgramName = 4;
constexpr int32_t getProgramName = 5;
constexpr int32_t getParamLabel = 6;
constexpr int32_t getParamDisplay = 7;
constexpr int32_t getParamName = 8;
constexpr int32_t setSampleRate = 10;
constexpr int32_t setBlockSize = 11;
constexpr int32_t mainsChanged = 12;
constexpr int32_t editGetRect = 13;
constexpr int32_t editOpen = 14;
constexpr int32_t editClose = 15;
constexpr int32_t editIdle = 19;
constexpr int32_t identify = 22;
constexpr int32_t getChunk = 23;
constexpr int32_t setChunk = 24;
constexpr int32_t processEvents = 25;
constexpr int32_t canBeAutomated = 26;
constexpr int32_t string2Parameter = 27;
constexpr int32_t getProgramNameIndexed = 29;
constexpr int32_t getInputProperties = 33;
constexpr int32_t getOutputProperties = 34;
constexpr int32_t getPlugCategory = 35;
constexpr int32_t setSpeakerArrangement = 42;
constexpr int32_t setBypass = 44;
constexpr int32_t getEffectName = 45;
constexpr int32_t getVendorString = 47;
constexpr int32_t getProductString = 48;
constexpr int32_t getVendorVersion = 49;
constexpr int32_t vendorSpecific = 50;
constexpr int32_t canDo = 51;
constexpr int32_t getTailSize = 52;
constexpr int32_t getParameterProperties = 56;
constexpr int32_t getVstVersion = 58;
constexpr int32_t editKeyDown = 59;
constexpr int32_t editKeyUp = 60;
constexpr int32_t setEditKnobMode = 61;
constexpr int32_t getCurrentMidiProgram = 63;
constexpr int32_t getSpeakerArrangement = 69;
constexpr int32_t startProcess = 71;
constexpr int32_t stopProcess = 72;
constexpr int32_t setProcessPrecision = 77;
// Not part of the published set: a host hands the plug-in 8 bytes for the GUI kit's redraw.
constexpr int32_t kitRedrawBytes = 1025;
} // namespace EffectOpcode

// Host callback opcodes: plug-in -> host.
namespace HostOpcode
{
constexpr int32_t automate = 0;
constexpr int32_t version = 1;
constexpr int32_t currentId = 2;
constexpr int32_t idle = 3;
constexpr int32_t getTime = 7;
constexpr int32_t ioChanged = 13;
constexpr int32_t sizeWindow = 15;
constexpr int32_t getSampleRate = 16;
constexpr int32_t getBlockSize = 17;
constexpr int32_t getVendorString = 32;
constexpr int32_t getProductString = 33;
constexpr int32_t canDo = 37;
constexpr int32_t updateDisplay = 42;
constexpr int32_t beginEdit = 43;
constexpr int32_t endEdit = 44;
} // namespace HostOpcode

// Editor rectangle, in the order hosts read it.
struct Rect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};
static_assert(sizeof(Rect) == 8);

struct SpeakerProperties
{
    float azimuth;
    float elevation;
    float radius;
    float reserved;
    char name[64];
    int32_t type;
    char future[28];
};
static_assert(sizeof(SpeakerProperties) == 112);

struct SpeakerArrangement
{
    int32_t type;
    int32_t numChannels;
    SpeakerProperties speakers[8];
};
static_assert(offsetof(SpeakerArrangement, speakers) == 8);
static_assert(sizeof(SpeakerArrangement) == 904);

namespace SpeakerArrangementType
{
constexpr int32_t mono = 0;
constexpr int32_t stereo = 1;
} // namespace SpeakerArrangementType

// Text buffer limits we honour when writing into a host's buffer.
constexpr int kMaxParamTextLen = 64; // parameter name, label, display (hosts pass >= 64)
constexpr int kMaxEffectNameLen = 32;
constexpr int kMaxVendorStrLen = 64;
constexpr int kMaxProgramNameLen = 24; // old limit; we write at most this many incl. NUL

} // namespace vst2
