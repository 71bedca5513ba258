#pragma once
// A thin C++ face over the expat XML parser: every expat event becomes a virtual operation of
// this object, which does nothing unless a derived parser overrides it. Handlers may throw:
// the exception stops expat and is raised again from feed(), never unwound through expat.
// Thread: the owner's; one object is never used by two threads at once.

#include <expat.h>

#include <exception>
#include <new>
#include <string>

class expatpp
{
public:
    expatpp();
    virtual ~expatpp();
    expatpp(const expatpp&) = delete;
    expatpp& operator=(const expatpp&) = delete;

    virtual void onElementStart(const XML_Char* name, const XML_Char** attributes);
    virtual void onElementEnd(const XML_Char* name);
    virtual void onText(const XML_Char* text, int length);
    virtual void onProcessingInstruction(const XML_Char* target, const XML_Char* data);
    virtual void onDefault(const XML_Char* text, int length);
    virtual int onNotStandalone();
    virtual void onUnparsedEntity(const XML_Char* entityName, const XML_Char* base,
                                  const XML_Char* systemId, const XML_Char* publicId,
                                  const XML_Char* notationName);
    virtual void onNotation(const XML_Char* notationName, const XML_Char* base,
                            const XML_Char* systemId, const XML_Char* publicId);
    virtual void onNamespaceStart(const XML_Char* prefix, const XML_Char* uri);
    virtual void onNamespaceEnd(const XML_Char* prefix);

protected:
    // Passes length bytes to expat; false when expat reports an error. Raises again what a
    // handler threw while expat was parsing these bytes.
    bool feed(const char* data, int length, bool isFinal);

    // expat's message for its current error, " at line ", and the current line number.
    std::string errorText() const;

private:
    template <auto Operation, typename... Args> static auto forward(void* self, Args... args);

    XML_Parser parser;
    std::exception_ptr handlerFailure;
};
