/*
 * Carries a UI description from the library's resources to a parameter store: the stored bytes are
 * deciphered in memory and parsed, then the parsed parameters are copied out and installed. A
 * missing resource leaves as an exception and ends the load. Text that does not parse ends in a
 * false result instead, and the load goes on with the next resource.
 */
#include "uidesc/DescriptionLoading.h"

#include "params/COpcodesBasis.h"
#include "platform/win/ResourceTable.h"
#include "platform/win/messageBox.h"
#include "uidesc/DescriptionCipher.h"
#include "uidesc/DescriptionError.h"
#include "uidesc/XmlParser.h"

#include <sstream>
#include <vector>

std::string descriptionResourceBytes(int32_t number)
{
    const win::ResourceBytes resource = win::findResource(L"BINARY", number);
    if (!resource)
        throw DescriptionError("Resource Not Found");
    return std::string(reinterpret_cast<const char*>(resource.bytes), resource.size);
}

bool parseDescription(XmlParser& parser, std::istream& plainText)
{
    try
    {
        parser.parse(plainText);
    }
    catch (...)
    {
        win::messageBox("Error 21", kDescriptionLoaderCaption);
        return false;
    }
    return true;
}

void deliverParameters(const XmlParser& parser, COpcodesBasis& store, bool declaredValues)
{
    std::vector<ParameterDescriptor> copies(parser.countParameters());
    parser.copyParameters(copies.data(), static_cast<int32_t>(copies.size()));
    // The store's last argument has the opposite sense: true keeps the values it has.
    store.setDescriptors(copies.data(), static_cast<int32_t>(copies.size()), !declaredValues);
}

void installDescribedParameters(const DescriptionResources& resources, COpcodesBasis& store)
{
    // One parser serves all the resources, because parameters stay in it from parse to parse and
    // the main resource's delivery includes those declared by the others.
    XmlParser parser;
    inFirstLoadOrder(resources,
                     [&](int32_t number, bool delivers)
                     {
                         std::istringstream stored(descriptionResourceBytes(number));
                         std::stringstream plainText;
                         decipherDescription(stored, plainText, descriptionKey);
                         if (parseDescription(parser, plainText) && delivers)
                             deliverParameters(parser, store, true);
                     });
}
