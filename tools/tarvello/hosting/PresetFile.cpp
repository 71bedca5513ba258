/*
 * Turns preset bytes into a PresetFile and back. parse() reads the outer header with one Reader
 * and the body with a second one that is bounded by the end the header declares; a parameter bank
 * nests complete program records, each read through a further bounded Reader. serialise() mirrors
 * this with a Writer that first emits a zero size and patches it once the record is complete.
 * Failed checks throw HostingError, and load() puts the path in front of the message.
 */
#include "tools/tarvello/hosting/PresetFile.h"

#include "platform/vst2/vst2abi.h"
#include "tools/tarvello/hosting/HostingError.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
constexpr int32_t magic = vst2::fourCharCode('C', 'c', 'n', 'K');
constexpr std::size_t headerSize = 28; // magic, size, kind, version, id, version, count
constexpr std::size_t nameSize = 28;
constexpr std::size_t bankReservedSize = 128;

struct KindCode
{
    PresetFile::Kind kind;
    int32_t code;
};
// Used in both directions: codeOf() looks up the code when writing, readHeader() the kind when
// reading. A new kind needs a row here for either to work.
constexpr KindCode kindCodes[] = {
    {PresetFile::Kind::programParameters, vst2::fourCharCode('F', 'x', 'C', 'k')},
    {PresetFile::Kind::programChunk, vst2::fourCharCode('F', 'P', 'C', 'h')},
    {PresetFile::Kind::bankParameters, vst2::fourCharCode('F', 'x', 'B', 'k')},
    {PresetFile::Kind::bankChunk, vst2::fourCharCode('F', 'B', 'C', 'h')},
};

int32_t codeOf(PresetFile::Kind kind)
{
    for (const KindCode& entry : kindCodes)
        if (entry.kind == kind)
            return entry.code;
    return 0;
}

// A cursor over the bytes from position_ up to, but not including, end_. It keeps a reference, so
// the vector must outlive it. The reading methods call need() before they touch the data, so a
// short record throws instead of running past its end. position_ must never pass end_, or
// remaining() would wrap round to a huge unsigned number and need() would let everything through.
class Reader
{
public:
    Reader(const std::vector<uint8_t>& bytes, std::size_t begin, std::size_t end)
        : bytes_(bytes), position_(begin), end_(end)
    {
    }

    std::size_t remaining() const { return end_ - position_; }

    void need(std::size_t count, const char* what) const
    {
        if (remaining() < count)
            throw HostingError(std::string("the file ends inside ") + what);
    }

    // Shifts the bytes in with the most significant first, so the result does not depend on the
    // machine's byte order: 00 00 01 02 gives 258.
    int32_t int32(const char* what)
    {
        need(4, what);
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | bytes_[position_++];
        return static_cast<int32_t>(value);
    }

    float float32(const char* what) { return std::bit_cast<float>(int32(what)); }

    std::string name()
    {
        need(nameSize, "the program name");
        const char* start = reinterpret_cast<const char*>(bytes_.data() + position_);
        position_ += nameSize;
        // The whole field has been consumed whatever the text's length. strnlen stops at the first
        // zero, or at the field's end if there is none.
        return std::string(start, strnlen(start, nameSize));
    }

    std::vector<uint8_t> take(std::size_t count, const char* what)
    {
        need(count, what);
        std::vector<uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                                 bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
        position_ += count;
        return out;
    }

    void skip(std::size_t count, const char* what)
    {
        need(count, what);
        position_ += count;
    }

    std::size_t position() const { return position_; }

private:
    const std::vector<uint8_t>& bytes_;
    std::size_t position_;
    std::size_t end_;
};

// The counterpart of Reader: it appends big-endian fields to bytes, whose size callers also read
// to note where a nested record starts.
class Writer
{
public:
    void int32(int32_t value)
    {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(bits >> shift));
    }
    void float32(float value) { int32(std::bit_cast<int32_t>(value)); }
    void name(const std::string& text)
    {
        // Writes exactly 28 bytes, of which at most 27 are text, so the field ends in a zero. A
        // name of 40 characters keeps its first 27.
        for (std::size_t i = 0; i < nameSize; ++i)
            bytes.push_back(i + 1 < nameSize && i < text.size() ? static_cast<uint8_t>(text[i])
                                                                : 0);
    }
    void zeros(std::size_t count) { bytes.insert(bytes.end(), count, 0); }
    void append(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
    }

    // Fills in the size field of the record that starts at `start`.
    void closeRecord(std::size_t start)
    {
        // The stored size leaves out the magic and the size field itself, hence the 8. A program
        // with two parameters takes 28 + 28 + 8 = 64 bytes and stores 56. This must run after the
        // record's last byte is written.
        const auto size = static_cast<uint32_t>(bytes.size() - start - 8);
        for (int i = 0; i < 4; ++i)
            bytes[start + 4 + static_cast<std::size_t>(i)] =
                static_cast<uint8_t>(size >> (24 - 8 * i));
    }

    std::vector<uint8_t> bytes;
};

struct Header
{
    PresetFile::Kind kind;
    int32_t pluginId;
    int32_t pluginVersion;
    int32_t count;
    std::size_t end; // one past the record
};

// Reads one record header; `end` is where the enclosing data ends.
Header readHeader(Reader& reader, std::size_t end)
{
    const std::size_t recordStart = reader.position();
    reader.need(headerSize, "the header");
    if (reader.int32("the header") != magic)
        throw HostingError("not a VST preset file (it does not start with 'CcnK')");
    const int32_t size = reader.int32("the header");
    // Both callers pass the end of the reader itself, and need() has shown that at least 28 bytes
    // remain, so this subtraction cannot wrap.
    const std::size_t available = end - recordStart - 8;
    if (size < 0 || static_cast<std::size_t>(size) > available)
        throw HostingError("damaged: the header says " + std::to_string(size) +
                           " bytes follow, the file holds " + std::to_string(available));
    // The size counts the rest of the header too; a record that ends inside its own header
    // would leave its reader before its start.
    if (static_cast<std::size_t>(size) < headerSize - 8)
        throw HostingError("damaged: the header says " + std::to_string(size) +
                           " bytes follow, fewer than the rest of the header itself (" +
                           std::to_string(headerSize - 8) + ")");
    const int32_t code = reader.int32("the header");
    Header header{};
    // The empty Header already carries the first Kind, so a separate flag is needed to tell an
    // unknown code from a match.
    bool known = false;
    for (const KindCode& entry : kindCodes)
        if (entry.code == code)
        {
            header.kind = entry.kind;
            known = true;
        }
    if (!known)
        throw HostingError("unknown preset kind '" + fourCharText(code) +
                           "' (expected FxCk, FPCh, FxBk or FBCh)");
    const int32_t formatVersion = reader.int32("the header");
    if (formatVersion < 1 || formatVersion > 2)
        throw HostingError("unsupported preset format version " + std::to_string(formatVersion));
    header.pluginId = reader.int32("the header");
    header.pluginVersion = reader.int32("the header");
    header.count = reader.int32("the header");
    // The count drives the reading loops, so it is bounded before any value is read.
    if (header.count < 0 || header.count > 4096)
        throw HostingError("damaged: the header gives a count of " + std::to_string(header.count));
    // An index into the whole buffer, not a length. The first program of a bank starts at 28 + 128
    // = 156; with a size of 56 it ends at 156 + 8 + 56 = 220.
    header.end = recordStart + 8 + static_cast<std::size_t>(size);
    return header;
}

std::vector<float> readParameters(Reader& reader, int32_t count)
{
    std::vector<float> values;
    for (int32_t i = 0; i < count; ++i)
        values.push_back(reader.float32("the parameter values"));
    return values;
}

std::vector<uint8_t> readChunk(Reader& reader)
{
    const int32_t size = reader.int32("the chunk size");
    // The size field has just been consumed, and the chunk must fill the rest of the record
    // exactly, so a size too small is refused as well as one too large.
    if (size < 0 || static_cast<std::size_t>(size) != reader.remaining())
        throw HostingError("damaged: the chunk size says " + std::to_string(size) +
                           " bytes, the file holds " + std::to_string(reader.remaining()));
    return reader.take(static_cast<std::size_t>(size), "the chunk");
}

void requireEnd(const Reader& reader)
{
    if (reader.remaining() != 0)
        throw HostingError("damaged: " + std::to_string(reader.remaining()) +
                           " unexpected bytes after the data");
}

void writeHeader(Writer& writer, PresetFile::Kind kind, int32_t id, int32_t version, int32_t count)
{
    writer.int32(magic);
    writer.int32(0); // filled in by closeRecord
    writer.int32(codeOf(kind));
    // The format version; readHeader() takes 1 and 2.
    writer.int32(1);
    writer.int32(id);
    writer.int32(version);
    writer.int32(count);
}
} // namespace

std::string fourCharText(int32_t code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        // Takes the bytes from the top down. A single unprintable one turns the whole result into
        // hex: 0x41424344 gives ABCD, while 0x41420044 gives 0x41420044.
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xff);
        if (!std::isprint(static_cast<unsigned char>(c)))
        {
            char hex[16];
            std::snprintf(hex, sizeof(hex), "0x%08X", static_cast<uint32_t>(code));
            return hex;
        }
        text += c;
    }
    return text;
}

PresetFile PresetFile::parse(const std::vector<uint8_t>& bytes)
{
    Reader top(bytes, 0, bytes.size());
    const Header header = readHeader(top, bytes.size());
    // readHeader() allows a record to end before its enclosing data does, which the nested
    // programs of a bank need. The outermost record has to fill the file exactly.
    if (header.end != bytes.size())
        throw HostingError("damaged: the header says " + std::to_string(header.end - 8) +
                           " bytes follow, the file holds " + std::to_string(bytes.size() - 8));
    PresetFile preset;
    preset.kind = header.kind;
    preset.pluginId = header.pluginId;
    preset.pluginVersion = header.pluginVersion;
    preset.count = header.count;
    Reader body(bytes, top.position(), header.end);
    // In the parameter kinds the header's count decides how much is read. The chunk kinds go by
    // the chunk's own size field and merely keep the count.
    switch (header.kind)
    {
    case Kind::programParameters:
        preset.programName = body.name();
        preset.programs.push_back({preset.programName, readParameters(body, header.count)});
        break;
    case Kind::programChunk:
        preset.programName = body.name();
        preset.chunk = readChunk(body);
        break;
    case Kind::bankParameters:
        body.skip(bankReservedSize, "the bank header");
        for (int32_t i = 0; i < header.count; ++i)
        {
            const Header program = readHeader(body, header.end);
            if (program.kind != Kind::programParameters || program.pluginId != header.pluginId)
                throw HostingError("damaged: program " + std::to_string(i + 1) +
                                   " of the bank is not a parameter program of the same plug-in");
            // Bounded by this program's own end, so a count that is too high throws instead of
            // reading on into the next program.
            Reader record(bytes, body.position(), program.end);
            Program entry;
            entry.name = record.name();
            entry.parameters = readParameters(record, program.count);
            requireEnd(record);
            preset.programs.push_back(entry);
            // record moved on its own, so body still stands just after the nested header. This
            // step takes it to the first byte of the next program.
            body.skip(program.end - body.position(), "the bank");
        }
        break;
    case Kind::bankChunk:
        body.skip(bankReservedSize, "the bank header");
        preset.chunk = readChunk(body);
        break;
    }
    // Catches what the cases above left unread, such as a bank that holds more programs than its
    // count says.
    requireEnd(body);
    return preset;
}

PresetFile PresetFile::load(const std::string& path)
{
    // On Linux a folder can be opened as a stream and fails only when read, so it is turned away
    // before that.
    if (std::filesystem::is_directory(path))
        throw HostingError(path + ": is a folder, not a preset file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw HostingError(path + ": cannot open the preset file (" + std::strerror(errno) + ")");
    // A stream (a device, a pipe) is read no further than its header's length and one byte
    // more, which shows a stream too long; what is no preset is refused from its first
    // bytes, not read forever.
    constexpr std::size_t headerPeek = 64; // more than either header
    std::vector<uint8_t> bytes;
    // Grows the buffer to total bytes, reads into the new part and trims it to what really
    // arrived, so a short file is no error here. The max keeps bytes already held when total is
    // smaller than their number.
    const auto readUpTo = [&](std::size_t total)
    {
        const std::size_t had = bytes.size();
        bytes.resize(std::max(total, had));
        file.read(reinterpret_cast<char*>(bytes.data() + had),
                  static_cast<std::streamsize>(bytes.size() - had));
        bytes.resize(had + static_cast<std::size_t>(file.gcount()));
    };
    readUpTo(headerPeek);
    // Data that is too short or lacks the magic is not read further; it goes to parse() as it is,
    // which throws the fitting error.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "CcnK", 4) == 0)
    {
        const std::size_t declared = static_cast<std::size_t>(bytes[4]) << 24 |
                                     static_cast<std::size_t>(bytes[5]) << 16 |
                                     static_cast<std::size_t>(bytes[6]) << 8 | bytes[7];
        // A regular file has an end, so it is read whole and a size mismatch can be reported with
        // its real length. For anything else a declared size of 100 reads up to 109 bytes in
        // total; if the 109th arrives, parse() finds the stream too long.
        if (std::filesystem::is_regular_file(path))
            bytes.insert(bytes.end(), std::istreambuf_iterator<char>(file),
                         std::istreambuf_iterator<char>());
        else
            readUpTo(8 + declared + 1);
    }
    try
    {
        return parse(bytes);
    }
    catch (const HostingError& error)
    {
        throw HostingError(path + ": " + error.what());
    }
}

// Writes the fields as they stand, without checking them against each other. count must already
// match the programs or parameters held, and a parameter program needs one entry in programs,
// because front() of an empty vector is undefined.
std::vector<uint8_t> PresetFile::serialise() const
{
    Writer writer;
    writeHeader(writer, kind, pluginId, pluginVersion, count);
    switch (kind)
    {
    case Kind::programParameters:
        writer.name(programName);
        for (float value : programs.front().parameters)
            writer.float32(value);
        break;
    case Kind::programChunk:
        writer.name(programName);
        writer.int32(static_cast<int32_t>(chunk.size()));
        writer.append(chunk);
        break;
    case Kind::bankParameters:
        writer.zeros(bankReservedSize);
        for (const Program& program : programs)
        {
            // Each nested record is closed before the next one begins, while the end of the buffer
            // is still its own end.
            const std::size_t start = writer.bytes.size();
            writeHeader(writer, Kind::programParameters, pluginId, pluginVersion,
                        static_cast<int32_t>(program.parameters.size()));
            writer.name(program.name);
            for (float value : program.parameters)
                writer.float32(value);
            writer.closeRecord(start);
        }
        break;
    case Kind::bankChunk:
        writer.zeros(bankReservedSize);
        writer.int32(static_cast<int32_t>(chunk.size()));
        writer.append(chunk);
        break;
    }
    // The outer size covers all nested records, so it can be filled in only now.
    writer.closeRecord(0);
    return writer.bytes;
}
