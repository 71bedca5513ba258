#pragma once
// One loaded effect, driven the way a DAW drives it: queries and parameter texts through the
// dispatcher, state through chunks, and before playback sample rate, block size, speaker
// arrangement, resume and start, in that order.
// Thread: the caller's; process() is the only call made per block.

#include "shell/ProductIdentity.h"
#include "tools/host/PluginHost.h"

#include <cstdint>
#include <string>
#include <vector>

class PluginSession
{
public:
    static constexpr int32_t tarvelloId = kTarvelloUniqueId;

    explicit PluginSession(const std::string& path); // throws HostingError
    ~PluginSession();                                // stops playback if it is running
    PluginSession(const PluginSession&) = delete;
    PluginSession& operator=(const PluginSession&) = delete;

    const std::string& path() const { return path_; }
    const vst2::EffectRecord& effect() const { return *host_.effect(); }
    PluginHost& host() { return host_; }
    bool isTarvello() const { return effect().uniqueID == tarvelloId; }
    bool hasChunks() const;

    std::string effectName() const;
    std::string vendor() const;
    std::string product() const;

    std::string parameterName(int32_t index) const;
    std::string parameterLabel(int32_t index) const;
    std::string parameterDisplay(int32_t index) const;
    float parameter(int32_t index) const;
    void setParameter(int32_t index, float normalised);
    // The host's text entry (what a user types into a DAW's parameter field).
    bool setParameterText(int32_t index, const std::string& text);

    int32_t program() const;
    void setProgram(int32_t program);
    std::string programName() const;
    void setProgramName(const std::string& name);

    std::vector<uint8_t> chunk(bool programOnly);
    void setChunk(const std::vector<uint8_t>& data, bool programOnly);

    // Prepares playback for a file of `channels` channels. Returns true when the effect
    // accepted an arrangement of exactly that many channels (a stereo effect that refuses mono
    // gets the mono signal on both inputs).
    bool start(float sampleRate, int32_t blockSize, int channels);
    void process(float** inputs, float** outputs, int32_t frames);
    void stop();

private:
    std::string text(int32_t opcode, int32_t index = 0) const;

    std::string path_;
    PluginHost host_;
    bool running_ = false;
};
