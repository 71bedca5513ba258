/*
 * Ties the choice of output form to two concrete writers, so that callers own the result but know
 * only the interface.
 */
#include "tools/tarvello/commands/ResultWriter.h"

#include "tools/tarvello/commands/CommandLine.h"
#include "tools/tarvello/commands/JsonResults.h"
#include "tools/tarvello/commands/TextResults.h"

std::unique_ptr<ResultWriter> ResultWriter::chosenBy(const CommandLine& line)
{
    if (line.has("json"))
        return std::make_unique<JsonResults>();
    return std::make_unique<TextResults>();
}
