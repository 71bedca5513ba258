/*
 * Connects expat's C callbacks to the virtual handlers of one object. The constructor registers a
 * captureless lambda for each event, and each lambda passes its arguments to forward, which calls
 * the handler on the object stored as expat's user data. An exception from a handler is parked in
 * handlerFailure while expat returns normally, and feed raises it once expat is off the stack.
 */
#include "uidesc/expatpp.h"

#include <utility>

template <auto Operation, typename... Args> auto expatpp::forward(void* self, Args... args)
{
    // The cast relies on the constructor storing its own expatpp pointer; the call through the
    // member pointer is still virtual, so overrides are reached.
    auto* object = static_cast<expatpp*>(self);
    using Result = decltype((object->*Operation)(args...));
    try
    {
        return (object->*Operation)(args...);
    }
    catch (...)
    {
        // Expat may deliver a few more events after being stopped, so only the first exception is
        // kept.
        if (!object->handlerFailure)
            object->handlerFailure = std::current_exception();
        // XML_FALSE makes the stop final: the parser cannot be resumed, and later feeds fail.
        XML_StopParser(object->parser, XML_FALSE);
        // Yields nothing for void handlers and 0 for onNotStandalone, which expat also takes as a
        // refusal.
        return Result();
    }
}

expatpp::expatpp() : parser(XML_ParserCreate(nullptr))
{
    if (parser == nullptr)
        throw std::bad_alloc();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(
        parser,
        [](void* self, const XML_Char* name, const XML_Char** attributes)
        { forward<&expatpp::onElementStart>(self, name, attributes); },
        [](void* self, const XML_Char* name) { forward<&expatpp::onElementEnd>(self, name); });
    XML_SetCharacterDataHandler(parser, [](void* self, const XML_Char* text, int length)
                                { forward<&expatpp::onText>(self, text, length); });
    XML_SetProcessingInstructionHandler(
        parser, [](void* self, const XML_Char* target, const XML_Char* data)
        { forward<&expatpp::onProcessingInstruction>(self, target, data); });
    // With this handler set, expat does not expand internal entity references in content but
    // passes them to onDefault as written.
    XML_SetDefaultHandler(parser, [](void* self, const XML_Char* text, int length)
                          { forward<&expatpp::onDefault>(self, text, length); });
    XML_SetUnparsedEntityDeclHandler(
        parser,
        [](void* self, const XML_Char* entityName, const XML_Char* base, const XML_Char* systemId,
           const XML_Char* publicId, const XML_Char* notationName) {
            forward<&expatpp::onUnparsedEntity>(self, entityName, base, systemId, publicId,
                                                notationName);
        });
    XML_SetNotationDeclHandler(
        parser, [](void* self, const XML_Char* notationName, const XML_Char* base,
                   const XML_Char* systemId, const XML_Char* publicId)
        { forward<&expatpp::onNotation>(self, notationName, base, systemId, publicId); });
    XML_SetNamespaceDeclHandler(
        parser,
        [](void* self, const XML_Char* prefix, const XML_Char* uri)
        { forward<&expatpp::onNamespaceStart>(self, prefix, uri); },
        [](void* self, const XML_Char* prefix)
        { forward<&expatpp::onNamespaceEnd>(self, prefix); });
    XML_SetNotStandaloneHandler(parser, [](void* self)
                                { return forward<&expatpp::onNotStandalone>(self); });
}

expatpp::~expatpp()
{
    XML_ParserFree(parser);
}

void expatpp::onElementStart(const XML_Char*, const XML_Char**) {}
void expatpp::onElementEnd(const XML_Char*) {}
// The text is not zero-terminated, and one run of text may arrive in several calls.
void expatpp::onText(const XML_Char*, int) {}
void expatpp::onProcessingInstruction(const XML_Char*, const XML_Char*) {}
void expatpp::onDefault(const XML_Char*, int) {}
int expatpp::onNotStandalone()
{
    // Zero makes expat fail the parse with its "not standalone" error; an override must return
    // nonzero to continue.
    return 0;
}
void expatpp::onUnparsedEntity(const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*,
                               const XML_Char*)
{
}
void expatpp::onNotation(const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {}
void expatpp::onNamespaceStart(const XML_Char*, const XML_Char*) {}
void expatpp::onNamespaceEnd(const XML_Char*) {}

bool expatpp::feed(const char* data, int length, bool isFinal)
{
    const bool ok =
        XML_Parse(parser, data, length, isFinal ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
    // Checked before ok is returned, since a stopped parse also looks like an XML error. The
    // exchange empties the field, so each failure is raised once.
    if (handlerFailure)
        std::rethrow_exception(std::exchange(handlerFailure, nullptr));
    return ok;
}

std::string expatpp::errorText() const
{
    const XML_LChar* message = XML_ErrorString(XML_GetErrorCode(parser));
    return std::string(message != nullptr ? message : "unknown XML error") + " at line " +
           std::to_string(XML_GetCurrentLineNumber(parser));
}
