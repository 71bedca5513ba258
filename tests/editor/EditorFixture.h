#pragma once
// Test doubles for the editor tests: a plug-in object that records what the editor sends, an
// editor whose control factory makes plain kit controls, and a fixture with the test
// description (resources 3001 and 3002, images 3101 and 3102) and captured message boxes.

#include "editor/CEditorBasis.h"
#include "params/COpcodesBasis.h"
#include "platform/gui/CControl.h"
#include "platform/win/messageBox.h"
#include "shell/CPluginBasis.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <utility>
#include <vector>

namespace editortest
{

struct Sent
{
    int32_t index;
    float value;
    bool operator==(const Sent& other) const = default;
};

struct Box
{
    std::string text;
    std::string caption;
    bool operator==(const Box& other) const = default;
};

// Parameter indices of the test description after ordering.
enum : int32_t
{
    kGain,  // -30..0 dB, step 0.5, default -6
    kFreq,  // 40..70 Hz, continuous, default 50
    kMode,  // 0..2, step 1, default 1
    kExtra, // 0..10 controlable, default 2
    kLevel, // 0..1 external, three tracks (4, 5, 6), default 0.25
    kSlots = 7
};

// Control tags of the test description; 5 ("User") builds no control.
enum : int32_t
{
    kKnobGain,
    kEditFreq,
    kMode0,
    kMode1,
    kMode2,
    kPlaceholder,
    kShowExtra,
    kKnobLevel,
    kDescriptions
};

class TestPlugIn : public CPluginBasis
{
public:
    TestPlugIn() : CPluginBasis(&TestPlugIn::hostCallback, 2, 2, 1, 3, kSlots, 1)
    {
        parameterStore = new COpcodesBasis(kSlots);
        hostEdits().clear();
    }

    void setParameterAutomated(int32_t index, float value) override
    {
        automated.push_back({index, value});
    }
    void setParameter(int32_t index, float value) override { plain.push_back({index, value}); }
    bool onEditorKey(const VSTGUI::CKeyCode& key) override
    {
        keys.push_back(key.character);
        return key.character == 'k';
    }
    void rebuildAlgorithm() override {}
    void createEditor() override {}

    // Begin (43) and end (44) edit calls the host received.
    static std::vector<std::pair<int32_t, int32_t>>& hostEdits()
    {
        static std::vector<std::pair<int32_t, int32_t>> edits;
        return edits;
    }

    std::vector<Sent> automated;
    std::vector<Sent> plain;
    std::vector<int32_t> keys;

private:
    static intptr_t hostCallback(vst2::EffectRecord*, int32_t opcode, int32_t index, intptr_t,
                                 void*, float)
    {
        if (opcode == vst2::HostOpcode::beginEdit || opcode == vst2::HostOpcode::endEdit)
            hostEdits().emplace_back(opcode, index);
        return 0;
    }
};

// A kit control that counts the live ones, to show that none is left behind.
class CountedControl : public VSTGUI::CControl
{
public:
    CountedControl(const VSTGUI::CRect& size, VSTGUI::CControlListener* listener, int32_t tag,
                   VSTGUI::CBitmap* image)
        : CControl(size, listener, tag, image)
    {
        ++live;
    }
    ~CountedControl() override { --live; }

    static inline int live = 0;
};

// A stand-in for the control factory on top of an editor: a plain kit control per
// description, except "User"; edit fields show own units, displays also follow their
// parameter.
template <typename Editor> class WithPlainControls : public Editor
{
public:
    using Editor::Editor;

    bool createControl(int32_t x, int32_t y, int32_t width, int32_t height, int32_t index, int32_t,
                       VSTGUI::CBitmap* background, VSTGUI::CBitmap* handle) override
    {
        ControlDescription& d = this->descriptions[index];
        if (std::strcmp(d.type, "User") == 0)
            return false;
        if (std::strcmp(d.type, "edit") == 0)
            d.normalised = 0;
        if (std::strcmp(d.type, "display") == 0)
        {
            d.normalised = 0;
            d.followsParameter = 1;
        }
        this->controls[index] =
            new CountedControl(VSTGUI::CRect(x, y, x + width, y + height), this, index,
                               background != nullptr ? background : handle);
        return true;
    }
};

class TestEditor : public WithPlainControls<CEditorBasis>
{
public:
    TestEditor(TestPlugIn* plugIn, const DescriptionResources* resources)
        : WithPlainControls(plugIn, plugIn->getParameterStore(), resources)
    {
        m_nVstParameters = 3;
    }

    void setVstParameters(int32_t count) { m_nVstParameters = count; }
    int32_t imageSlots() const { return images.slots(); }
    VSTGUI::CFrame* currentFrame() const { return frame; }
    const vst2::Rect& editorRect() const { return rect; }
};

// While it lives, the calling thread formats numbers with a decimal comma, as a host that
// sets the user's locale does; ok() is false when the system has no such locale installed.
class CommaLocale
{
public:
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "it_IT.UTF-8", "es_ES.UTF-8",
                                 "nl_NL.UTF-8", "ru_RU.UTF-8", "pt_BR.UTF-8"})
        {
            locale = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr));
            if (locale != nullptr && std::strcmp(nl_langinfo_l(RADIXCHAR, locale), ",") == 0)
                break;
            if (locale != nullptr)
                freelocale(locale);
            locale = nullptr;
        }
        if (locale != nullptr)
            previous = uselocale(locale);
    }
    ~CommaLocale()
    {
        if (locale == nullptr)
            return;
        uselocale(previous);
        freelocale(locale);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return locale != nullptr; }

private:
    locale_t locale = nullptr;
    locale_t previous = nullptr;
};

class EditorFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        previousSink = win::setMessageBoxSink(
            [this](const std::string& text, const std::string& caption) {
                boxes.push_back({text, caption});
            });
    }
    void TearDown() override { win::setMessageBoxSink(std::move(previousSink)); }

    COpcodesBasis& store() { return *plugIn.getParameterStore(); }

    const DescriptionResources testResources{3001, 3001, 3001, "test.bin"};
    TestPlugIn plugIn;
    std::vector<Box> boxes;
    win::MessageBoxSink previousSink;
};

} // namespace editortest
