#pragma once
// The colours of the artwork: one dark scheme with one warm accent.

namespace artwork
{

struct Colour
{
    double r;
    double g;
    double b;
    double a = 1.0;
};

constexpr Colour rgb(int hex, double alpha = 1.0)
{
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0, alpha};
}

namespace palette
{
inline constexpr Colour windowTop = rgb(0x1d2024);
inline constexpr Colour windowBottom = rgb(0x131518);
inline constexpr Colour headerTop = rgb(0x25292e);
inline constexpr Colour headerBottom = rgb(0x191b1f);
inline constexpr Colour panelTop = rgb(0x272b31);
inline constexpr Colour panelBottom = rgb(0x1e2125);
inline constexpr Colour panelEdge = rgb(0x0b0c0e);
inline constexpr Colour panelHighlight = rgb(0xffffff, 0.07);
inline constexpr Colour well = rgb(0x0c0d0f); // read-out fields: also their fill colour in ui.xml
inline constexpr Colour title = rgb(0xeef0f3);
inline constexpr Colour heading = rgb(0xc3c8cf);
inline constexpr Colour muted = rgb(0x7d8591);
inline constexpr Colour scaleText = rgb(0x98a0aa);
inline constexpr Colour tickMajor = rgb(0xaab1ba);
inline constexpr Colour tickMinor = rgb(0x5b626b);
inline constexpr Colour accent = rgb(0xffaa40); // also the read-outs' text colour in ui.xml
inline constexpr Colour accentDim = rgb(0x8a5a22);
inline constexpr Colour pointer = rgb(0xf5f2ea);
} // namespace palette

} // namespace artwork
