#pragma once
// Small views for the kit's tests: they paint a flat colour, count their paints and record the
// input they get.

#include "platform/gui/CControl.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CDrawContext.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace guitest
{

// Paints its rectangle red when its value is above 0.5, else blue; counts paints.
class CountingControl : public VSTGUI::CControl
{
public:
    using CControl::CControl;

    void draw(VSTGUI::CDrawContext* context) override
    {
        ++paints;
        context->setFillColor(value > 0.5f ? VSTGUI::kRedCColor : VSTGUI::kBlueCColor);
        context->fillRect(size);
        setDirty(false);
    }

    int paints = 0;
};

// Draws whatever the test gives it.
class DrawingView : public VSTGUI::CView
{
public:
    using Painter = std::function<void(VSTGUI::CDrawContext*, const VSTGUI::CRect&)>;
    DrawingView(const VSTGUI::CRect& rect, Painter paint) : CView(rect), painter(std::move(paint))
    {
    }
    void draw(VSTGUI::CDrawContext* context) override
    {
        painter(context, size);
        setDirty(false);
    }

private:
    Painter painter;
};

struct MouseRecord
{
    std::string what;
    VSTGUI::CPoint where;
    VSTGUI::CButtonState buttons;
};

// Records mouse, wheel, key and command input; answers the commands of its own tag.
class RecordingControl : public CountingControl
{
public:
    using CountingControl::CountingControl;

    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override
    {
        mouse.push_back({"down", where, buttons});
        beginEdit();
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where,
                                        const VSTGUI::CButtonState& buttons) override
    {
        mouse.push_back({"up", where, buttons});
        endEdit();
        return VSTGUI::kMouseEventHandled;
    }
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override
    {
        if ((buttons & VSTGUI::kLButton) != 0)
            mouse.push_back({"drag", where, buttons});
        return VSTGUI::kMouseEventHandled;
    }
    bool onWheel(const VSTGUI::CPoint& where, float distance,
                 const VSTGUI::CButtonState& buttons) override
    {
        mouse.push_back({"wheel", where, buttons});
        wheelDistance += distance;
        return true;
    }
    bool onKeyDown(VSTGUI::CKeyCode& key) override
    {
        if (!usesKeys)
            return false;
        keys.push_back(key);
        return true;
    }
    int32_t onCommand(VSTGUI::CDrawContext*, uint32_t wParam, intptr_t) override
    {
        commands.push_back(wParam);
        return (wParam & 0xffff) == static_cast<uint32_t>(tag) ? 0 : 1;
    }

    std::vector<MouseRecord> mouse;
    std::vector<VSTGUI::CKeyCode> keys;
    std::vector<uint32_t> commands;
    float wheelDistance = 0.0f;
    bool usesKeys = true;
};

struct Listener : VSTGUI::CControlListener
{
    void valueChanged(VSTGUI::CControl* control) override { changed.push_back(control); }
    std::vector<VSTGUI::CControl*> changed;
};

} // namespace guitest
