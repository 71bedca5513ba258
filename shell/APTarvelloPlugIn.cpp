#include "shell/APTarvelloPlugIn.h"

#include "dsp/APTarvelloAlgo.h"
#include "dsp/HarmonicCount.h"
#include "params/APTarvelloOpcodes.h"
#include "platform/vst2/HostText.h"
#include "uidesc/DescriptionLoading.h"

#include <charconv>
#include <cstring>
#include <mutex>
#include <new>

namespace
{
// The enciphered UI description among the library's resources.
constexpr int32_t kDescriptionResource = 2001;

void writeFixed2(float value, char* text)
{
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    const auto length = result.ec == std::errc() ? result.ptr - digits : 0;
    digits[length] = '\0';
    vst2::copyHostText(text, digits, vst2::kMaxParamTextLen);
}
} // namespace

APTarvelloPlugIn::APTarvelloPlugIn(vst2::HostCallback callback, EditorAttachment attach)
    : CPluginBasis(callback, kChannels, kChannels, kUniqueId, kParameters, kParameters, kPrograms),
      attachEditor(attach)
{
}

APTarvelloPlugIn::~APTarvelloPlugIn()
{
    delete parameterStore;
    parameterStore = nullptr;
    delete algorithm;
    algorithm = nullptr;
}

void APTarvelloPlugIn::createEditor()
{
    if (!parameterStore)
        parameterStore = new APTarvelloOpcodes();
    // The editor's first load (or the loader's, without an editor) installs the three
    // parameter descriptors into the store, so the programs are built after it.
    const DescriptionResources description{kDescriptionResource, kDescriptionResource,
                                           kDescriptionResource, "ui.bin"};
    attachEditor(*this, *parameterStore, description);
    initPrograms();
}

bool APTarvelloPlugIn::getEffectName(char* name)
{
    vst2::copyHostText(name, "Tarvello", vst2::kMaxEffectNameLen);
    return true;
}

bool APTarvelloPlugIn::getVendorString(char* text)
{
    vst2::copyHostText(text, "Norvane International", vst2::kMaxVendorStrLen);
    return true;
}

void APTarvelloPlugIn::getParameterDisplay(int32_t index, char* text)
{
    const float value = parameterStore ? parameterStore->getValue(index) : 0.0f;
    if (index == kHarmonics)
    {
        char count[8] = {};
        std::to_chars(count, count + sizeof count - 1, harmonicCountOf(value));
        vst2::copyHostText(text, count, vst2::kMaxParamTextLen);
        return;
    }
    writeFixed2(value, text);
}

bool APTarvelloPlugIn::string2parameter(int32_t index, char* text)
{
    float number = 0.0f;
    if (!text || !readEnteredNumber(text, number))
        return false;
    // The user types the harmonic count, as the display shows it; any number takes the
    // nearest of the three counts.
    if (index == kHarmonics)
        number = selectorOfNearestCount(number);
    return storeEnteredNumber(index, number);
}

void APTarvelloPlugIn::suspend()
{
    std::lock_guard<std::mutex> guard(configurationMutex);
    if (algorithm)
        algorithm->suspend();
}

void APTarvelloPlugIn::resume()
{
    std::lock_guard<std::mutex> guard(configurationMutex);
    if (configurationChanged())
        rebuildAlgorithm();
    if (algorithm)
        algorithm->resume();
}

void APTarvelloPlugIn::processAudio(float** inputs, float** outputs, int32_t frames,
                                    int32_t accumulate)
{
    applyChangedParameters();
    algorithm->process(inputs, outputs, frames, accumulate);
}

void APTarvelloPlugIn::rebuildAlgorithm()
{
    stopBlocks();
    delete algorithm;
    algorithm = nullptr;

    createAlgorithm(inputChannels, static_cast<int32_t>(sampleRate), outputChannels);
    if (algorithm)
    {
        setInitialDelay(algorithm->latency());
        applyChangedParameters();
    }
    // The new algorithm starts from its own defaults: every tracked parameter goes to it
    // again with the next block. Marked before blocks run, so no block takes a mark while
    // the store sets them again.
    if (parameterStore)
        parameterStore->resetChangeMarks();
    if (algorithm)
        startBlocks(algorithm->getInputCount(), algorithm->getOutputCount(), workBlockSize());
}

float APTarvelloPlugIn::lowestSampleRate() const
{
    return static_cast<float>(APTarvelloAlgo::lowestSampleRate());
}

void APTarvelloPlugIn::createAlgorithm(int32_t inputs, int32_t rate, int32_t outputs)
{
    // Out of memory must not unwind into the host: without an algorithm, blocks are skipped.
    try
    {
        algorithm = new APTarvelloAlgo(inputs, rate, outputs, workBlockSize());
    }
    catch (const std::bad_alloc&)
    {
        algorithm = nullptr;
    }
}

void APTarvelloPlugIn::applyChangedParameters()
{
    if (!parameterStore || !algorithm || parameterStore->currentLoadDepth() > 0 ||
        parameterStore->changedParameters() < 1)
        return;
    if (parameterStore->isChanged(kGain))
        algorithm->setGain(parameterStore->takeNormalised(kGain));
    if (parameterStore->isChanged(kFrequency))
        algorithm->setFrequency(parameterStore->takeValue(kFrequency));
    if (parameterStore->isChanged(kHarmonics))
        algorithm->setHarmonics(parameterStore->takeValue(kHarmonics));
}
