#pragma once
// Interface layer, VST 1 part: owns the effect record the host sees, turns the host's
// dispatcher opcodes and direct entries into virtual operations, and holds the host
// callback, the editor, the sample rate, the block size and the current program.
// Threads: processReplacing on the host's audio thread; setParameter and getParameter on the
// audio or the main thread; the dispatcher on the host's main thread.

#include "platform/vst2/vst2abi.h"

#include <atomic>
#include <cstdint>

class AEffEditor;

class AudioEffect
{
public:
    AudioEffect(vst2::HostCallback hostCallback, int32_t programs, int32_t parameters);
    virtual ~AudioEffect(); // deletes the editor
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    vst2::EffectRecord* getAeffect() { return &cEffect; }
    // Makes editor the instance's editor (owned from now on; one it replaces is deleted) and
    // sets the has-editor flag.
    // Thread: main.
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }
    float getSampleRate() const { return sampleRate; }
    int32_t getBlockSize() const { return blockSize; }
    vst2::HostCallback getHostCallback() const { return hostCallback; }
    // The 8 bytes a host handed over for the GUI kit's redraw, or null before any.
    const uint8_t* getKitRedrawBytes() const
    {
        return hasKitRedrawBytes ? kitRedrawBytes : nullptr;
    }

    // Thread: main.
    virtual intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                float opt);
    virtual void open() {}
    virtual void close() {}
    virtual void setProgram(int32_t program) { currentProgram = program; }
    virtual int32_t getProgram() { return currentProgram; }
    virtual void setProgramName(char* /*name*/) {}
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(int32_t size) { blockSize = size; }
    virtual void suspend() {}
    virtual void resume() {}
    virtual int32_t getChunk(void** data, bool programOnly);
    virtual int32_t setChunk(void* data, int32_t size, bool programOnly);

    // Thread: audio or main.
    virtual void setParameter(int32_t /*index*/, float /*value*/) {}
    virtual float getParameter(int32_t /*index*/) { return 0.0f; }
    // Thread: main (the editor or a host dialog); informs the host for its automation.
    virtual void setParameterAutomated(int32_t index, float value);
    // Thread: main. The user starts or ends a gesture on parameter index (host callback
    // opcodes 43 and 44), so that the host records the gesture's changes as one.
    virtual void beginEdit(int32_t index);
    virtual void endEdit(int32_t index);

    // Thread: audio.
    virtual void processReplacing(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/) {}

protected:
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void setInitialDelay(int32_t delay) { cEffect.initialDelay = delay; }
    void setFlag(int32_t flag, bool on);
    // Host callback opcode 0: the host records the value for its automation.
    void reportAutomation(int32_t index, float value);
    // Host callback opcode 42: something the host shows of the instance changed (parameter
    // values, the program and its name), so that it reads them again.
    void updateDisplay();

    vst2::HostCallback hostCallback;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    int32_t blockSize = 1024;
    int32_t numPrograms;
    int32_t numParams;
    // Written by the program operations of the main thread(s); read from any thread.
    std::atomic<int32_t> currentProgram{0};
    vst2::EffectRecord cEffect{};

private:
    static intptr_t dispatchEntry(vst2::EffectRecord* effect, int32_t opcode, int32_t index,
                                  intptr_t value, void* ptr, float opt);
    static void setParameterEntry(vst2::EffectRecord* effect, int32_t index, float value);
    static float getParameterEntry(vst2::EffectRecord* effect, int32_t index);
    static void processReplacingEntry(vst2::EffectRecord* effect, float** inputs, float** outputs,
                                      int32_t frames);
    static void accumulatingEntry(vst2::EffectRecord* effect, float** inputs, float** outputs,
                                  int32_t frames);
    static void doubleReplacingEntry(vst2::EffectRecord* effect, double** inputs, double** outputs,
                                     int32_t frames);

    uint8_t kitRedrawBytes[8] = {};
    bool hasKitRedrawBytes = false;
};
