/*
 * Turns a hum estimate or a before-and-after comparison into JSON members. Both overloads write
 * into an object that is already open and leave it open, so the caller can add members of its own.
 * Each key is followed at once by its value, array or object, and each begin call needs its end
 * call. In the comparison, level() and change() stand between the decibel figures and the writer
 * wherever digital silence has to become null.
 */
#include "tools/tarvello/commands/AnalysisJson.h"

#include "tools/tarvello/analysis/HumDetector.h"
#include "tools/tarvello/analysis/ReportNumbers.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/commands/JsonWriter.h"

namespace
{
// A level of digital silence, and a change against one, is no figure: null.
void level(JsonWriter& json, const char* key, double db)
{
    json.key(key);
    if (ReportNumbers::isDigitalSilence(db))
        json.null();
    else
        json.value(db);
}

// One silent side is enough for null. Otherwise the result is after minus before: -60 and -63 give
// -3.
void change(JsonWriter& json, const char* key, double beforeDb, double afterDb)
{
    json.key(key);
    if (ReportNumbers::isDigitalSilence(beforeDb) || ReportNumbers::isDigitalSilence(afterDb))
        json.null();
    else
        json.value(afterDb - beforeDb);
}
} // namespace

void writeJsonMembers(JsonWriter& json, const HumEstimate& estimate, const Sensitivity& sensitivity)
{
    json.key("found").value(estimate.found);
    json.key("fundamentalHz").value(estimate.fundamental);
    json.key("harmonicsAboveFloor").value(estimate.harmonicsAboveFloor);
    json.key("harmonics").beginArray();
    for (const HarmonicReading& reading : estimate.harmonics)
    {
        json.beginObject();
        json.key("number").value(reading.number);
        json.key("frequencyHz").value(reading.frequency);
        json.key("levelDbfs").value(reading.levelDb);
        json.key("aboveFloorDb").value(reading.prominenceDb);
        json.key("hum").value(reading.aboveFloor);
        json.endObject();
    }
    json.endArray();
    // The fundamental appears again here, so that the settings can be taken from one object.
    json.key("recommended").beginObject();
    json.key("frequency").value(estimate.fundamental);
    json.key("harmonics").value(estimate.recommendedHarmonics);
    json.key("gain").value(estimate.recommendedGainDb);
    json.key("sensitivity").value(sensitivity.db());
    json.endObject();
}

void writeJsonMembers(JsonWriter& json, const ReportNumbers& numbers)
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
        // A row without hum still appears with its number and frequency, but its level members are
        // left out altogether, unlike a silent level, which is written as null.
        if (row.hum)
        {
            level(json, "beforeDbfs", row.beforeDb);
            level(json, "afterDbfs", row.afterDb);
            json.key("afterAtNoiseFloor").value(row.afterAtFloor);
        }
        json.endObject();
    }
    json.endArray();
    json.key("humHarmonics").value(numbers.humHarmonics);
    level(json, "humBeforeDbfs", numbers.humBeforeDb);
    level(json, "humAfterDbfs", numbers.humAfterDb);
    json.key("humAfterAtMost").value(numbers.humAfterAtMost);
    // The swapped arguments make a reduction positive: hum at -40 before and -62 after gives -40 -
    // (-62) = 22.
    change(json, "humRemovedDb", numbers.humAfterDb, numbers.humBeforeDb); // before - after
    level(json, "otherInNotchBandsBeforeDbfs", numbers.otherBeforeDb);
    level(json, "otherInNotchBandsAfterDbfs", numbers.otherAfterDb);
    level(json, "broadbandBeforeDbfs", numbers.broadbandBeforeDb);
    level(json, "broadbandAfterDbfs", numbers.broadbandAfterDb);
    // Here the arguments keep their order, so a loss of broadband level is negative.
    change(json, "broadbandChangeDb", numbers.broadbandBeforeDb, numbers.broadbandAfterDb);
    json.key("digitalSilence").beginObject();
    json.key("before").value(numbers.beforeIsSilent());
    json.key("after").value(numbers.afterIsSilent());
    json.endObject();
    json.key("autoSensitivityDb").value(numbers.autoSensitivityDb);
}
