#pragma once
// Reusable plug-in base: parameter routing between host, parameter store, editor and
// algorithm; programs and state chunks; the audio entry with its algorithm rebuilds; speaker
// arrangements. The product derives from it and adds its algorithm and its editor.
//
// Threads: processReplacing runs on the host's audio thread, setParameter on the audio or
// the main thread, everything else on non-audio threads, of which there may be several at
// once (a GUI thread saving the session while a worker switches programs). The audio thread
// never allocates, locks or waits: only the non-audio side builds or destroys the algorithm,
// kept from a running block by two sequentially consistent flags (algorithmReady,
// blockInProgress); the settings it is built from are serialised between non-audio threads
// by configurationMutex. The program and chunk operations are serialised between those
// threads by programLock; the audio thread never takes it and never reads program memory,
// it sees only the store's atomic values.

#include "editor/IPlugInInstance.h"
#include "platform/vst2/AudioEffectX.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class COpcodesBasis;

class CPluginBasis : public AudioEffectX, public IPlugInInstance
{
public:
    static constexpr int32_t kProgramNameSize = 64;
    // Host wheel messages arrive as vendor-specific calls with these two codes.
    static constexpr int32_t kWheelIndex = vst2::fourCharCode('s', 't', 'C', 'A');
    static constexpr intptr_t kWheelValue = vst2::fourCharCode('W', 'h', 'e', 'e');
    // Longest block the algorithm's buffers are built for, whatever block size the host
    // announces; longer blocks are processed in parts of this length.
    static constexpr int32_t kLongestWorkBlock = 8192;

    CPluginBasis(vst2::HostCallback callback, int32_t inputs, int32_t outputs, int32_t uniqueId,
                 int32_t vstParameters, int32_t storedParameters, int32_t programs);
    ~CPluginBasis() override;

    // Thread: non-audio.
    void setSampleRate(float rate) override;
    void setBlockSize(int32_t size) override;
    // Thread: audio. Writes every output channel of the effect record: the processed signal
    // where an algorithm is ready and the host passed a buffer for each of its channels,
    // silence elsewhere. A block longer than the algorithm was
    // built for is processed in parts, and its length becomes the block size at the next
    // resume.
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;

    // Thread: audio or main.
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    // Thread: main.
    void setParameterAutomated(int32_t index, float value) override;
    void beginEdit(int32_t index) override { AudioEffectX::beginEdit(index); }
    void endEdit(int32_t index) override { AudioEffectX::endEdit(index); }
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    // True when a number was read and stored; false (the value kept) for a null text, text
    // that holds no number, NaN, or an index outside the store.
    bool string2parameter(int32_t index, char* text) override;

    // Thread: any non-audio thread; serialised by programLock. A program switch and a
    // chunk that is taken give the host every host parameter's new value as an automation
    // report and a display update, so that its generic views, automation lanes and saved
    // values follow; sent after programLock is released, since a host may call back in.
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    // The stored name of any program, without switching to it; false outside 0..9.
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    // The chunk is copied for the calling thread: the bytes stay as handed out until that
    // thread asks again (or more threads than kChunkCopies ask in between).
    int32_t getChunk(void** data, bool programOnly) override;
    // Answers 1 when the chunk was taken, 0 when it was refused (no data, a size other than
    // the program's or the bank's, a parameter value that is not finite). A refused chunk
    // changes nothing.
    int32_t setChunk(void* data, int32_t size, bool programOnly) override;
    // Takes as many channels out as in, at least one and at most the effect's own; refuses
    // any other pair whole (false), keeping the arrangements as they were.
    bool setSpeakerArrangement(vst2::SpeakerArrangement* in,
                               vst2::SpeakerArrangement* out) override;
    bool getVendorString(char* text) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t getPlugCategory() override { return 1; } // effect

    // Thread: audio (from processReplacing, while the algorithm is ready).
    virtual void processAudio(float** /*inputs*/, float** /*outputs*/, int32_t /*frames*/,
                              int32_t /*accumulate*/)
    {
    }
    // Thread: main.
    virtual void copyProgramName(char* text, int32_t program);
    // The editor forwards key-down events here; answers whether the key was used.
    bool onEditorKey(const VSTGUI::CKeyCode& /*key*/) override { return false; }
    // Called by the library entry right after construction. Thread: the entry's.
    virtual bool initialise();
    // Builds the programs from the parameters' current values. Thread: main.
    virtual void initPrograms();
    // Thread: non-audio, with configurationMutex held.
    virtual void rebuildAlgorithm() = 0;
    // Creates the parameter store, the editor and the programs. Thread: the entry's.
    virtual void createEditor() = 0;
    // Thread: non-audio, holding programLock (or during initPrograms, before the host has
    // the instance).
    virtual void storeProgram(int32_t program);
    virtual void loadProgram(int32_t program);
    virtual void loadFactoryBank();
    virtual int32_t currentInputChannels();
    virtual int32_t currentOutputChannels();
    virtual bool configurationChanged();
    virtual void swapWord(void* bytes);
    virtual void swapWords(void* bytes, int32_t byteCount);

    // The parameter store, for the editor; null until createEditor. Thread: any.
    COpcodesBasis* getParameterStore() const { return parameterStore; }

protected:
    // Lowest sample rate the algorithm can work at, in Hz; lower rates are refused.
    virtual float lowestSampleRate() const { return 1.0f; }
    // The rebuild side of the handshake, with configurationMutex held. After stopBlocks no
    // block uses the algorithm until startBlocks, which lets blocks run through one with
    // `inputs` and `outputs` channels built for blocks of up to `longestBlock` frames.
    void stopBlocks();
    void startBlocks(int32_t inputs, int32_t outputs, int32_t longestBlock);
    // The block size the algorithm's buffers are built for.
    int32_t workBlockSize() const;

    // False for a value that is not taken: not finite. The parameter then keeps its value
    // and nobody is told. Thread: any.
    bool takesValue(int32_t index, float value) const;
    // A value from the host, a chunk or a preset kept within its range: 0..1 for a host
    // parameter, the descriptor's range for an internal one. Values within it are returned
    // as they are, bit for bit. Thread: any.
    float limitedValue(int32_t index, float value) const;
    // A number typed by the user, ',' accepted as decimal point (the text is changed in
    // place). False when the text does not start with a number or reads as NaN.
    static bool readEnteredNumber(char* text, float& number);
    // Limits number to the parameter's range and stores it in its own units; false (nothing
    // stored) for an index outside the store.
    bool storeEnteredNumber(int32_t index, float number);
    uint8_t* programBytes(int32_t program) const;
    uint8_t* programField(int32_t program, int32_t field) const;
    // Whether every parameter word of `programs` program chunks at data reads as a finite
    // value; data blocks are taken as they are.
    bool chunkValuesTaken(const uint8_t* data, int32_t programs) const;
    // Copies `programs` checked program chunks over program memory from `first` on, each
    // value kept within its range and each name terminated within its slot.
    void copyCheckedPrograms(const uint8_t* data, int32_t first, int32_t programs);
    // The chunk copy of the calling thread, taken over from the least recently used one.
    uint8_t* chunkCopyForThisThread();
    // setProgram and setChunk without telling the host, for the instance's own set-up
    // (the host does not know the effect record yet). switchProgram answers whether the
    // program was switched.
    bool switchProgram(int32_t program);
    int32_t takeChunk(const void* data, int32_t size, bool programOnly);
    // Tells the host that every host parameter may hold a new value. Thread: non-audio,
    // without programLock.
    void reportProgramValues();

    int32_t vstParameterCount;
    int32_t storedParameterCount;
    int32_t programCount;
    int32_t programNameIndex;
    int32_t programNameSize = kProgramNameSize;
    int32_t programSize = 0;
    uint8_t* programMemory = nullptr;
    uint8_t** programTable = nullptr; // programCount rows of (programNameIndex + 1) fields
    // Program memory, the current program and the chunk copies, between non-audio threads.
    std::mutex programLock;
    // Threads that may save chunks at once (a host's GUI, worker and scanner threads).
    static constexpr int32_t kChunkCopies = 4;
    struct ChunkCopy
    {
        uint8_t* bytes = nullptr; // room for a bank, inside chunkCopyMemory
        std::thread::id owner;    // the thread it was last handed to
        uint64_t lastUse = 0;     // chunkCopyUses at that time
    };
    uint8_t* chunkCopyMemory = nullptr; // kChunkCopies banks
    ChunkCopy chunkCopies[kChunkCopies];
    uint64_t chunkCopyUses = 0;
    COpcodesBasis* parameterStore = nullptr;
    int32_t builtBlockSize = 0;
    int32_t inputChannels;
    int32_t outputChannels;
    float builtSampleRate = 0.0f;
    bool arrangementChanged = false;
    std::atomic<bool> algorithmReady{false};
    std::atomic<bool> blockInProgress{false};
    // Serialises the settings the algorithm is built from, and its rebuilds, between the
    // non-audio threads. Never taken on the audio thread.
    std::mutex configurationMutex;
    bool forwardWheel = true;
    vst2::SpeakerArrangement* inputArrangement;
    vst2::SpeakerArrangement* outputArrangement;
    // Factory bank as hexadecimal text, two digits per byte; empty: none.
    const char* factoryBank = "";

private:
    void changeBlockSize(int32_t size);
    // Makes the longest block the audio thread recorded the block size, if it is longer.
    void adoptLongestBlock();
    void recordLongerBlock(int32_t frames);
    void silenceOutputs(float** outputs, int32_t from, int32_t frames) const;
    // Whether the host passed a buffer for every channel the ready algorithm uses.
    bool channelsPresent(float** inputs, float** outputs) const;

    // What the ready algorithm was built for: written by startBlocks while algorithmReady is
    // low, read by the audio thread only while it is high.
    int32_t readyInputs = 0;
    int32_t readyOutputs = 0;
    int32_t readyBlockSize = 0;
    // Longest block the audio thread saw beyond readyBlockSize (at most kLongestWorkBlock),
    // or 0; taken by the next rebuild.
    std::atomic<int32_t> longestBlock{0};
};
