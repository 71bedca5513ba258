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

// The bytes are put together by shifts, so the result doesn't depend on the machine's byte order:
// 3F 80 00 00 becomes 0x3F800000, which is 1.0. Each byte is widened to uint32_t first, because a
// byte of 0x80 or more shifted by 24 as an int would reach the sign bit.
float readBigEndianFloat(const uint8_t* field)
{
    const uint32_t bits = static_cast<uint32_t>(field[0]) << 24 |
                          static_cast<uint32_t>(field[1]) << 16 |
                          static_cast<uint32_t>(field[2]) << 8 | static_cast<uint32_t>(field[3]);
    return std::bit_cast<float>(bits);
}

// The inverse of readBigEndianFloat: 1.0 gives 3F 80 00 00. The field needs no alignment, since
// the word is built in a local array and copied bytewise.
void writeBigEndianFloat(uint8_t* field, float value)
{
    const auto bits = std::bit_cast<uint32_t>(value);
    const uint8_t word[4] = {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
                             static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
    std::memcpy(field, word, 4);
}

// Gives 0 to 15, or -1 for any other character, so that a bad digit can't pass for a zero.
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
    // With ten float parameters and the 64-byte name a program takes 104 bytes, so program 2
    // starts at byte 208.
    return programMemory + static_cast<size_t>(program) * static_cast<size_t>(programSize);
}

// Looks up where a field starts, which can't be computed from its index alone because data blocks
// differ in size. Null means there is no such program or no table; the field index itself is not
// checked, so callers must keep it between 0 and programNameIndex.
uint8_t* CPluginBasis::programField(int32_t program, int32_t field) const
{
    if (!programTable || program < 0 || program >= programCount)
        return nullptr;
    // Each row holds the parameter fields and then the name: with programNameIndex 10, field 3 of
    // program 2 is entry 2 * 11 + 3 = 25.
    return programTable[program * (programNameIndex + 1) + field];
}

// Reverses four bytes in place. Doing it twice restores them, so the same swap serves storing and
// loading.
void CPluginBasis::swapWord(void* bytes)
{
    auto* b = static_cast<uint8_t*>(bytes);
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
}

void CPluginBasis::swapWords(void* bytes, int32_t byteCount)
{
    // A block that isn't made of whole words keeps its byte order, both when stored and when
    // loaded.
    if (byteCount % 4 != 0)
        return;
    for (int32_t offset = 0; offset < byteCount; offset += 4)
        swapWord(static_cast<uint8_t*>(bytes) + offset);
}

// Reads the chunk without changing anything, which lets takeChunk refuse it before the first
// write. The caller must have checked that data holds the given number of whole programs.
bool CPluginBasis::chunkValuesTaken(const uint8_t* data, int32_t programs) const
{
    for (int32_t j = 0; j < programs; ++j)
    {
        const uint8_t* field = data + static_cast<size_t>(j) * static_cast<size_t>(programSize);
        for (int32_t i = 0; i < storedParameterCount; ++i)
        {
            const int32_t size = parameterStore->dataSize(i);
            // Only four-byte fields are floats; a block of another size is stepped over by its
            // size.
            if (size == 4 && !takesValue(i, readBigEndianFloat(field)))
                return false;
            field += size;
        }
    }
    return true;
}

// Writes straight into program memory, from program first onwards. It relies on takeChunk having
// checked size and values and holding programLock.
void CPluginBasis::copyCheckedPrograms(const uint8_t* data, int32_t first, int32_t programs)
{
    for (int32_t j = 0; j < programs; ++j)
    {
        const uint8_t* source = data + static_cast<size_t>(j) * static_cast<size_t>(programSize);
        for (int32_t i = 0; i < storedParameterCount; ++i)
        {
            uint8_t* field = programField(first + j, i);
            const int32_t size = parameterStore->dataSize(i);
            // Floats go through limitedValue before they are stored, so program memory may differ
            // from the chunk that was sent. Blocks are copied as they are, already in chunk byte
            // order.
            if (size == 4)
                writeBigEndianFloat(field, limitedValue(i, readBigEndianFloat(source)));
            else
                std::memcpy(field, source, static_cast<size_t>(size));
            source += size;
        }
        // A name that fills its slot is cut to the slot's last whole character.
        char* name = reinterpret_cast<char*>(programField(first + j, programNameIndex));
        std::memcpy(name, source, static_cast<size_t>(programNameSize));
        const size_t last = static_cast<size_t>(programNameSize) - 1;
        if (strnlen(name, static_cast<size_t>(programNameSize)) > last)
            name[vst2::characterBoundary(name, last)] = '\0';
    }
}

// Builds program memory, its field table and the chunk copies, then fills every program.
// programLock must not be held by the caller: loadFactoryBank and switchProgram take it
// themselves, and a std::mutex can't be locked twice by one thread.
void CPluginBasis::initPrograms()
{
    if (!parameterStore)
        return;
    int32_t dataBytes = 0;
    for (int32_t i = 0; i < storedParameterCount; ++i)
        dataBytes += parameterStore->dataSize(i);
    programSize = dataBytes + programNameSize;

    // A repeated call replaces the earlier memory, so chunk pointers handed out before it are no
    // longer valid. On the first call with null pointers, free does nothing.
    std::free(programMemory);
    std::free(programTable);
    std::free(chunkCopyMemory);
    const size_t bankSize = static_cast<size_t>(programCount) * static_cast<size_t>(programSize);
    programMemory = static_cast<uint8_t*>(std::calloc(bankSize, 1));
    const size_t fields = static_cast<size_t>(programNameIndex) + 1;
    programTable = static_cast<uint8_t**>(
        std::calloc(static_cast<size_t>(programCount) * fields, sizeof(uint8_t*)));
    chunkCopyMemory = static_cast<uint8_t*>(std::calloc(kChunkCopies, bankSize));
    // Each copy has room for a whole bank, so it fits either kind of chunk. The default thread id
    // matches no running thread, which marks the copy as unowned.
    for (int32_t k = 0; k < kChunkCopies; ++k)
        chunkCopies[k] = ChunkCopy{chunkCopyMemory ? chunkCopyMemory + k * bankSize : nullptr,
                                   std::thread::id(), 0};
    // It is all or nothing: with null pointers left behind, programField and the guards on
    // programMemory turn later calls away.
    if (!programMemory || !programTable || !chunkCopyMemory)
    {
        std::free(programMemory);
        std::free(programTable);
        std::free(chunkCopyMemory);
        programMemory = nullptr;
        programTable = nullptr;
        chunkCopyMemory = nullptr;
        return;
    }
    // The table points into program memory, so a write through programField changes the bank
    // itself.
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
        // Every program starts with the parameter values now in force. This has to follow the
        // table loop, since storeProgram finds its fields through the table. The names count from
        // 1: program 0 is "Init 1".
        storeProgram(j);
        std::snprintf(reinterpret_cast<char*>(programField(j, programNameIndex)),
                      static_cast<size_t>(programNameSize), "Init %d", j + 1);
    }
    loadFactoryBank();
    if (editor)
        switchProgram(0);
}

// Takes the live parameter values into a program's memory. Callers that share the programs with
// other threads hold programLock.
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
            // The block arrives in machine order and is then swapped in place to chunk order.
            if (size > 4)
                parameterStore->getData(i, field, size, 0);
            if (kLittleEndian)
                swapWords(field, size);
            continue;
        }
        // Written whole, never in machine order first.
        writeBigEndianFloat(field, getParameter(i));
    }
}

// The reverse of storeProgram: hands a program's fields to the parameters and, for data blocks, to
// the editor too. It leaves currentProgram alone; that is switchProgram's part.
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
            // Swapped in a copy, because the program's own bytes must stay in chunk order.
            std::vector<uint8_t> block(field, field + size);
            if (kLittleEndian)
                swapWords(block.data(), size);
            parameterStore->setData(i, block.data(), size, 0);
            if (editor)
                editor->onParameterData(i, block.data(), size, 0);
            continue;
        }
        setParameter(i, readBigEndianFloat(field));
    }
    // Must match the raise above on every path, so don't add a return inside the loop.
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
    // The lock is released by the time the host is told. A host that answers a report by asking
    // for a program name would otherwise wait for a lock its own call holds.
    if (switchProgram(program))
        reportProgramValues();
}

bool CPluginBasis::switchProgram(int32_t program)
{
    const std::lock_guard<std::mutex> lock(programLock);
    if (program < 0 || program >= programCount || !programMemory)
        return false;
    // Edits to the outgoing program are saved before the load overwrites the live values.
    // Switching to the current program therefore keeps its edits.
    storeProgram(currentProgram);
    loadProgram(program);
    currentProgram = program;
    return true;
}

void CPluginBasis::reportProgramValues()
{
    // Hosts keep their own copy of every value for their views, their automation and their
    // saved session; the automation report is what updates it (Ardour leaves its copy stale
    // on a display update alone). A value that did not change is reported too: the host
    // finds its copy equal, and nothing has to remember what the switch changed.
    for (int32_t i = 0; i < vstParameterCount; ++i)
        reportAutomation(i, getParameter(i));
    updateDisplay();
}

void CPluginBasis::setProgramName(char* name)
{
    const std::lock_guard<std::mutex> lock(programLock);
    auto* slot = reinterpret_cast<char*>(programField(currentProgram, programNameIndex));
    if (!name || !slot)
        return;
    // Clearing the whole slot keeps the tail of a longer old name out of saved chunks.
    std::memset(slot, 0, static_cast<size_t>(programNameSize));
    vst2::copyHostText(slot, name, static_cast<size_t>(programNameSize));
}

void CPluginBasis::getProgramName(char* name)
{
    const std::lock_guard<std::mutex> lock(programLock);
    copyProgramName(name, currentProgram);
}

bool CPluginBasis::getProgramNameIndexed(int32_t /*category*/, int32_t index, char* text)
{
    const std::lock_guard<std::mutex> lock(programLock);
    if (!text || !programField(index, programNameIndex))
        return false;
    copyProgramName(text, index);
    return true;
}

// Picks the thread's own copy if it has one, otherwise the one unused for longest. A chunk thus
// stays valid until the same thread asks again or enough other threads have claimed copies. Call
// it with programLock held, as it changes the owners and the use counter.
uint8_t* CPluginBasis::chunkCopyForThisThread()
{
    const std::thread::id self = std::this_thread::get_id();
    ChunkCopy* chosen = &chunkCopies[0];
    for (ChunkCopy& copy : chunkCopies)
    {
        if (copy.owner == self)
        {
            chosen = &copy;
            break;
        }
        if (copy.lastUse < chosen->lastUse)
            chosen = &copy;
    }
    chosen->owner = self;
    chosen->lastUse = ++chunkCopyUses;
    return chosen->bytes;
}

int32_t CPluginBasis::getChunk(void** data, bool programOnly)
{
    if (!data)
        return 0;
    const std::lock_guard<std::mutex> lock(programLock);
    *data = nullptr;
    if (!programMemory)
        return 0;
    // Brings the live edits into program memory, so the chunk holds what is heard now.
    storeProgram(currentProgram);
    // Program memory itself changes with every switch and every save: the host reads its
    // chunk from a copy that stays as it is while this or another thread goes on.
    const int32_t size = programOnly ? programSize : programCount * programSize;
    uint8_t* copy = chunkCopyForThisThread();
    std::memcpy(copy, programOnly ? programBytes(currentProgram) : programMemory,
                static_cast<size_t>(size));
    *data = copy;
    return size;
}

int32_t CPluginBasis::setChunk(void* data, int32_t size, bool programOnly)
{
    const int32_t taken = takeChunk(data, size, programOnly);
    if (taken)
        reportProgramValues();
    return taken;
}

// Returns 1 if the chunk was stored and loaded, 0 if it was refused. It doesn't report to the
// host; setChunk does that once the lock is released.
int32_t CPluginBasis::takeChunk(const void* data, int32_t size, bool programOnly)
{
    const std::lock_guard<std::mutex> lock(programLock);
    if (!data || !programMemory || !parameterStore)
        return 0;
    const int32_t programs = programOnly ? 1 : programCount;
    // Only the exact size fits: with 104-byte programs and 16 of them, a bank must have 1664
    // bytes.
    if (size != programs * programSize)
        return 0;
    // The whole chunk is checked before any of it is stored: a refused chunk changes nothing.
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!chunkValuesTaken(bytes, programs))
        return 0;
    copyCheckedPrograms(bytes, programOnly ? currentProgram.load() : 0, programs);
    // Unlike switchProgram, this doesn't store the live values first, which would overwrite the
    // program just taken.
    loadProgram(currentProgram);
    return 1;
}

void CPluginBasis::loadFactoryBank()
{
    const size_t bankSize = static_cast<size_t>(programCount) * static_cast<size_t>(programSize);
    // Two hex digits make one byte, so the text must be exactly twice as long as the bank.
    if (!factoryBank || std::strlen(factoryBank) != 2 * bankSize || bankSize == 0)
        return;
    std::vector<uint8_t> bank(bankSize);
    for (size_t b = 0; b < bankSize; ++b)
    {
        const int high = hexDigit(factoryBank[2 * b]);
        const int low = hexDigit(factoryBank[2 * b + 1]);
        if (high < 0 || low < 0)
            return; // a malformed built-in bank changes nothing
        // For example, "3F" gives 3 * 16 + 15 = 63.
        bank[b] = static_cast<uint8_t>(high * 16 + low);
    }
    // Goes through the same checks as a host's chunk, but without reporting to the host.
    takeChunk(bank.data(), static_cast<int32_t>(bankSize), false);
}
