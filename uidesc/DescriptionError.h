#pragma once
// The error the UI description loader raises: a missing resource or malformed XML.
// Caught by the editor's callers; it never crosses into the host.

#include <stdexcept>

class DescriptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
