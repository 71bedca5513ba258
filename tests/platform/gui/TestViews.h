#pragma once
// Small views for the kit's tests: they paint a flat colour, count their paints and record the
// input they get; a listener that notes values and gestures; mouse gestures delivered to a
// view the way the frame delivers them.

#include "platform/gui/CControl.h"
#include "platform/gui/CControlListener.h"
#include "platform/gui/CDrawContext.h"

#include <functional>
#include <initializer_list>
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

// What a listener heard: the control's tag and value (through getValue) when it was told,
// and the gestures, begin (43) and end (44) with the tag, as the host gets them.
struct ValueLog : VSTGUI::CControlListener
{
    struct Entry
    {
        int32_t tag;
        float value;
    };
    void valueChanged(VSTGUI::CControl* control) override
    {
        entries.push_back({control->getTag(), control->getValue()});
    }
    void controlBeginEdit(VSTGUI::CControl* control) override
    {
        edits.emplace_back(43, control->getTag());
    }
    void controlEndEdit(VSTGUI::CControl* control) override
    {
        edits.emplace_back(44, control->getTag());
    }
    void clear()
    {
        entries.clear();
        edits.clear();
    }
    std::vector<Entry> entries;
    std::vector<std::pair<int, int32_t>> edits;
};

// A press at the first point, moves through the others and a release there, with the buttons
// (left, plus modifiers) held throughout; points in the view's parent's coordinates. As the
// frame does, only a view that answers the press as handled gets the moves and the release.
inline void drag(VSTGUI::CView& view, std::initializer_list<VSTGUI::CPoint> points,
                 VSTGUI::CButtonState modifiers = 0)
{
    const VSTGUI::CButtonState buttons = VSTGUI::kLButton | modifiers;
    VSTGUI::CPoint where = *points.begin();
    if (view.onMouseDown(where, buttons) != VSTGUI::kMouseEventHandled)
        return;
    for (auto point = points.begin() + 1; point != points.end(); ++point)
    {
        where = *point;
        view.onMouseMoved(where, buttons);
    }
    where = *(points.end() - 1);
    view.onMouseUp(where, buttons);
}

// A single click: press and release at one point.
inline void click(VSTGUI::CView& view, VSTGUI::CPoint where, VSTGUI::CButtonState buttons)
{
    VSTGUI::CPoint point = where;
    if (view.onMouseDown(point, buttons) == VSTGUI::kMouseEventHandled)
        view.onMouseUp(point, buttons);
}

} // namespace guitest
