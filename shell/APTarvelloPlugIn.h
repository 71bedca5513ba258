#pragma once
// The product's plug-in: a CPluginBasis with the hum-removal algorithm and three parameters
// (0 gain in dB, 1 fundamental frequency in Hz, 2 harmonics selector for 4, 8 or 16).
// Threads as in CPluginBasis: processAudio and applyChangedParameters on the audio thread,
// everything else on non-audio threads.

#include "shell/CPluginBasis.h"
#include "shell/ProductIdentity.h"

class APTarvelloAlgo;
class COpcodesBasis;
struct DescriptionResources;

class APTarvelloPlugIn : public CPluginBasis
{
public:
    static constexpr int32_t kUniqueId = kTarvelloUniqueId;
    static constexpr int32_t kChannels = 2;
    static constexpr int32_t kParameters = 3;
    static constexpr int32_t kPrograms = 10;
    // The parameters' indices.
    static constexpr int32_t kGain = 0;
    static constexpr int32_t kFrequency = 1;
    static constexpr int32_t kHarmonics = 2;

    // What gives the instance its editor at initialisation, once the parameter store exists:
    // the product editor, whose first load installs the parameter descriptors into the store,
    // or, for an instance that never shows an editor, the description loader alone installing
    // them. The library that builds the instance chooses; only the one with the editor
    // links the GUI kit.
    using EditorAttachment = void (*)(APTarvelloPlugIn& instance, COpcodesBasis& store,
                                      const DescriptionResources& description);

    APTarvelloPlugIn(vst2::HostCallback callback, EditorAttachment attachEditor);
    ~APTarvelloPlugIn() override;

    // Thread: non-audio.
    void suspend() override;
    void resume() override;
    // Thread: audio.
    void processAudio(float** inputs, float** outputs, int32_t frames, int32_t accumulate) override;
    // Thread: non-audio, with configurationMutex held.
    void rebuildAlgorithm() override;
    // Thread: the library entry's.
    void createEditor() override;
    // Thread: main.
    void getParameterDisplay(int32_t index, char* text) override;
    bool string2parameter(int32_t index, char* text) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;

    // Thread: as rebuildAlgorithm. Buffers for blocks of workBlockSize frames.
    virtual void createAlgorithm(int32_t inputs, int32_t sampleRate, int32_t outputs);
    // Hands every parameter marked changed to the algorithm, in the order 0, 1, 2.
    // Thread: audio, or the rebuilding thread while no block runs.
    virtual void applyChangedParameters();

protected:
    float lowestSampleRate() const override;

    APTarvelloAlgo* algorithm = nullptr;

private:
    EditorAttachment attachEditor;
};
