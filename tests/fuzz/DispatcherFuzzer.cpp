// The host interface as a careless or hostile host drives it: any opcode with any index, value
// and float, in any order, with buffers shaped as the opcode asks (texts exactly as long as
// hosts provide, arbitrary text for text entry, names and capability queries, speaker
// arrangements holding only the speakers they announce), plus the direct entries and blocks
// of any length. Every parameter stays a value within 0..1, and a finite block comes out
// finite whatever came before.

#include "tests/fuzz/FuzzedPlugin.h"

#include <algorithm>
#include <string>

using namespace fuzzing;

namespace
{
constexpr int32_t kOpcodes[] = {op::open,
                                op::setProgram,
                                op::getProgram,
                                op::setProgramName,
                                op::getProgramName,
                                op::getParamLabel,
                                op::getParamDisplay,
                                op::getParamName,
                                op::setSampleRate,
                                op::setBlockSize,
                                op::mainsChanged,
                                op::editGetRect,
                                op::editOpen,
                                op::editClose,
                                op::editIdle,
                                op::identify,
                                op::getChunk,
                                op::setChunk,
                                op::processEvents,
                                op::canBeAutomated,
                                op::string2Parameter,
                                op::getProgramNameIndexed,
                                op::getInputProperties,
                                op::getOutputProperties,
                                op::getPlugCategory,
                                op::setSpeakerArrangement,
                                op::setBypass,
                                op::getEffectName,
                                op::getVendorString,
                                op::getProductString,
                                op::getVendorVersion,
                                op::vendorSpecific,
                                op::canDo,
                                op::getTailSize,
                                op::getParameterProperties,
                                op::getVstVersion,
                                op::editKeyDown,
                                op::editKeyUp,
                                op::setEditKnobMode,
                                op::getCurrentMidiProgram,
                                op::getSpeakerArrangement,
                                op::startProcess,
                                op::stopProcess,
                                op::setProcessPrecision,
                                op::kitRedrawBytes};

// Room for any record an opcode outside the text ones may fill (pin and parameter
// properties, events): larger than each of them.
constexpr size_t kRecordBytes = 512;
constexpr size_t kMaxFrames = 8192;

int32_t pickIndex(FuzzedDataProvider& input)
{
    return input.ConsumeBool() ? input.ConsumeIntegralInRange<int32_t>(-1, 10)
                               : input.ConsumeIntegral<int32_t>();
}

intptr_t pickValue(FuzzedDataProvider& input)
{
    switch (input.ConsumeIntegralInRange<int>(0, 2))
    {
    case 0:
        return input.ConsumeIntegralInRange<intptr_t>(-2, 12);
    case 1:
        return input.ConsumeIntegralInRange<intptr_t>(0, 1 << 16);
    default:
        return input.ConsumeIntegral<intptr_t>();
    }
}

float pickFloat(FuzzedDataProvider& input)
{
    static constexpr float kRates[] = {0.0f,     -1.0f,    1.0f,     8.0f,     50.0f,
                                       22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f,
                                       1e9f,     INFINITY, NAN};
    return input.ConsumeBool() ? input.PickValueInArray(kRates)
                               : input.ConsumeFloatingPoint<float>();
}

// A text the host passes in: arbitrary bytes up to a zero, in a buffer exactly that long.
std::vector<char> textIn(FuzzedDataProvider& input)
{
    const std::string text = input.ConsumeRandomLengthString(300);
    return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

// A text buffer the plug-in writes into, as long as hosts make it for the opcode.
size_t textCapacity(int32_t opcode)
{
    switch (opcode)
    {
    case op::getProgramName:
    case op::getProgramNameIndexed:
        return vst2::kMaxProgramNameLen;
    case op::getEffectName:
        return vst2::kMaxEffectNameLen;
    case op::getVendorString:
    case op::getProductString:
        return vst2::kMaxVendorStrLen;
    case op::getParamLabel:
    case op::getParamDisplay:
    case op::getParamName:
        return vst2::kMaxParamTextLen;
    default:
        return 0;
    }
}

// An arrangement allocated with room for exactly the speakers it announces.
std::vector<uint8_t> arrangement(FuzzedDataProvider& input)
{
    const int32_t channels = input.ConsumeIntegralInRange<int32_t>(-1, 8);
    std::vector<uint8_t> bytes(offsetof(vst2::SpeakerArrangement, speakers) +
                               static_cast<size_t>(std::max(channels, 0)) *
                                   sizeof(vst2::SpeakerProperties));
    const int32_t type = input.ConsumeIntegralInRange<int32_t>(-2, 40);
    std::memcpy(bytes.data(), &type, 4);
    std::memcpy(bytes.data() + 4, &channels, 4);
    return bytes;
}

void dispatchOne(Instance& instance, FuzzedDataProvider& input)
{
    const int32_t opcode = input.ConsumeIntegralInRange<int>(0, 15) == 0
                               ? input.ConsumeIntegral<int32_t>()
                               : input.PickValueInArray(kOpcodes);
    if (opcode == op::close)
        return; // the instance ends with the input
    const int32_t index = pickIndex(input);
    intptr_t value = pickValue(input);
    const float opt = pickFloat(input);

    if (const size_t capacity = textCapacity(opcode))
    {
        const std::vector<char> untouched(capacity, 'x');
        std::vector<char> text = untouched;
        instance.dispatch(opcode, index, value, text.data(), opt);
        check(text == untouched || strnlen(text.data(), capacity) < capacity,
              "a text the plug-in writes ends within the host's buffer");
        return;
    }
    switch (opcode)
    {
    case op::setProgramName:
    case op::string2Parameter:
    case op::canDo:
    {
        std::vector<char> text = textIn(input);
        instance.dispatch(opcode, index, value, text.data(), opt);
        return;
    }
    case op::editOpen:
        // Without a parent window the editor must refuse to open; windows are tested under X.
        check(instance.dispatch(opcode, index, value, nullptr, opt) == 0,
              "the editor does not open without a parent window");
        return;
    case op::getChunk:
    {
        void* data = nullptr;
        const intptr_t size = instance.dispatch(opcode, index, value, &data, opt);
        check(size == 0 || (data != nullptr && (size == 76 || size == 760)),
              "a chunk handed out is a program or the bank");
        std::vector<uint8_t> copy(static_cast<const uint8_t*>(data),
                                  static_cast<const uint8_t*>(data) + size);
        return;
    }
    case op::setChunk:
    {
        const size_t size = input.ConsumeBool() ? (input.ConsumeBool() ? 76 : 760)
                                                : input.ConsumeIntegralInRange<size_t>(0, 1000);
        std::vector<uint8_t> data = input.ConsumeBytes<uint8_t>(size);
        data.resize(size);
        // A size of which only the low 32 bits match the data is refused, not cut.
        const bool wide = input.ConsumeBool();
        value = static_cast<intptr_t>(size) + (wide ? (intptr_t{1} << 32) : 0);
        const intptr_t taken = instance.dispatch(opcode, index, value, data.data(), opt);
        check(!(wide && taken), "a chunk size beyond 32 bits is refused");
        return;
    }
    case op::setSpeakerArrangement:
    {
        std::vector<uint8_t> in = arrangement(input);
        std::vector<uint8_t> out = arrangement(input);
        instance.dispatch(opcode, index, reinterpret_cast<intptr_t>(in.data()), out.data(), opt);
        return;
    }
    case op::getSpeakerArrangement:
    {
        vst2::SpeakerArrangement* in = nullptr;
        vst2::SpeakerArrangement* out = nullptr;
        instance.dispatch(opcode, index, reinterpret_cast<intptr_t>(&in), &out, opt);
        check((in == nullptr || in->numChannels >= 0) && (out == nullptr || out->numChannels >= 0),
              "an arrangement handed out is readable");
        return;
    }
    case op::editGetRect:
    {
        vst2::Rect* rect = nullptr;
        if (instance.dispatch(opcode, index, value, &rect, opt) != 0)
            check(rect != nullptr && rect->right > rect->left && rect->bottom > rect->top,
                  "a rectangle reported valid has a size");
        return;
    }
    case op::vendorSpecific:
        if (input.ConsumeBool())
        {
            // The wheel message hosts send.
            instance.dispatch(opcode, vst2::fourCharCode('s', 't', 'C', 'A'),
                              vst2::fourCharCode('W', 'h', 'e', 'e'), nullptr, opt);
            return;
        }
        break;
    default:
        break;
    }
    std::vector<uint8_t> record(kRecordBytes, 0);
    instance.dispatch(opcode, index, value, record.data(), opt);
}

void processOne(Instance& instance, FuzzedDataProvider& input, size_t& position)
{
    const size_t frames = input.ConsumeBool() ? input.ConsumeIntegralInRange<size_t>(0, 1024)
                                              : input.ConsumeIntegralInRange<size_t>(0, kMaxFrames);
    if (input.ConsumeBool())
    {
        check(instance.processIsFinite(humBlock(frames, position)),
              "a finite block comes out finite");
        position += frames;
        return;
    }
    // A hostile block: NaN, infinities, denormals or anything else.
    std::vector<float> samples(frames, input.ConsumeFloatingPoint<float>());
    instance.processIsFinite(samples);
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
    size_t position = 0;
    while (input.remaining_bytes() > 0)
    {
        switch (input.ConsumeIntegralInRange<int>(0, 5))
        {
        case 0:
            instance.setParameter(pickIndex(input), pickFloat(input));
            break;
        case 1:
            instance.parameter(pickIndex(input));
            break;
        case 2:
            processOne(instance, input, position);
            break;
        default:
            dispatchOne(instance, input);
            break;
        }
        instance.checkParameters();
    }
    check(instance.processIsFinite(humBlock(256, position)), "a finite block comes out finite");
    return 0;
}
