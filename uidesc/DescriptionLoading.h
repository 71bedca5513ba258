#pragma once
// The steps of loading the UI description that need no window: a description resource of
// the library read, its plain text parsed, and the parameters a parse declared handed to a
// parameter store. The editor loads through them and delivers images and controls besides;
// an instance without an editor installs its parameter descriptors through them alone.
// Thread: the thread that loads descriptions (the host's main thread).

#include <cstdint>
#include <istream>
#include <string>

class COpcodesBasis;
class XmlParser;

// Which resources hold the UI description: every number from first to last is parsed, and the
// main one is delivered.
struct DescriptionResources
{
    int32_t firstNumber;
    int32_t mainNumber;
    int32_t lastNumber;
    std::string name;
};

// The caption of the loader's message boxes.
inline constexpr const char* kDescriptionLoaderCaption = "APTarvello";

// The enciphered bytes of description resource `number` (type "BINARY"). Raises
// DescriptionError "Resource Not Found" when the library holds none.
std::string descriptionResourceBytes(int32_t number);

// Parses plain text into parser; false, after the "Error 21" box, when it does not parse.
bool parseDescription(XmlParser& parser, std::istream& plainText);

// Installs the parameters the parser holds into store; with declaredValues the store takes
// each parameter's declared value, otherwise it keeps the values it has.
void deliverParameters(const XmlParser& parser, COpcodesBasis& store, bool declaredValues);

// Calls load(number, delivers) in the order of the first load: every resource from first to
// last without delivering, then the main one, delivering.
template <class Load> void inFirstLoadOrder(const DescriptionResources& resources, Load&& load)
{
    for (int32_t number = resources.firstNumber; number <= resources.lastNumber; ++number)
        load(number, false);
    load(resources.mainNumber, true);
}

// The first load without an editor: parses the resources in that order and installs the
// parameters with their declared values into store, as the editor's first load does.
// Raises DescriptionError as descriptionResourceBytes does.
void installDescribedParameters(const DescriptionResources& resources, COpcodesBasis& store);
