/*
 * Wraps one loaded effect so that callers work with strings, vectors and plain numbers instead of
 * opcodes and raw buffers. The constructor loads the library and refuses an effect that cannot
 * render or that reports counts out of range. Texts, programs and chunks go through the
 * dispatcher, while parameter values and audio call the function pointers of the effect record
 * directly. start() and stop() bracket process() and share running_, which makes a repeated stop()
 * do nothing.
 */
#include "tools/tarvello/hosting/PluginSession.h"

#include "tools/tarvello/hosting/HostingError.h"

#include <cstring>

namespace
{
// Larger than any limit a plug-in honours, so a careless one cannot overrun it.
constexpr std::size_t textBufferSize = 512;

// More parameters or programs than any real plug-in has: a scan of 2^31 - 1 programs would
// not end.
constexpr int32_t mostEntries = 100000;

// Zero passes; a negative count or one above mostEntries throws, so later loops over parameters
// and programs stay bounded.
void requireSaneCount(const std::string& path, int32_t count, const char* what)
{
    if (count < 0 || count > mostEntries)
        throw HostingError(path + ": the plug-in reports " + std::to_string(count) + " " + what +
                           "; this host takes 0 to " + std::to_string(mostEntries));
}

vst2::SpeakerArrangement arrangementFor(int channels)
{
    vst2::SpeakerArrangement arrangement{};
    arrangement.type =
        channels == 1 ? vst2::SpeakerArrangementType::mono : vst2::SpeakerArrangementType::stereo;
    arrangement.numChannels = channels;
    return arrangement;
}
} // namespace

PluginSession::PluginSession(const std::string& path) : path_(path)
{
    if (!host_.load(path))
        throw HostingError(host_.error());
    const vst2::EffectRecord& record = effect();
    // Both the flag and the pointer are required, because process() calls the pointer without
    // testing it. The number of inputs is not checked, so an effect without inputs can be opened.
    if (record.numOutputs < 1 || !record.processReplacing ||
        !(record.flags & vst2::EffectFlags::canReplacing))
        throw HostingError(path + ": the plug-in has no audio output this host can drive "
                                  "(it needs processReplacing)");
    requireSaneCount(path, record.numParams, "parameters");
    requireSaneCount(path, record.numPrograms, "programs");
}

PluginSession::~PluginSession()
{
    // Members are destroyed after this body, so host_ still holds the effect while the stop
    // messages are sent.
    stop();
}

bool PluginSession::hasChunks() const
{
    return (effect().flags & vst2::EffectFlags::programChunks) != 0;
}

std::string PluginSession::text(int32_t opcode, int32_t index) const
{
    // The buffer starts zeroed, so an opcode that writes nothing gives an empty string. The last
    // byte is zeroed again afterwards in case the plug-in filled the whole buffer.
    char buffer[textBufferSize] = {};
    host_.dispatch(opcode, index, 0, buffer);
    buffer[textBufferSize - 1] = '\0';
    return buffer;
}

std::string PluginSession::effectName() const
{
    return text(vst2::EffectOpcode::getEffectName);
}
std::string PluginSession::vendor() const
{
    return text(vst2::EffectOpcode::getVendorString);
}
std::string PluginSession::product() const
{
    return text(vst2::EffectOpcode::getProductString);
}

std::string PluginSession::parameterName(int32_t index) const
{
    return text(vst2::EffectOpcode::getParamName, index);
}

std::string PluginSession::parameterLabel(int32_t index) const
{
    return text(vst2::EffectOpcode::getParamLabel, index);
}

std::string PluginSession::parameterDisplay(int32_t index) const
{
    return text(vst2::EffectOpcode::getParamDisplay, index);
}

float PluginSession::parameter(int32_t index) const
{
    return host_.effect()->getParameter(host_.effect(), index);
}

void PluginSession::setParameter(int32_t index, float normalised)
{
    host_.effect()->setParameter(host_.effect(), index, normalised);
}

bool PluginSession::setParameterText(int32_t index, const std::string& value)
{
    // The plug-in may rewrite the text in place (decimal commas), so it gets its own copy.
    char buffer[textBufferSize] = {};
    // At most 511 characters are copied, and the zeroed last byte ends the text when a longer
    // value is cut.
    std::strncpy(buffer, value.c_str(), textBufferSize - 1);
    return host_.dispatch(vst2::EffectOpcode::string2Parameter, index, 0, buffer) != 0;
}

int32_t PluginSession::program() const
{
    return static_cast<int32_t>(host_.dispatch(vst2::EffectOpcode::getProgram));
}

void PluginSession::setProgram(int32_t number)
{
    host_.dispatch(vst2::EffectOpcode::setProgram, 0, number);
}

std::string PluginSession::programName() const
{
    return text(vst2::EffectOpcode::getProgramName);
}

void PluginSession::setProgramName(const std::string& name)
{
    char buffer[textBufferSize] = {};
    std::strncpy(buffer, name.c_str(), textBufferSize - 1);
    host_.dispatch(vst2::EffectOpcode::setProgramName, 0, 0, buffer);
}

std::vector<uint8_t> PluginSession::chunk(bool programOnly)
{
    void* data = nullptr;
    // The plug-in sets data to memory of its own and returns the size. The bytes are copied at
    // once, so the result does not depend on how long that memory stays valid. Index 1 asks for
    // the current program, 0 for the whole bank.
    const intptr_t size =
        host_.dispatch(vst2::EffectOpcode::getChunk, programOnly ? 1 : 0, 0, &data);
    if (size <= 0 || !data)
        return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
}

void PluginSession::setChunk(const std::vector<uint8_t>& data, bool programOnly)
{
    std::vector<uint8_t> copy = data; // the plug-in gets memory it may keep a pointer into
    host_.dispatch(vst2::EffectOpcode::setChunk, programOnly ? 1 : 0,
                   static_cast<intptr_t>(copy.size()), copy.data());
}

bool PluginSession::start(float sampleRate, int32_t blockSize, int channels)
{
    // Rate, block size and arrangement are set while the effect is suspended, so a running one is
    // stopped first.
    stop();
    host_.dispatch(vst2::EffectOpcode::setSampleRate, 0, 0, nullptr, sampleRate);
    host_.dispatch(vst2::EffectOpcode::setBlockSize, 0, blockSize);
    vst2::SpeakerArrangement input = arrangementFor(channels);
    vst2::SpeakerArrangement output = arrangementFor(channels);
    // The input arrangement travels as an integer holding its address, the output one as the
    // pointer argument.
    const bool accepted = host_.dispatch(vst2::EffectOpcode::setSpeakerArrangement, 0,
                                         reinterpret_cast<intptr_t>(&input), &output) != 0;
    host_.dispatch(vst2::EffectOpcode::mainsChanged, 0, 1);
    host_.dispatch(vst2::EffectOpcode::startProcess);
    running_ = true;
    // Playback has started whatever is returned. A two-input effect that refuses the arrangement
    // still gives true for 2 channels, but false for 1.
    return accepted || channels == effect().numInputs;
}

void PluginSession::process(float** inputs, float** outputs, int32_t frames)
{
    host_.effect()->processReplacing(host_.effect(), inputs, outputs, frames);
}

void PluginSession::stop()
{
    if (!running_)
        return;
    // Undoes start() in reverse: processing ends before the effect is suspended. The guard above
    // keeps an effect that was never resumed from getting either message.
    host_.dispatch(vst2::EffectOpcode::stopProcess);
    host_.dispatch(vst2::EffectOpcode::mainsChanged, 0, 0);
    running_ = false;
}
