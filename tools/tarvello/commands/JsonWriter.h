#pragma once
// Builds the JSON text that --json prints: objects and arrays written in order, indented by
// two spaces. Numbers that are not finite become null, and strings (names from outside, in any
// encoding) are written as UTF-8 with every ill-formed sequence replaced by U+FFFD, so the
// output always parses as JSON (RFC 8259).

#include <cstdint>
#include <string>
#include <vector>

class JsonWriter
{
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(const std::string& name); // inside an object, before each value

    JsonWriter& value(const std::string& text);
    JsonWriter& value(const char* text);
    JsonWriter& value(double number);
    JsonWriter& value(int64_t number);
    JsonWriter& value(int number) { return value(static_cast<int64_t>(number)); }
    JsonWriter& value(bool flag);
    JsonWriter& null();
    // A value that is already JSON text (another writer's document).
    JsonWriter& raw(const std::string& json);

    const std::string& text() const { return text_; } // complete once every scope is closed

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    std::string text_;
    std::vector<bool> hasMembers_; // one per open scope
    bool afterKey_ = false;
};
