/*
 * Bridges the host's plain record to a C++ object: static entries recover the instance from the
 * record's object pointer and call its virtual methods, so derived effects change behaviour
 * without touching the record's function pointers. The dispatcher decodes value, ptr and opt into
 * typed arguments. In the other direction, edits and automation go out through the host callback
 * and are dropped when there is none. Instance and record share one lifetime, which the close
 * opcode ends.
 */
#include "platform/vst2/AudioEffect.h"

#include "platform/vst2/AEffEditor.h"

#include <cstdint>
#include <cstring>

namespace
{
// The cast from void* is right because the constructor stores an AudioEffect pointer there.
// Storing a derived pointer instead could give a wrong address under multiple inheritance.
AudioEffect* instanceOf(vst2::EffectRecord* effect)
{
    return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

constexpr int32_t kIdentity = vst2::fourCharCode('N', 'v', 'E', 'f');

// The interface's program numbers, block sizes and chunk sizes are 32-bit: a value beyond
// that is no such number, and narrowing it would take 2^32 + 3 for 3.
bool fitsInt32(intptr_t value)
{
    return value >= INT32_MIN && value <= INT32_MAX;
}
} // namespace

// Fills the record with static functions, since the host calls plain function pointers that carry
// no this. Fields not set here stay zero from the member's initialiser; derived classes adjust
// channels, ID, delay and flags through the protected setters.
AudioEffect::AudioEffect(vst2::HostCallback callback, int32_t programs, int32_t parameters)
    : hostCallback(callback), numPrograms(programs), numParams(parameters)
{
    cEffect.magic = vst2::kEffectMagic;
    cEffect.dispatcher = &AudioEffect::dispatchEntry;
    cEffect.process = &AudioEffect::accumulatingEntry;
    cEffect.setParameter = &AudioEffect::setParameterEntry;
    cEffect.getParameter = &AudioEffect::getParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = parameters;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.flags = vst2::EffectFlags::canReplacing;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.uniqueID = vst2::fourCharCode('N', 'o', 'E', 'f');
    cEffect.version = 1;
    cEffect.processReplacing = &AudioEffect::processReplacingEntry;
    cEffect.processDoubleReplacing = &AudioEffect::doubleReplacingEntry;
}

AudioEffect::~AudioEffect()
{
    // By now the derived effect is destroyed, so an editor's destructor that calls back into the
    // effect reaches only this class's versions of the virtual methods.
    delete editor;
}

// Passing the current editor again deletes nothing; passing null removes the editor and clears the
// flag.
void AudioEffect::setEditor(AEffEditor* newEditor)
{
    // The editor it replaces was owned too.
    if (editor != newEditor)
        delete editor;
    editor = newEditor;
    setFlag(vst2::EffectFlags::hasEditor, newEditor != nullptr);
}

void AudioEffect::setFlag(int32_t flag, bool on)
{
    // Other bits are kept: with canReplacing (16) set, turning hasEditor (1) on gives 17, and
    // turning it off gives 16 again.
    cEffect.flags = on ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
}

void AudioEffect::reportAutomation(int32_t index, float value)
{
    if (hostCallback)
        hostCallback(&cEffect, vst2::HostOpcode::automate, index, 0, nullptr, value);
}

void AudioEffect::updateDisplay()
{
    if (hostCallback)
        hostCallback(&cEffect, vst2::HostOpcode::updateDisplay, 0, 0, nullptr, 0.0f);
}

void AudioEffect::setParameterAutomated(int32_t index, float value)
{
    // The value is set before the host is told, so a host that reads the parameter back inside the
    // callback gets the new one.
    setParameter(index, value);
    reportAutomation(index, value);
}

void AudioEffect::beginEdit(int32_t index)
{
    if (hostCallback)
        hostCallback(&cEffect, vst2::HostOpcode::beginEdit, index, 0, nullptr, 0.0f);
}

void AudioEffect::endEdit(int32_t index)
{
    if (hostCallback)
        hostCallback(&cEffect, vst2::HostOpcode::endEdit, index, 0, nullptr, 0.0f);
}

// Like the other text defaults below, this writes an empty string, so the host's buffer holds a
// terminated text even when a derived class supplies none.
void AudioEffect::getProgramName(char* name)
{
    if (name)
        name[0] = '\0';
}

void AudioEffect::getParameterLabel(int32_t /*index*/, char* label)
{
    if (label)
        label[0] = '\0';
}

void AudioEffect::getParameterDisplay(int32_t /*index*/, char* text)
{
    if (text)
        text[0] = '\0';
}

void AudioEffect::getParameterName(int32_t /*index*/, char* text)
{
    if (text)
        text[0] = '\0';
}

int32_t AudioEffect::getChunk(void** data, bool /*programOnly*/)
{
    // The null address goes with the size 0, so the caller's pointer is not left uninitialised.
    if (data)
        *data = nullptr;
    return 0;
}

int32_t AudioEffect::setChunk(void* /*data*/, int32_t /*size*/, bool /*programOnly*/)
{
    return 0;
}

// Runs one opcode on a live instance. Close is not among the cases, because dispatchEntry handles
// it before coming here; opcodes without a case answer 0.
intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt)
{
    namespace op = vst2::EffectOpcode;
    switch (opcode)
    {
    case op::open:
        open();
        return 0;
    case op::setProgram:
        // A number outside 32 bits is ignored and the current program stays, while the answer is 0
        // either way.
        if (fitsInt32(value))
            setProgram(static_cast<int32_t>(value));
        return 0;
    case op::getProgram:
        return getProgram();
    case op::setProgramName:
        setProgramName(static_cast<char*>(ptr));
        return 0;
    case op::getProgramName:
        getProgramName(static_cast<char*>(ptr));
        return 0;
    case op::getParamLabel:
        getParameterLabel(index, static_cast<char*>(ptr));
        return 0;
    case op::getParamDisplay:
        getParameterDisplay(index, static_cast<char*>(ptr));
        return 0;
    case op::getParamName:
        getParameterName(index, static_cast<char*>(ptr));
        return 0;
    case op::setSampleRate:
        setSampleRate(opt);
        return 0;
    case op::setBlockSize:
        if (fitsInt32(value))
            setBlockSize(static_cast<int32_t>(value));
        return 0;
    case op::mainsChanged:
        // Any nonzero value resumes processing; zero suspends it.
        if (value)
            resume();
        else
            suspend();
        return 0;
    case op::editGetRect:
        // Answers 1 only when there is an editor, a place to write the address and a rectangle
        // that the editor reports as valid.
        return editor && ptr && editor->getRect(static_cast<vst2::Rect**>(ptr)) ? 1 : 0;
    case op::editOpen:
        return editor && editor->open(ptr) ? 1 : 0;
    case op::editClose:
        if (editor)
            editor->close();
        return 0;
    case op::editIdle:
        if (editor)
            editor->idle();
        return 0;
    case op::identify:
        return kIdentity;
    case op::getChunk:
        // A nonzero index asks for the current program only, zero for the whole bank; setChunk
        // reads index the same way.
        return getChunk(static_cast<void**>(ptr), index != 0);
    case op::setChunk:
        // The value is the byte count of the data at ptr, so a negative or too large one is
        // refused before any implementation sees it.
        if (value < 0 || !fitsInt32(value))
            return 0;
        return setChunk(ptr, static_cast<int32_t>(value), index != 0);
    case op::kitRedrawBytes:
        if (ptr)
        {
            // The bytes are copied, so the host's buffer need not outlive the call. A null pointer
            // leaves the bytes of an earlier call in place.
            std::memcpy(kitRedrawBytes, ptr, sizeof kitRedrawBytes);
            hasKitRedrawBytes = true;
        }
        return 1;
    default:
        return 0;
    }
}

intptr_t AudioEffect::dispatchEntry(vst2::EffectRecord* effect, int32_t opcode, int32_t index,
                                    intptr_t value, void* ptr, float opt)
{
    AudioEffect* instance = instanceOf(effect);
    if (!instance)
        return 0;
    // Deletion happens here, outside the virtual dispatcher, so no override is still running on
    // the object. The record is a member of the instance and goes with it: the host must not use
    // its pointer after this call.
    if (opcode == vst2::EffectOpcode::close)
    {
        instance->close();
        delete instance;
        return 1;
    }
    return instance->dispatcher(opcode, index, value, ptr, opt);
}

void AudioEffect::setParameterEntry(vst2::EffectRecord* effect, int32_t index, float value)
{
    if (AudioEffect* instance = instanceOf(effect))
        instance->setParameter(index, value);
}

float AudioEffect::getParameterEntry(vst2::EffectRecord* effect, int32_t index)
{
    AudioEffect* instance = instanceOf(effect);
    return instance ? instance->getParameter(index) : 0.0f;
}

void AudioEffect::processReplacingEntry(vst2::EffectRecord* effect, float** inputs, float** outputs,
                                        int32_t frames)
{
    if (AudioEffect* instance = instanceOf(effect))
        instance->processReplacing(inputs, outputs, frames);
}

// The accumulating entry is deprecated and double precision is not declared: both are
// answered without touching the buffers.
void AudioEffect::accumulatingEntry(vst2::EffectRecord*, float**, float**, int32_t) {}

void AudioEffect::doubleReplacingEntry(vst2::EffectRecord*, double**, double**, int32_t) {}
