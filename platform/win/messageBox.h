#pragma once
// Message boxes of the UI description loader and the editor (loader errors, assertions,
// warnings): modal, error icon, topmost, no owner window; processing goes on afterwards.
//
// On Linux the box is one line on standard error, "Tarvello: <caption>: <text>", with the
// text's line breaks shown as spaces. No window is opened: a modal loop of our own inside the
// host's user-interface thread would stall the host (and a headless plug-in scanner has no
// display), while these messages are diagnostics for whoever runs the host from a terminal.
// Tests replace the output with a sink of their own.
// Thread: the user-interface thread (the loader and the editor run there).

#include <functional>
#include <string>

namespace win
{

using MessageBoxSink = std::function<void(const std::string& text, const std::string& caption)>;

void messageBox(const char* text, const char* caption);

// Sends every later box to sink instead of standard error; an empty sink restores standard
// error. Returns the sink in place before.
MessageBoxSink setMessageBoxSink(MessageBoxSink sink);

} // namespace win
