#pragma once
// A minimal LV2 host for the tests: loads the bundle's library with dlopen, maps URIDs,
// offers the options a DAW gives (block lengths) and keeps saved state in memory.

#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Lv2Library
{
public:
    explicit Lv2Library(const std::string& path);
    ~Lv2Library();
    Lv2Library(const Lv2Library&) = delete;
    Lv2Library& operator=(const Lv2Library&) = delete;

    // The descriptor with this URI, or null.
    const LV2_Descriptor* find(const std::string& uri) const;
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

class UridMap
{
public:
    UridMap();
    LV2_URID map(const std::string& uri);
    LV2_URID_Map* feature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid);
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

// Properties saved by an instance's state interface.
class StateStore
{
public:
    struct Property
    {
        std::vector<uint8_t> value;
        uint32_t type;
        uint32_t flags;
    };

    static LV2_State_Status store(LV2_State_Handle handle, uint32_t key, const void* value,
                                  size_t size, uint32_t type, uint32_t flags);
    static const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type,
                                uint32_t* flags);

    std::map<uint32_t, Property> properties;
};

// One plug-in instance with its ports connected to buffers of the host.
class Lv2Instance
{
public:
    static constexpr uint32_t kNoOptions = 0;

    // maxBlock 0: the host offers no block-length options.
    Lv2Instance(const LV2_Descriptor* descriptor, UridMap& map, double rate, uint32_t maxBlock,
                uint32_t channels);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool valid() const { return handle_ != nullptr; }
    void setControl(uint32_t parameter, float value) { controls_[parameter] = value; }
    // Runs `frames` of interleaved `input` through the instance; returns interleaved output.
    std::vector<float> run(const std::vector<float>& input, uint32_t frames);
    const LV2_State_Interface* state() const;
    LV2_Handle handle() const { return handle_; }

private:
    const LV2_Descriptor* descriptor_;
    LV2_Handle handle_ = nullptr;
    uint32_t channels_;
    float controls_[3] = {37.0f, 50.0f, 4.0f};
    int32_t maxBlockValue_ = 0;
    int32_t nominalBlockValue_ = 0;
    std::vector<uint8_t> optionStorage_;
};
