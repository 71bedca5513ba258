#pragma once
// A plug-in, its editor or a preset file did not do what the host asked of it: the message
// says what went wrong and, where it helps, what to do.

#include <stdexcept>
#include <string>

class HostingError : public std::runtime_error
{
public:
    explicit HostingError(const std::string& message) : std::runtime_error(message) {}
};
