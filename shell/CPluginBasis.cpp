#include "shell/CPluginBasis.h"

#include "params/COpcodesBasis.h"
#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/HostText.h"
#include "platform/win/textConversion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <locale.h>

namespace
{
vst2::SpeakerArrangement* newArrangement(int32_t channels)
{
    auto* arrangement =
        static_cast<vst2::SpeakerArrangement*>(std::calloc(1, sizeof(vst2::SpeakerArrangement)));
    if (arrangement)
    {
        arrangement->type = vst2::SpeakerArrangementType::stereo;
        arrangement->numChannels = channels;
    }
    return arrangement;
}

// The base display of a value: the interface layer's float text, at most 8 characters.
constexpr size_t kBaseDisplayLength = 8;
} // namespace

CPluginBasis::CPluginBasis(vst2::HostCallback callback, int32_t inputs, int32_t outputs,
                           int32_t uniqueId, int32_t vstParameters, int32_t storedParameters,
                           int32_t programs)
    : AudioEffectX(callback, programs, vstParameters), vstParameterCount(vstParameters),
      storedParameterCount(storedParameters), programCount(programs),
      programNameIndex(storedParameters), inputChannels(inputs), outputChannels(outputs),
      inputArrangement(newArrangement(inputs)), outputArrangement(newArrangement(outputs))
{
    setUniqueID(uniqueId);
    setNumInputs(inputs);
    setNumOutputs(outputs);
    canProcessReplacing(true);
    programsAreChunks(true);
    currentProgram = 0;
}

CPluginBasis::~CPluginBasis()
{
    delete parameterStore;
    std::free(programMemory);
    std::free(programTable);
    std::free(chunkCopyMemory);
    std::free(inputArrangement);
    std::free(outputArrangement);
}

bool CPluginBasis::initialise()
{
    // An error of the editor's set-up (a missing or unreadable UI description resource) must
    // not reach the host: the instance is not created, and the reason goes to the log.
    try
    {
        createEditor();
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr,
                     "Tarvello: cannot create the plug-in: %s. The library is "
                     "incomplete; reinstall it.\n",
                     error.what());
        return false;
    }
    return true;
}

bool CPluginBasis::takesValue(int32_t /*index*/, float value) const
{
    // A NaN or infinity from the host or a chunk would reach the filter coefficients and
    // silence all later audio as NaN.
    return parameterStore && std::isfinite(value);
}

float CPluginBasis::limitedValue(int32_t index, float value) const
{
    // Out of range, a hum cut becomes a boost (or an explosion) and a frequency leaves the
    // notches' design range; within it, the value passes untouched.
    float low = 0.0f;
    float high = 1.0f;
    if (index >= vstParameterCount)
    {
        const ParameterDescriptor* d =
            parameterStore ? parameterStore->descriptorAt(index) : nullptr;
        if (!d)
            return value;
        low = d->min;
        high = d->max;
    }
    if (value > high)
        return high;
    if (value < low)
        return low;
    return value;
}

void CPluginBasis::setParameter(int32_t index, float value)
{
    if (!takesValue(index, value))
        return;
    value = limitedValue(index, value);
    float editorValue = value;
    if (index < vstParameterCount)
    {
        parameterStore->setNormalised(index, value);
        editorValue = parameterStore->normalise(index, parameterStore->denormalise(index, value));
    }
    else
    {
        parameterStore->setValue(index, value);
    }
    if (editor)
        editor->setParameter(index, editorValue);
}

float CPluginBasis::getParameter(int32_t index)
{
    if (!parameterStore)
        return 0.0f;
    return index < vstParameterCount ? parameterStore->getNormalised(index)
                                     : parameterStore->getValue(index);
}

void CPluginBasis::setParameterAutomated(int32_t index, float value)
{
    if (!takesValue(index, value))
        return;
    value = limitedValue(index, value);
    // Hosts record few-step and continuous parameters as a jump from the old value.
    if (parameterStore->stepCountOf(index) < 5.0f)
        reportAutomation(index, parameterStore->takeNormalised(index));
    setParameter(index, value);
    reportAutomation(index, value);
}

void CPluginBasis::getParameterName(int32_t index, char* text)
{
    const ParameterDescriptor* d = parameterStore ? parameterStore->descriptorAt(index) : nullptr;
    vst2::copyHostText(text, d ? d->friendlyName : "", vst2::kMaxParamTextLen);
}

void CPluginBasis::getParameterLabel(int32_t index, char* label)
{
    const ParameterDescriptor* d = parameterStore ? parameterStore->descriptorAt(index) : nullptr;
    if (!textConversion::utf8ToHostText(d ? d->label : "", label, vst2::kMaxParamTextLen))
        vst2::copyHostText(label, "", vst2::kMaxParamTextLen);
}

void CPluginBasis::getParameterDisplay(int32_t index, char* text)
{
    vst2::floatToText(parameterStore ? parameterStore->getValue(index) : 0.0f, text,
                      kBaseDisplayLength);
}

bool CPluginBasis::readEnteredNumber(char* text, float& number)
{
    for (char* c = text; *c; ++c)
        if (*c == ',')
            *c = '.';
    // Read as "%f" reads in the C locale, whatever locale the host process has set.
    const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (!cLocale)
        return false;
    char* end = text;
    number = strtof_l(text, &end, cLocale);
    freelocale(cLocale);
    return end != text && !std::isnan(number);
}

bool CPluginBasis::storeEnteredNumber(int32_t index, float number)
{
    const ParameterDescriptor* d = parameterStore ? parameterStore->descriptorAt(index) : nullptr;
    if (!d)
        return false;
    // At the minimum itself too: a typed "-0" at a range starting at 0 would show as -0.00.
    if (number > d->max)
        number = d->max;
    else if (number <= d->min)
        number = d->min;
    parameterStore->setValue(index, number);
    return true;
}

bool CPluginBasis::string2parameter(int32_t index, char* text)
{
    float number = 0.0f;
    return text && readEnteredNumber(text, number) && storeEnteredNumber(index, number);
}

bool CPluginBasis::getVendorString(char* text)
{
    vst2::copyHostText(text, "Nor Vane International", vst2::kMaxVendorStrLen);
    return true;
}

intptr_t CPluginBasis::vendorSpecific(int32_t index, intptr_t value, void* /*ptr*/, float opt)
{
    if (index == kWheelIndex && value == kWheelValue && forwardWheel && editor)
        return editor->onWheel(opt) ? 1 : 0;
    return 0;
}
