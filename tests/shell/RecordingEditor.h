/*
 * A test double that turns each editor hook into a record a test can read back. Most hooks append
 * one line of text to calls, so call order across them is kept, while parameter changes go to
 * changes as index and value pairs. Nothing here locks, so the vectors must not be read while
 * another thread is inside a hook.
 */
#pragma once
// An editor that records what the plug-in tells it, installed into a loaded instance the
// way the product editor installs itself. The plug-in owns and deletes it.

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffect.h"

#include <functional>
#include <string>
#include <vector>

namespace testing_plugin
{
struct RecordingEditor : AEffEditor
{
    struct Change
    {
        int32_t index;
        float value;
    };

    explicit RecordingEditor(AudioEffect* owner) : AEffEditor(owner) {}

    // Hands out the address of the member, so the pointer is good only while this editor lives.
    bool getRect(vst2::Rect** r) override
    {
        calls.push_back("getRect");
        *r = &rect;
        return true;
    }
    bool open(void* parent) override
    {
        calls.push_back("open");
        systemWindow = parent;
        return true;
    }
    void close() override { calls.push_back("close"); }
    void idle() override { calls.push_back("idle"); }
    // Codes are written as decimal numbers: character 65 with no virtual key or modifier gives
    // "keyDown 65 0 0".
    bool onKeyDown(VstKeyCode& key) override
    {
        calls.push_back("keyDown " + std::to_string(key.character) + " " +
                        std::to_string(key.virt) + " " + std::to_string(key.modifier));
        return true;
    }
    // Answers false where onKeyDown answers true, so a caller can tell the two results apart.
    bool onKeyUp(VstKeyCode& key) override
    {
        calls.push_back("keyUp " + std::to_string(key.character));
        return false;
    }
    // std::to_string prints six decimals, so 1.5 is recorded as "wheel 1.500000".
    bool onWheel(float distance) override
    {
        calls.push_back("wheel " + std::to_string(distance));
        return true;
    }
    bool setKnobMode(int32_t mode) override
    {
        calls.push_back("knobMode " + std::to_string(mode));
        return true;
    }
    void setParameter(int32_t index, float value) override
    {
        // Stored before the callback runs, so onChange already finds this change at the end of the
        // list.
        changes.push_back({index, value});
        if (onChange)
            onChange(index);
    }
    void onParameterData(int32_t index, const void* bytes, int32_t size, int32_t offset) override
    {
        const auto* b = static_cast<const uint8_t*>(bytes);
        // Only the first byte is kept, as a number: index 2, three bytes from 255 at offset 16
        // give "data 2 3 16 255". With size 0 the pointer is not read.
        calls.push_back("data " + std::to_string(index) + " " + std::to_string(size) + " " +
                        std::to_string(offset) + " " + std::to_string(size > 0 ? b[0] : 0));
    }
    void onSampleRate(float rate) override { calls.push_back("rate " + std::to_string(rate)); }

    vst2::Rect rect{0, 0, 300, 400};
    std::vector<std::string> calls;
    std::vector<Change> changes;
    std::function<void(int32_t)> onChange; // runs inside the parameter-changed hook
};
} // namespace testing_plugin
