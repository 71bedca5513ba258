#include "tools/tarvello/commands/AnalysisJson.h"

#include "tools/tarvello/analysis/HumDetector.h"
#include "tools/tarvello/analysis/ReportNumbers.h"
#include "tools/tarvello/analysis/Sensitivity.h"
#include "tools/tarvello/commands/JsonWriter.h"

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
        if (row.hum)
        {
            json.key("beforeDbfs").value(row.beforeDb);
            json.key("afterDbfs").value(row.afterDb);
            json.key("afterAtNoiseFloor").value(row.afterAtFloor);
        }
        json.endObject();
    }
    json.endArray();
    json.key("humHarmonics").value(numbers.humHarmonics);
    json.key("humBeforeDbfs").value(numbers.humBeforeDb);
    json.key("humAfterDbfs").value(numbers.humAfterDb);
    json.key("humAfterAtMost").value(numbers.humAfterAtMost);
    json.key("humRemovedDb").value(numbers.humRemovedDb());
    json.key("otherInNotchBandsBeforeDbfs").value(numbers.otherBeforeDb);
    json.key("otherInNotchBandsAfterDbfs").value(numbers.otherAfterDb);
    json.key("broadbandBeforeDbfs").value(numbers.broadbandBeforeDb);
    json.key("broadbandAfterDbfs").value(numbers.broadbandAfterDb);
    json.key("broadbandChangeDb").value(numbers.broadbandChangeDb());
    json.key("autoSensitivityDb").value(numbers.autoSensitivityDb);
}
