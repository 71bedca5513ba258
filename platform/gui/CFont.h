#pragma once
// A font description: face name, pixel size and style. The standard font has an empty name
// and resolves to the system's sans face; a named face that is not installed falls back to it.

#include <cstdint>
#include <string>

namespace VSTGUI
{

enum CTxtFace : int32_t
{
    kNormalFace = 0,
    kBoldFace = 1 << 0,
    kItalicFace = 1 << 1,
};

class CFont
{
public:
    CFont() = default;
    CFont(const char* name, int32_t size, int32_t style = kNormalFace);

    // The kit's standard font at a pixel size.
    static CFont standard(int32_t size);

    const std::string& getName() const { return name; }
    int32_t getSize() const { return size; }
    int32_t getStyle() const { return style; }
    void setSize(int32_t pixels) { size = pixels; }
    void setStyle(int32_t faceStyle) { style = faceStyle; }

    // The installed family that draws this font (fontconfig's best match).
    std::string getFamily() const;

    bool operator==(const CFont& other) const = default;

private:
    std::string name;
    int32_t size = 12;
    int32_t style = kNormalFace;
};

} // namespace VSTGUI
