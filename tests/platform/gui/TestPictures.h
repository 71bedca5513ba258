#pragma once
// Pictures for the control tests, painted with cairo at test time and handed to the kit as
// PNG bytes, the way the library's own resources reach it.

#include "platform/gui/CBitmap.h"

#include <functional>
#include <initializer_list>

struct _cairo;

namespace guitest
{

// A width x height picture painted by paint (on a transparent start); the caller owns one
// reference.
VSTGUI::CBitmap* paintPicture(int width, int height, const std::function<void(_cairo*)>& paint);

// One flat colour.
VSTGUI::CBitmap* solidPicture(int width, int height, const VSTGUI::CColor& color);

// Bands of the given colours stacked from the top, each width x bandHeight: film strips and
// two-state button pictures.
VSTGUI::CBitmap* stripPicture(int width, int bandHeight,
                              std::initializer_list<VSTGUI::CColor> colors);

// Sets cairo's source to a kit colour.
void setColor(_cairo* cairo, const VSTGUI::CColor& color);

} // namespace guitest
