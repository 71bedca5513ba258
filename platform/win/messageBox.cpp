/*
 * Hands a message to the installed sink, or writes it to standard error when there is none. The
 * sink is shared between callers under a mutex.
 */
#include "platform/win/messageBox.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace win
{
namespace
{
std::mutex sinkMutex;
MessageBoxSink currentSink;

void writeLine(const std::string& text, const std::string& caption)
{
    std::string line = "Tarvello: " + caption + ": " + text;
    for (char& c : line)
    {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}
} // namespace

void messageBox(const char* text, const char* caption)
{
    const std::string textCopy = text != nullptr ? text : "";
    const std::string captionCopy = caption != nullptr ? caption : "";
    MessageBoxSink sink;
    {
        // Only the copy is made under the lock; a sink may therefore call messageBox or
        // setMessageBoxSink itself without deadlock. A sink just replaced can still receive a
        // message already under way.
        std::lock_guard<std::mutex> lock(sinkMutex);
        sink = currentSink;
    }
    if (sink)
        sink(textCopy, captionCopy);
    else
        writeLine(textCopy, captionCopy);
}

MessageBoxSink setMessageBoxSink(MessageBoxSink sink)
{
    std::lock_guard<std::mutex> lock(sinkMutex);
    return std::exchange(currentSink, std::move(sink));
}

} // namespace win
