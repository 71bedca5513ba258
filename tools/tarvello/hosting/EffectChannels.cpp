/*
 * Carries blocks of a file's interleaved channels through one effect instance and back. For a
 * given slot the order is spread(), run(), gather(): the first fills the slot's input planes, the
 * second has the effect turn them into its output planes, and the third writes those back into the
 * interleaved block. Slots share no sample buffers, so the steps may overlap on different slots,
 * while the session and the pointer arrays belong to run() alone. The constructor sizes the
 * buffers, starts the session and checks what the effect reports.
 */
#include "tools/tarvello/hosting/EffectChannels.h"

#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/hosting/HostingError.h"
#include "tools/tarvello/hosting/PluginSession.h"

#include <algorithm>

namespace
{
// Longer than the look-ahead of any real effect; a larger delay is a broken or hostile
// plug-in, whose compensation would feed it hours of silence (and hold as much input for the
// residual).
constexpr int64_t maxDelaySeconds = 10;

std::vector<std::vector<float>> planes(int count, int64_t frames)
{
    return std::vector<std::vector<float>>(static_cast<std::size_t>(count),
                                           std::vector<float>(static_cast<std::size_t>(frames)));
}
} // namespace

EffectChannels::EffectChannels(PluginSession& session, int fileChannels, int first, int count,
                               int sampleRate, int32_t hostBlock, int64_t blockFrames, int slots,
                               const Sensitivity& sensitivity)
    : session_(session), fileChannels_(fileChannels), first_(first), count_(count),
      hostBlock_(hostBlock), inputScale_(sensitivity.inputScale()),
      outputScale_(sensitivity.outputScale()),
      inputs_(static_cast<std::size_t>(slots),
              planes(std::max(session.effect().numInputs, count), blockFrames)),
      outputs_(static_cast<std::size_t>(slots),
               planes(std::max(session.effect().numOutputs, count), blockFrames)),
      inputsAt_(inputs_.front().size()), outputsAt_(outputs_.front().size())
{
    // Checked before the session starts. Spare outputs are allowed: they get planes, but gather()
    // never reads them.
    const int outputs = session.effect().numOutputs;
    if (outputs < count)
        throw HostingError(session.path() + " has " + std::to_string(outputs) +
                           " output(s); a file with " + std::to_string(count) +
                           " channels needs as many");
    const bool exactChannels = session.start(static_cast<float>(sampleRate), hostBlock, count);
    duplicateMono_ = count == 1 && !exactChannels;
    // A DAW compensates the delay the effect reports.
    latency_ = std::max(session.effect().initialDelay, 0);
    // At 48000 Hz the limit is 480000 frames: exactly that many pass, one more is refused.
    const int64_t longestDelay = maxDelaySeconds * int64_t{sampleRate};
    if (latency_ > longestDelay)
        throw HostingError(session.path() + " reports a delay of " + std::to_string(latency_) +
                           " frames (" + std::to_string(latency_ / sampleRate) + " s at " +
                           std::to_string(sampleRate) + " Hz); this host compensates at most " +
                           std::to_string(maxDelaySeconds) + " s");
}

void EffectChannels::spread(int slot, const float* interleaved, int64_t frames)
{
    Planes& inputs = inputs_[static_cast<std::size_t>(slot)];
    const int effectInputs = session_.effect().numInputs;
    // The rest of the last host block stays silent, as a host's buffer would be.
    const int64_t padded = std::min<int64_t>((frames + hostBlock_ - 1) / hostBlock_ * hostBlock_,
                                             static_cast<int64_t>(inputs[0].size()));
    for (int c = 0; c < static_cast<int>(inputs.size()); ++c)
    {
        float* const plane = inputs[c].data();
        // Planes below count_ take consecutive file channels from first_. Later ones are silent
        // (-1), unless a mono channel is being duplicated, in which case each further effect input
        // gets first_ too.
        const int channel =
            c < count_ ? first_ + c : (duplicateMono_ && c < effectInputs ? first_ : -1);
        if (channel < 0)
            std::fill(plane, plane + frames, 0.0f);
        else
            for (int64_t i = 0; i < frames; ++i)
                plane[i] = interleaved[i * fileChannels_ + channel] * inputScale_;
        // Slots are reused, so without this the tail could hold samples of an earlier, longer
        // block.
        std::fill(plane + frames, plane + padded, 0.0f);
    }
}

void EffectChannels::run(int slot, int64_t frames)
{
    Planes& inputs = inputs_[static_cast<std::size_t>(slot)];
    Planes& outputs = outputs_[static_cast<std::size_t>(slot)];
    // 1000 frames with a host block of 512 reach the effect as 512 and then 488, so only the last
    // call can be short.
    for (int64_t from = 0; from < frames; from += hostBlock_)
    {
        // The pointers are set anew for each host block. One pair of arrays serves all slots, so
        // two run() calls must not overlap.
        for (std::size_t c = 0; c < inputs.size(); ++c)
            inputsAt_[c] = inputs[c].data() + from;
        for (std::size_t c = 0; c < outputs.size(); ++c)
            outputsAt_[c] = outputs[c].data() + from;
        const auto block = static_cast<int32_t>(std::min<int64_t>(hostBlock_, frames - from));
        session_.process(inputsAt_.data(), outputsAt_.data(), block);
    }
}

void EffectChannels::gather(int slot, float* interleaved, int64_t frames) const
{
    const Planes& outputs = outputs_[static_cast<std::size_t>(slot)];
    for (int c = 0; c < count_; ++c)
    {
        const float* const plane = outputs[c].data();
        // Starts at this instance's first channel and steps over whole frames, leaving the other
        // channels untouched; several instances can thus fill the same block in turn.
        float* const target = interleaved + first_ + c;
        for (int64_t i = 0; i < frames; ++i)
            target[i * fileChannels_] = plane[i] * outputScale_;
    }
}
