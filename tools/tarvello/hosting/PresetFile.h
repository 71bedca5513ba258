#pragma once
// The standard VST 2 preset files: .fxp (one program) and .fxb (a bank), each either as the
// plug-in's opaque chunk ("FPCh", "FBCh") or as plain parameter values ("FxCk", "FxBk").
// Every field is big-endian. Parsing checks every size, so a damaged or foreign file is
// refused before any of it reaches a plug-in. The bytes alone: PresetTransfer carries a preset
// into and out of a plug-in.

#include <cstdint>
#include <string>
#include <vector>

class PresetFile
{
public:
    enum class Kind
    {
        programParameters, // FxCk
        programChunk,      // FPCh
        bankParameters,    // FxBk
        bankChunk          // FBCh
    };

    struct Program
    {
        std::string name;
        std::vector<float> parameters;
    };

    Kind kind = Kind::programChunk;
    int32_t pluginId = 0;
    int32_t pluginVersion = 0;
    int32_t count = 0;             // programs (banks) or parameters (programs)
    std::string programName;       // the program kinds
    std::vector<uint8_t> chunk;    // the chunk kinds
    std::vector<Program> programs; // FxCk holds one, FxBk `count`

    bool isBank() const { return kind == Kind::bankParameters || kind == Kind::bankChunk; }
    bool isChunk() const { return kind == Kind::programChunk || kind == Kind::bankChunk; }

    // Throws HostingError with the reason the bytes are not a preset file.
    static PresetFile parse(const std::vector<uint8_t>& bytes);
    static PresetFile load(const std::string& path); // parse errors name the file
    std::vector<uint8_t> serialise() const;
};

std::string fourCharText(int32_t code); // 'KVX2' and the like, printable or in hex
