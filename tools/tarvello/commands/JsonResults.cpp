/*
 * Builds the JSON form of the results: hum estimates, before-and-after reports, plug-in facts and
 * failures, and the batch that joins them. The public methods open the outer object, and the
 * helpers above them add members to whatever object is open, so the order of calls is the order in
 * the text. Each call uses a local JsonWriter and leaves no state behind for the next one.
 * Estimates become finished texts first; batch() later places them side by side without parsing
 * them again.
 */
#include "tools/tarvello/commands/JsonResults.h"

#include "tools/tarvello/analysis/HumRecommendation.h"
#include "tools/tarvello/analysis/HumTracker.h"
#include "tools/tarvello/analysis/PowerSpectrum.h"
#include "tools/tarvello/analysis/ReportNumbers.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/commands/JsonWriter.h"
#include "tools/tarvello/commands/PluginFacts.h"
#include "tools/tarvello/hosting/PresetFile.h"

#include <cmath>

namespace
{
// A level of digital silence, and a change against one, is no figure: null.
void level(JsonWriter& json, const char* key, double db)
{
    // The key is written in either case, so a silent level shows up as null and not as a missing
    // member.
    json.key(key);
    if (ReportNumbers::isDigitalSilence(db))
        json.null();
    else
        json.value(db);
}

void change(JsonWriter& json, const char* key, double beforeDb, double afterDb)
{
    json.key(key);
    // One silent side is enough for null. Otherwise the figure is after minus before: -40 dB
    // before and -70 dB after give -30, negative for a reduction.
    if (ReportNumbers::isDigitalSilence(beforeDb) || ReportNumbers::isDigitalSilence(afterDb))
        json.null();
    else
        json.value(afterDb - beforeDb);
}

void writeBand(JsonWriter& json, const char* name, const BandLevels& band)
{
    json.key(name).beginObject();
    level(json, "beforeDbfs", band.beforeDb);
    level(json, "afterDbfs", band.afterDb);
    change(json, "changeDb", band.beforeDb, band.afterDb);
    json.endObject();
}

// Adds the whole track as a "track" member to the object the caller has open.
void writeTrack(JsonWriter& json, const HumTrack& track)
{
    json.key("track").beginObject();
    json.key("hopSeconds").value(track.hopSeconds);
    json.key("fundamentalHz").beginArray();
    for (const double f : track.fundamental)
        json.value(f);
    json.endArray();
    json.key("present").beginArray();
    // The stored bytes become true or false; written as they are they would be numbers.
    for (const uint8_t present : track.present)
        json.value(present != 0);
    json.endArray();
    json.key("harmonics").beginArray();
    for (const HumTrack::Harmonic& harmonic : track.harmonics)
    {
        // The harmonic's object stays open across the inner loop; the chained call after it closes
        // the array and then the object.
        json.beginObject().key("number").value(harmonic.number);
        json.key("levelDbfs").beginArray();
        // This variable hides the function level(), so the values of the track are written as
        // plain numbers without its test for silence.
        for (const float level : harmonic.levelDb)
            json.value(static_cast<double>(level));
        json.endArray().endObject();
    }
    json.endArray();
    json.endObject();
}
// Adds the members of an estimate to an object the caller has opened and will close. The notch
// settings are worked out again from the analysis, by the same call runDetect() uses before it
// measures the bands, so `sensitivity` has to come from the same analysis to fit them.
void writeMembers(JsonWriter& json, const HumAnalysis& analysis, const Sensitivity& sensitivity)
{
    const NotchSettings notch = notchSettingsFor(analysis);
    json.key("found").value(analysis.track.found);
    // Rounds to the 0.01 Hz the command promises: 49.987 becomes 4998.7, then 4999, then 49.99.
    const auto hundredths = [](double hz) { return std::round(hz * 100.0) / 100.0; };
    json.key("fundamentalHz").value(hundredths(analysis.meanFundamental));
    json.key("lowestHz").value(hundredths(analysis.lowestFundamental));
    json.key("highestHz").value(hundredths(analysis.highestFundamental));
    // Here "present" is a list of time spans, while the member of the same name inside "track" is
    // a list of true and false.
    json.key("present").beginArray();
    for (const HumAnalysis::Span& span : analysis.spans)
        json.beginObject()
            .key("startSeconds")
            .value(span.start)
            .key("endSeconds")
            .value(span.end)
            .endObject();
    json.endArray();
    json.key("harmonicsAboveFloor").value(static_cast<int>(analysis.track.harmonics.size()));
    json.key("harmonics").beginArray();
    for (const HumTrack::Harmonic& harmonic : analysis.track.harmonics)
    {
        json.beginObject();
        json.key("number").value(harmonic.number);
        json.key("ratio").value(harmonic.ratio);
        // The unrounded mean is used, since rounding errors would grow with the ratio: at ratio 3,
        // 49.987 Hz gives 149.961, but 49.99 would give 149.97.
        json.key("frequencyHz").value(harmonic.ratio * analysis.meanFundamental);
        json.key("levelDbfs").value(analysis.levelDb(harmonic));
        json.key("aboveFloorDb").value(harmonic.aboveFloorDb);
        json.endObject();
    }
    json.endArray();
    json.key("steadyToneHz");
    // Zero means that there is no steady tone to name, which is written as null.
    if (analysis.steadyTone > 0.0)
        json.value(analysis.steadyTone);
    else
        json.null();
    json.key("recommended").beginObject();
    json.key("engine").value("notch");
    json.key("frequency").value(notch.frequency);
    json.key("harmonics").value(notch.harmonics);
    json.key("gain").value(notch.gainDb);
    json.key("sensitivity").value(sensitivity.db());
    json.endObject();
    // No frequency is given for this engine: left out on the command line, it is found in the
    // file.
    json.key("recommendedSubtract").beginObject();
    json.key("engine").value("subtract");
    json.key("harmonics").value(subtractHarmonicsFor(analysis));
    json.endObject();
    writeTrack(json, analysis.track);
}

// Adds the members of a before-and-after report, again to an object that the caller opens and
// closes.
void writeMembers(JsonWriter& json, const ReportNumbers& numbers)
{
    json.key("fundamentalHz").value(numbers.fundamental);
    json.key("harmonicsCompared").value(numbers.harmonics);
    json.key("harmonics").beginArray();
    for (const HarmonicComparison& row : numbers.rows)
    {
        json.beginObject();
        json.key("number").value(row.number);
        json.key("frequencyHz").value(row.frequency);
        json.key("hum").value(row.hum);
        // A row without hum ends after "hum": false, so a reader of the JSON has to test that
        // member before asking for the levels.
        if (row.hum)
        {
            level(json, "beforeDbfs", row.beforeDb);
            // A silent result is passed on as the level of zero power, whatever afterDb holds, and
            // level() then decides how silence is written.
            level(json, "afterDbfs", row.afterSilent ? powerToDb(0.0) : row.afterDb);
            json.key("afterAtNoiseFloor").value(row.afterAtFloor);
            json.key("programmeChangedAtLine").value(row.programmeChanged);
            json.key("programmeLineAfter").value(row.programmeLine);
        }
        json.endObject();
    }
    json.endArray();
    json.key("humHarmonics").value(numbers.humHarmonics);
    level(json, "humBeforeDbfs", numbers.humBeforeDb);
    // The adjusted level is kept because both the level and the removed amount below need it.
    const double humAfterDb = numbers.humAfterSilent ? powerToDb(0.0) : numbers.humAfterDb;
    level(json, "humAfterDbfs", humAfterDb);
    json.key("humAfterAtMost").value(numbers.humAfterAtMost);
    // change() subtracts its first level from its second, so the swapped arguments make a removal
    // positive: -40 dB before and -90 dB after give 50.
    change(json, "humRemovedDb", humAfterDb, numbers.humBeforeDb); // before - after
    writeBand(json, "programmeInsideNotches", numbers.insideNotches);
    writeBand(json, "programmeNearNotches", numbers.nearNotches);
    writeBand(json, "programmeElsewhere", numbers.elsewhere);
    json.key("digitalSilence").beginObject();
    json.key("before").value(numbers.beforeIsSilent());
    json.key("after").value(numbers.afterIsSilent());
    json.endObject();
    json.key("autoSensitivityDb").value(numbers.autoSensitivityDb);
}
} // namespace

// The last argument, the path in a batch of several files, is not used: the object already names
// its file.
std::string JsonResults::estimate(const std::string& file, const HumAnalysis& analysis,
                                  const Sensitivity& sensitivity, const std::string&) const
{
    JsonWriter json;
    json.beginObject().key("file").value(file);
    writeMembers(json, analysis, sensitivity);
    json.endObject();
    return json.text();
}

std::string JsonResults::report(const ReportFiles& files, const ReportNumbers& numbers,
                                const std::string&) const
{
    JsonWriter json;
    json.beginObject();
    json.key("before").value(files.before);
    json.key("after").value(files.after);
    json.key("picture").value(files.picture);
    writeMembers(json, numbers);
    json.endObject();
    return json.text();
}

std::string JsonResults::plugin(const PluginFacts& facts) const
{
    JsonWriter json;
    json.beginObject();
    json.key("plugin").value(facts.path);
    json.key("name").value(facts.name);
    json.key("vendor").value(facts.vendor);
    json.key("product").value(facts.product);
    json.key("vendorVersion").value(static_cast<int64_t>(facts.vendorVersion));
    json.key("uniqueId").value(fourCharText(facts.uniqueId));
    // Going through uint32_t keeps an ID with its top bit set positive: -1 would come out as
    // 4294967295 instead of a negative number.
    json.key("uniqueIdNumber").value(static_cast<int64_t>(static_cast<uint32_t>(facts.uniqueId)));
    json.key("version").value(facts.version);
    json.key("vstVersion").value(static_cast<int64_t>(facts.vstVersion));
    json.key("category").value(categoryName(facts.category));
    json.key("inputs").value(facts.inputs);
    json.key("outputs").value(facts.outputs);
    // The number goes out beside the names, so the complete set of bits is there whatever names
    // flagNames() returns.
    json.key("flags").value(facts.flags);
    json.key("flagNames").beginArray();
    for (const std::string& name : flagNames(facts.flags))
        json.value(name);
    json.endArray();
    json.key("initialDelay").value(facts.initialDelay);
    json.key("tailSize").value(static_cast<int64_t>(facts.tailSize));
    json.key("parameters").beginArray();
    for (std::size_t i = 0; i < facts.parameters.size(); ++i)
    {
        const ParameterFacts& parameter = facts.parameters[i];
        json.beginObject();
        // The index is the position in facts.parameters, so that list has to be in the plug-in's
        // own order.
        json.key("index").value(static_cast<int64_t>(i));
        json.key("name").value(parameter.name);
        json.key("value").value(static_cast<double>(parameter.value));
        json.key("display").value(parameter.display);
        json.key("label").value(parameter.label);
        json.endObject();
    }
    json.endArray();
    json.key("currentProgram").value(facts.currentProgram);
    json.key("programs").beginArray();
    for (const std::string& name : facts.programs)
        json.value(name);
    json.endArray();
    json.endObject();
    return json.text();
}

// Uses the same "plugin" key as plugin(), so a reader can tell a failure by its "error" member.
std::string JsonResults::pluginFailure(const std::string& path, const std::string& message) const
{
    JsonWriter failure;
    failure.beginObject().key("plugin").value(path).key("error").value(message);
    return failure.endObject().text();
}

// results[i] must belong to names[i], as Batch::run() returns them. One file gives a bare object,
// several give an array in the order of the names, with failed files in their places.
std::string JsonResults::batch(const std::vector<Batch::Result>& results,
                               const std::vector<std::string>& names) const
{
    // A single finished text is already the complete answer. A single failure goes on below and
    // becomes a lone object with "file" and "error".
    if (results.size() == 1 && results[0].done)
        return results[0].text;
    const bool several = results.size() > 1;
    JsonWriter writer;
    if (several)
        writer.beginArray();
    for (std::size_t i = 0; i < results.size(); ++i)
    {
        // The text is JSON already, so it goes in raw; as a value it would become a quoted string.
        if (results[i].done)
            writer.raw(results[i].text);
        else
            writer.beginObject()
                .key("file")
                .value(names[i])
                .key("error")
                .value(results[i].error)
                .endObject();
    }
    // Must use the same condition as the opening, or the brackets would not match.
    if (several)
        writer.endArray();
    return writer.text();
}
