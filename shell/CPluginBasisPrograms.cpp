// Programs and state chunks of CPluginBasis. Every program is laid out exactly as its state
// chunk (parameters in index order as big-endian floats, or as data blocks, then a 64-byte
// name), and the programs lie back to back, so program memory is also the bank chunk.

#include "shell/CPluginBasis.h"

#include "params/COpcodesBasis.h"
#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/HostText.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
constexpr bool kLittleEndian = std::endian::native == std::endian::little;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

uint8_t* CPluginBasis::programBytes(int32_t program) const
{
    if (!programMemory || program < 0 || program >= programCount)
        return nullptr;
    return programMemory + static_cast<size_t>(program) * static_cast<size_t>(programSize);
}

uint8_t* CPluginBasis::programField(int32_t program, int32_t field) const
{
    if (!programTable || program < 0 || program >= programCount)
        return nullptr;
    return programTable[program * (programNameIndex + 1) + field];
}

void CPluginBasis::swapWord(void* bytes)
{
    auto* b = static_cast<uint8_t*>(bytes);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
}

void CPluginBasis::swapWords(void* bytes, int32_t byteCount)
{
    if (byteCount % 4 != 0)
        return;
    for (int32_t offset = 0; offset < byteCount; offset += 4)
        swapWord(static_cast<uint8_t*>(bytes) + offset);
}

void CPluginBasis::initPrograms()
{
    if (!parameterStore)
        return;
    int32_t dataBytes = 0;
    for (int32_t i = 0; i < storedParameterCount; ++i)
        dataBytes += parameterStore->dataSize(i);
    programSize = dataBytes + programNameSize;

    std::free(programMemory);
    std::free(programTable);
    programMemory = static_cast<uint8_t*>(
        std::calloc(static_cast<size_t>(programCount), static_cast<size_t>(programSize)));
    const size_t fields = static_cast<size_t>(programNameIndex) + 1;
    programTable = static_cast<uint8_t**>(
        std::calloc(static_cast<size_t>(programCount) * fields, sizeof(uint8_t*)));
    if (!programMemory || !programTable)
        return;
    for (int32_t j = 0; j < programCount; ++j)
    {
        uint8_t* field = programBytes(j);
        for (int32_t i = 0; i < storedParameterCount; ++i)
        {
            programTable[static_cast<size_t>(j) * fields + static_cast<size_t>(i)] = field;
            field += parameterStore->dataSize(i);
        }
        programTable[static_cast<size_t>(j) * fields + static_cast<size_t>(programNameIndex)] =
            field;
    }

    for (int32_t j = 0; j < programCount; ++j)
    {
        storeProgram(j);
        std::snprintf(reinterpret_cast<char*>(programField(j, programNameIndex)),
                      static_cast<size_t>(programNameSize), "Init %d", j + 1);
    }
    loadFactoryBank();
    if (editor)
        setProgram(0);
}

void CPluginBasis::storeProgram(int32_t program)
{
    if (!parameterStore || !programField(program, 0))
        return;
    for (int32_t i = 0; i < storedParameterCount; ++i)
    {
        uint8_t* field = programField(program, i);
        const int32_t size = parameterStore->dataSize(i);
        if (size != 4)
        {
            if (size > 4)
                parameterStore->getData(i, field, size, 0);
            if (kLittleEndian)
                swapWords(field, size);
            continue;
        }
        const float value = getParameter(i);
        std::memcpy(field, &value, 4);
        if (kLittleEndian)
            swapWord(field);
    }
}

void CPluginBasis::loadProgram(int32_t program)
{
    if (!parameterStore || !programField(program, 0))
        return;
    // Keeps the audio thread from delivering a half-loaded set to the algorithm.
    parameterStore->raiseLoadDepth();
    for (int32_t i = 0; i < storedParameterCount; ++i)
    {
        const uint8_t* field = programField(program, i);
        const int32_t size = parameterStore->dataSize(i);
        if (size != 4)
        {
            std::vector<uint8_t> block(field, field + size);
            if (kLittleEndian)
                swapWords(block.data(), size);
            parameterStore->setData(i, block.data(), size, 0);
            if (editor)
                editor->onParameterData(i, block.data(), size, 0);
            continue;
        }
        uint8_t word[4];
        std::memcpy(word, field, 4);
        if (kLittleEndian)
            swapWord(word);
        float value = 0.0f;
        std::memcpy(&value, word, 4);
        setParameter(i, value);
    }
    parameterStore->lowerLoadDepth();
}

void CPluginBasis::copyProgramName(char* text, int32_t program)
{
    const uint8_t* name = programField(program, programNameIndex);
    vst2::copyHostText(text, name ? reinterpret_cast<const char*>(name) : "",
                       vst2::kMaxProgramNameLen);
}

void CPluginBasis::setProgram(int32_t program)
{
    if (program < 0 || program >= programCount || !programMemory)
        return;
    storeProgram(currentProgram);
    loadProgram(program);
    currentProgram = program;
}

void CPluginBasis::setProgramName(char* name)
{
    auto* slot = reinterpret_cast<char*>(programField(currentProgram, programNameIndex));
    if (!name || !slot)
        return;
    std::memset(slot, 0, static_cast<size_t>(programNameSize));
    vst2::copyHostText(slot, name, static_cast<size_t>(programNameSize));
}

void CPluginBasis::getProgramName(char* name)
{
    copyProgramName(name, currentProgram);
}

int32_t CPluginBasis::getChunk(void** data, bool programOnly)
{
    if (!data)
        return 0;
    *data = nullptr;
    if (!programMemory)
        return 0;
    storeProgram(currentProgram);
    *data = programOnly ? programBytes(currentProgram) : programMemory;
    return programOnly ? programSize : programCount * programSize;
}

int32_t CPluginBasis::setChunk(void* data, int32_t size, bool programOnly)
{
    if (!data || !programMemory)
        return 0;
    const int32_t expected = programOnly ? programSize : programCount * programSize;
    if (size != expected)
        return 0;
    std::memcpy(programOnly ? programBytes(currentProgram) : programMemory, data,
                static_cast<size_t>(size));
    loadProgram(currentProgram);
    return 0;
}

void CPluginBasis::loadFactoryBank()
{
    const size_t bankSize = static_cast<size_t>(programCount) * static_cast<size_t>(programSize);
    if (!factoryBank || std::strlen(factoryBank) != 2 * bankSize || bankSize == 0)
        return;
    std::vector<uint8_t> bank(bankSize);
    for (size_t b = 0; b < bankSize; ++b)
    {
        const int high = hexDigit(factoryBank[2 * b]);
        const int low = hexDigit(factoryBank[2 * b + 1]);
        if (high < 0 || low < 0)
            return; // a malformed built-in bank changes nothing
        bank[b] = static_cast<uint8_t>(high * 16 + low);
    }
    setChunk(bank.data(), static_cast<int32_t>(bankSize), false);
}
