#pragma once
// The members that `detect --json` and `report --json` print for one file, written into an
// object the command has opened (it adds the file names itself).

class JsonWriter;
struct HumEstimate;
struct ReportNumbers;
struct Sensitivity;

void writeJsonMembers(JsonWriter& json, const HumEstimate& estimate,
                      const Sensitivity& sensitivity);
void writeJsonMembers(JsonWriter& json, const ReportNumbers& numbers);
