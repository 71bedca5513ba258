/*
 * Drives a stereo effect record from an LV2 host's calls, in mono or stereo. create checks the
 * effect, fixes the block size, rate and channel arrangement, and allocates what run needs.
 * connectPort merely stores pointers; run reads the control ports once, sends the changed values
 * and then processes the audio in pieces no longer than the agreed block. save and restore move
 * the effect's chunk and current program through the host's state functions, under ids that were
 * mapped at construction.
 */
#include "platform/lv2/EffectBinding.h"

#include "platform/lv2/Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace lv2
{
namespace
{

// These names identify the entries in saved sessions: changing one makes restore miss what earlier
// sessions stored.
constexpr const char* kChunkKey = "urn:norvane:vst2#bankChunk";
constexpr const char* kProgramKey = "urn:norvane:vst2#currentProgram";

// The host's largest block from its options, or 0 when it does not say.
int32_t maxBlockFromOptions(const LV2_Options_Option* options, LV2_URID_Map* map)
{
    // Option keys are mapped ids, so without the map feature none could be recognised.
    if (!options || !map)
        return 0;
    const LV2_URID maxLength = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominal = map->map(map->handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
    int32_t found = 0;
    // The list ends at an entry whose key and value are both zero.
    for (const LV2_Options_Option* o = options; o->key || o->value; ++o)
    {
        if (o->type != intType || o->size != sizeof(int32_t) || !o->value)
            continue;
        const int32_t value = *static_cast<const int32_t*>(o->value);
        // The maximum wins wherever it stands in the list, while a nominal length is only
        // remembered: nominal 512 followed by maximum 1024 gives 1024, nominal 512 alone gives
        // 512.
        if (o->key == maxLength && value > 0)
            return value;
        if (o->key == nominal && value > 0)
            found = value;
    }
    return found;
}

// Compares bits because NaN is unequal to itself under ==, which would make a port stuck at NaN
// look changed on every run. It also tells 0.0 from -0.0.
bool sameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

} // namespace

EffectBinding* EffectBinding::create(const PortMapping& mapping, PortLayout layout,
                                     double sampleRate, const LV2_Feature* const* features)
{
    // Written as !(sampleRate > 0.0) so that NaN is refused too. The upper limit keeps the later
    // conversion to float within range.
    if (!mapping.createEffect || !mapping.toNormalised || !mapping.sampleRate ||
        layout.audioInputs < 1 || layout.audioInputs > 2 ||
        layout.audioOutputs != layout.audioInputs || !(sampleRate > 0.0) ||
        sampleRate > static_cast<double>(std::numeric_limits<float>::max()))
        return nullptr;
    vst2::EffectRecord* effect = mapping.createEffect(&EffectBinding::hostCallback);
    if (!effect)
        return nullptr;
    // The effect must have two inputs and two outputs even for a mono layout, because run hands it
    // two pointers each way in both cases.
    if (effect->numInputs != 2 || effect->numOutputs != 2 ||
        static_cast<uint32_t>(effect->numParams) != layout.parameters ||
        !(effect->flags & vst2::EffectFlags::canReplacing))
    {
        // No binding exists yet whose destructor would close the effect, so it is closed directly.
        effect->dispatcher(effect, vst2::EffectOpcode::close, 0, 0, nullptr, 0.0f);
        return nullptr;
    }
    auto* map = static_cast<LV2_URID_Map*>(findFeature(features, LV2_URID__map));
    const auto* options =
        static_cast<const LV2_Options_Option*>(findFeature(features, LV2_OPTIONS__options));
    int32_t maxBlock = maxBlockFromOptions(options, map);
    // No answer from the host gives 4096, an announced 16384 is cut to 8192, and 256 stays 256.
    if (maxBlock <= 0)
        maxBlock = kDefaultBlock;
    maxBlock = std::min(maxBlock, kLongestBlock);
    // The constructor sets the record's `user`, so from here on the effect can ask hostCallback
    // for the block size. It comes before `open` for that reason.
    auto* binding = new EffectBinding(mapping, layout, effect, maxBlock, map);
    binding->dispatch(vst2::EffectOpcode::open);
    const auto rate = static_cast<float>(sampleRate);
    binding->dispatch(vst2::EffectOpcode::setSampleRate, 0, 0, nullptr, rate);
    // An effect that refuses a rate keeps its former one, so the rate is read back and compared.
    // The comparison is in float, the type that was sent.
    if (!(mapping.sampleRate(effect) == rate))
    {
        delete binding; // a rate the filters cannot work at
        return nullptr;
    }
    binding->dispatch(vst2::EffectOpcode::setBlockSize, 0, maxBlock);
    // The call carries two pointers: the input arrangement travels in the integer value, the
    // output arrangement in `ptr`. Both are locals, valid only during the call.
    if (layout.audioInputs == 1)
    {
        vst2::SpeakerArrangement in{};
        vst2::SpeakerArrangement out{};
        in.type = out.type = vst2::SpeakerArrangementType::mono;
        in.numChannels = out.numChannels = 1;
        binding->dispatch(vst2::EffectOpcode::setSpeakerArrangement, 0,
                          reinterpret_cast<intptr_t>(&in), &out);
    }
    return binding;
}

// The last-sent values start as NaN, so the first run sends every connected port that holds a
// finite value. The spare output is allocated here because run must not allocate. Without the map
// feature all four ids are 0, which save and restore take as "no state support".
EffectBinding::EffectBinding(const PortMapping& mapping, PortLayout layout,
                             vst2::EffectRecord* effect, int32_t maxBlock, LV2_URID_Map* map)
    : mapping_(mapping), layout_(layout), effect_(effect), maxBlock_(maxBlock),
      audio_(layout.audioPorts(), nullptr), controls_(layout.parameters, nullptr),
      lastControl_(layout.parameters, std::numeric_limits<float>::quiet_NaN()),
      spareOutput_(layout.audioInputs == 1 ? static_cast<size_t>(maxBlock) : 0),
      chunkKey_(map ? map->map(map->handle, kChunkKey) : 0),
      programKey_(map ? map->map(map->handle, kProgramKey) : 0),
      chunkType_(map ? map->map(map->handle, LV2_ATOM__Chunk) : 0),
      intType_(map ? map->map(map->handle, LV2_ATOM__Int) : 0)
{
    effect_->user = this;
}

EffectBinding::~EffectBinding()
{
    dispatch(vst2::EffectOpcode::close);
}

intptr_t EffectBinding::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) const
{
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

intptr_t EffectBinding::hostCallback(vst2::EffectRecord* effect, int32_t opcode, int32_t /*index*/,
                                     intptr_t /*value*/, void* /*ptr*/, float /*opt*/)
{
    // The control ports are the host's record of every value, so automation reports from
    // the instance need no answer here; the editor's automation reaches the host through
    // the UI's own port writes.
    const auto* binding = effect ? static_cast<const EffectBinding*>(effect->user) : nullptr;
    switch (opcode)
    {
    case vst2::HostOpcode::version:
        return vst2::kInterfaceVersion;
    case vst2::HostOpcode::getBlockSize:
        return binding ? binding->maxBlock_ : 0;
    default:
        return 0;
    }
}

// Keeps the pointer without reading it; null disconnects the port, and a number outside the layout
// is ignored.
void EffectBinding::connectPort(uint32_t port, void* data)
{
    if (port < layout_.audioPorts())
        audio_[port] = static_cast<float*>(data);
    else if (const uint32_t parameter = layout_.parameterOfPort(port);
             parameter < layout_.parameters)
        controls_[parameter] = static_cast<const float*>(data);
}

// Switches the effect on before announcing processing; deactivate undoes the two steps in reverse
// order.
void EffectBinding::activate()
{
    dispatch(vst2::EffectOpcode::mainsChanged, 0, 1);
    dispatch(vst2::EffectOpcode::startProcess);
}

void EffectBinding::deactivate()
{
    dispatch(vst2::EffectOpcode::stopProcess);
    dispatch(vst2::EffectOpcode::mainsChanged, 0, 0);
}

void EffectBinding::sendControl(uint32_t parameter, float value)
{
    const auto index = static_cast<int32_t>(parameter);
    effect_->setParameter(effect_, index, mapping_.toNormalised(effect_, index, value));
}

// Sends only ports whose value changed since the last run. A value set by restore or a program
// switch therefore stays until the host moves that port, instead of being overwritten by the next
// run.
void EffectBinding::applyControlPorts()
{
    for (uint32_t i = 0; i < layout_.parameters; ++i)
    {
        if (!controls_[i])
            continue;
        const float value = *controls_[i];
        if (sameBits(value, lastControl_[i]))
            continue;
        // Recorded before the finite test, so a lasting NaN is looked at once. Going 0.5, NaN, 0.5
        // sends 0.5 twice, since the NaN replaced the first one here.
        lastControl_[i] = value;
        // NaN and the infinities are no setting: the parameter keeps its value, as it does
        // for such a value from a VST 2 host.
        if (std::isfinite(value))
            sendControl(i, value);
    }
}

// A run of 10000 frames with a block of 4096 becomes pieces of 4096, 4096 and 1808. A run of 0
// frames still applies the control ports but processes no audio.
void EffectBinding::run(uint32_t frames)
{
    applyControlPorts();
    uint32_t done = 0;
    while (done < frames)
    {
        const uint32_t part = std::min(frames - done, static_cast<uint32_t>(maxBlock_));
        // A port the host left unconnected reaches the effect as a missing channel, and the
        // effect then writes silence to every output it has.
        float* in[2];
        float* out[2];
        if (layout_.audioInputs == 1)
        {
            // The mono arrangement reads the first input and writes silence to the second
            // output, which nobody hears.
            in[0] = in[1] = audioAt(layout_.inputPort(0), done);
            out[0] = audioAt(layout_.outputPort(0), done);
            // Starts at the beginning for each piece: its content is discarded, and it is
            // maxBlock_ long, which no piece exceeds.
            out[1] = spareOutput_.data();
        }
        else
        {
            for (uint32_t c = 0; c < 2; ++c)
            {
                in[c] = audioAt(layout_.inputPort(c), done);
                out[c] = audioAt(layout_.outputPort(c), done);
            }
        }
        effect_->processReplacing(effect_, in, out, static_cast<int32_t>(part));
        done += part;
    }
}

float* EffectBinding::audioAt(uint32_t port, uint32_t offset) const
{
    // The null test comes first because adding an offset to null would yield a pointer that no
    // longer looks unconnected.
    return audio_[port] ? audio_[port] + offset : nullptr;
}

LV2_State_Status EffectBinding::save(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    if (!chunkKey_)
        return LV2_STATE_ERR_NO_FEATURE;
    // The state is what the effect holds: the values the last run took from the ports, or
    // what a restore or a program switch set since. The ports belong to the audio thread and
    // may already be released; the host saves their values itself.
    void* chunk = nullptr;
    // The effect supplies the chunk's address and returns its size in bytes; the binding neither
    // copies nor frees it.
    const auto size = dispatch(vst2::EffectOpcode::getChunk, 0, 0, &chunk);
    if (!chunk || size <= 0)
        return LV2_STATE_ERR_UNKNOWN;
    const auto program = static_cast<int32_t>(dispatch(vst2::EffectOpcode::getProgram));
    const uint32_t flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    LV2_State_Status status =
        store(handle, chunkKey_, chunk, static_cast<size_t>(size), chunkType_, flags);
    // The program number is stored only after the chunk succeeded, and a failure of either becomes
    // the result.
    if (status == LV2_STATE_SUCCESS)
        status = store(handle, programKey_, &program, sizeof program, intType_, flags);
    return status;
}

LV2_State_Status EffectBinding::restore(LV2_State_Retrieve_Function retrieve,
                                        LV2_State_Handle handle)
{
    if (!chunkKey_)
        return LV2_STATE_ERR_NO_FEATURE;
    size_t size = 0;
    uint32_t type = 0;
    uint32_t flags = 0;
    const void* chunk = retrieve(handle, chunkKey_, &size, &type, &flags);
    // The size limit keeps the chunk length within a positive 32-bit integer. A missing or
    // mistyped chunk ends the restore before the effect is touched.
    if (!chunk || type != chunkType_ || size == 0 ||
        size > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        return LV2_STATE_ERR_NO_PROPERTY;
    if (dispatch(vst2::EffectOpcode::setChunk, 0, static_cast<intptr_t>(size),
                 const_cast<void*>(chunk)) == 0)
        return LV2_STATE_ERR_UNKNOWN;
    // Read after the chunk, so the number selects a program in the bank just restored. It is
    // optional: if it is absent or has another type or size, the restore still succeeds.
    const void* program = retrieve(handle, programKey_, &size, &type, &flags);
    if (program && type == intType_ && size == sizeof(int32_t))
    {
        int32_t number = 0;
        std::memcpy(&number, program, sizeof number);
        dispatch(vst2::EffectOpcode::setProgram, 0, number);
    }
    return LV2_STATE_SUCCESS;
}

} // namespace lv2
