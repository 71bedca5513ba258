/*
 * Builds JSON as one growing string, with a stack that holds one flag for each open scope. Opening
 * brackets, keys and values first pass through beforeValue, which uses that stack to write the
 * comma, line break and indent. A key sets afterKey_, so the value that follows stays on its line.
 * Calls must nest properly: nothing here checks that a key has its value or that a closing bracket
 * matches the one that was opened.
 */
#include "tools/tarvello/commands/JsonWriter.h"

#include "tools/tarvello/audio/Utf8Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace
{
// Works byte by byte on the repaired text; bytes of 0x80 and above pass through unchanged, so
// multi-byte UTF-8 characters stay whole.
std::string quoted(const std::string& outside)
{
    const std::string text = Utf8Text::repaired(outside);
    std::string out = "\"";
    for (const char c : text)
    {
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
            {
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\u%04x", c);
                out += escape;
            }
            else
                out += c;
        }
    }
    return out + "\"";
}
} // namespace

// For an array of 1 and 2, the first value gets a line break and the second a comma and a line
// break, each followed by two spaces per open scope. Outside any scope nothing is written.
void JsonWriter::beforeValue()
{
    if (afterKey_)
    {
        afterKey_ = false;
        return;
    }
    if (!hasMembers_.empty())
    {
        text_ += hasMembers_.back() ? ",\n" : "\n";
        hasMembers_.back() = true;
        text_.append(2 * hasMembers_.size(), ' ');
    }
}

// The separator is written before the push, so the bracket is indented as a member of the
// enclosing scope.
void JsonWriter::open(char bracket)
{
    beforeValue();
    text_ += bracket;
    hasMembers_.push_back(false);
}

// Needs an open scope, as back() on an empty vector is undefined. The pop comes before the indent
// so the bracket lines up with its parent's members; a scope without members closes on the same
// line.
void JsonWriter::close(char bracket)
{
    const bool members = hasMembers_.back();
    hasMembers_.pop_back();
    if (members)
    {
        text_ += "\n";
        text_.append(2 * hasMembers_.size(), ' ');
    }
    text_ += bracket;
    if (hasMembers_.empty())
        text_ += "\n";
}

JsonWriter& JsonWriter::beginObject()
{
    open('{');
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    close('}');
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    open('[');
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    close(']');
    return *this;
}

JsonWriter& JsonWriter::key(const std::string& name)
{
    beforeValue();
    text_ += quoted(name) + ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::value(const std::string& text)
{
    beforeValue();
    text_ += quoted(text);
    return *this;
}

// Without this overload a string literal would choose value(bool), a built-in conversion, over the
// one to std::string. The pointer must not be null.
JsonWriter& JsonWriter::value(const char* text)
{
    return value(std::string(text));
}

JsonWriter& JsonWriter::value(double number)
{
    // Tested before beforeValue, because null() calls it too and a second call would write a
    // second separator.
    if (!std::isfinite(number))
        return null();
    beforeValue();
    char digits[32];
    // Without a precision, to_chars writes the shortest digits that read back as the same double,
    // whatever the locale; they fit in 32 characters.
    const auto result = std::to_chars(digits, digits + sizeof(digits), number);
    text_.append(digits, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::value(int64_t number)
{
    beforeValue();
    text_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    beforeValue();
    text_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    beforeValue();
    text_ += "null";
    return *this;
}

JsonWriter& JsonWriter::raw(const std::string& json)
{
    beforeValue();
    // Re-indent the embedded document to its depth.
    const std::string indent(2 * hasMembers_.size(), ' ');
    // Line breaks at the end, such as the one close() adds after the outermost bracket, are
    // dropped so that a following comma sits right behind the value.
    std::string body = json;
    while (!body.empty() && body.back() == '\n')
        body.pop_back();
    for (const char c : body)
    {
        text_ += c;
        if (c == '\n')
            text_ += indent;
    }
    return *this;
}
