/*
 * Plays the host's side of LV2 for the tests: it loads the plug-in library, looks up a descriptor
 * by URI and runs an instance of it on interleaved samples. The URI map handed over at
 * instantiation gives both sides the same numbers, and saved state is kept in memory under those
 * numbers. Descriptors point into the loaded library, so it has to outlive the instances made from
 * them.
 */
#include "Lv2Host.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

#include <dlfcn.h>

#include <cstring>

Lv2Library::Lv2Library(const std::string& path)
{
    // RTLD_NOW resolves the library's undefined functions at once, so a missing one is reported
    // here and not in the middle of a test.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        error_ = dlerror();
}

Lv2Library::~Lv2Library()
{
    if (handle_)
        dlclose(handle_);
}

const LV2_Descriptor* Lv2Library::find(const std::string& uri) const
{
    if (!handle_)
        return nullptr;
    const auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle_, "lv2_descriptor"));
    if (!entry)
        return nullptr;
    // The entry function signals the end of its list with null, which also ends the loop.
    for (uint32_t i = 0; const LV2_Descriptor* d = entry(i); ++i)
        if (uri == d->URI)
            return d;
    return nullptr;
}

// Both C structures carry this object's address back to the static callbacks, so the object must
// stay where it was built.
UridMap::UridMap() : map_{this, &UridMap::mapUri}, unmap_{this, &UridMap::unmapUrid} {}

LV2_URID UridMap::map(const std::string& uri)
{
    for (size_t i = 0; i < uris_.size(); ++i)
        if (uris_[i] == uri)
            return static_cast<LV2_URID>(i + 1);
    uris_.push_back(uri);
    return static_cast<LV2_URID>(uris_.size());
}

LV2_URID UridMap::mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    return static_cast<UridMap*>(handle)->map(uri);
}

const char* UridMap::unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    const auto& uris = static_cast<UridMap*>(handle)->uris_;
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

LV2_State_Status StateStore::store(LV2_State_Handle handle, uint32_t key, const void* value,
                                   size_t size, uint32_t type, uint32_t flags)
{
    const auto* bytes = static_cast<const uint8_t*>(value);
    // Copies the bytes, since the plug-in may release its value after the call. Storing a key
    // again replaces the earlier property.
    static_cast<StateStore*>(handle)->properties[key] = {{bytes, bytes + size}, type, flags};
    return LV2_STATE_SUCCESS;
}

const void* StateStore::retrieve(LV2_State_Handle handle, uint32_t key, size_t* size,
                                 uint32_t* type, uint32_t* flags)
{
    auto& properties = static_cast<StateStore*>(handle)->properties;
    const auto found = properties.find(key);
    if (found == properties.end())
        return nullptr;
    *size = found->second.value.size();
    *type = found->second.type;
    *flags = found->second.flags;
    // The plug-in gets a pointer into the store, not a copy, so the property must stay unchanged
    // while it reads.
    return found->second.value.data();
}

Lv2Instance::Lv2Instance(const LV2_Descriptor* descriptor, UridMap& map, double rate,
                         uint32_t maxBlock, uint32_t channels)
    : descriptor_(descriptor), channels_(channels)
{
    maxBlockValue_ = static_cast<int32_t>(maxBlock);
    nominalBlockValue_ = static_cast<int32_t>(maxBlock);
    const LV2_URID intType = map.map(LV2_ATOM__Int);
    // The entry with key 0 ends the list. The values point to members, and the array itself is
    // copied into optionStorage_, so the options remain readable after the constructor returns.
    // The feature arrays below are locals and last only for the instantiate call.
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, map.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType,
         &maxBlockValue_},
        {LV2_OPTIONS_INSTANCE, 0, map.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
         intType, &nominalBlockValue_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    optionStorage_.assign(reinterpret_cast<const uint8_t*>(options),
                          reinterpret_cast<const uint8_t*>(options) + sizeof options);
    const LV2_Feature mapFeature = {LV2_URID__map, map.feature()};
    const LV2_Feature optionsFeature = {LV2_OPTIONS__options, optionStorage_.data()};
    const LV2_Feature* withOptions[] = {&mapFeature, &optionsFeature, nullptr};
    const LV2_Feature* withoutOptions[] = {&mapFeature, nullptr};
    handle_ =
        descriptor->instantiate(descriptor, rate, "", maxBlock ? withOptions : withoutOptions);
    if (!handle_)
        return;
    // Ports are numbered inputs, outputs, then three controls: stereo has 0 and 1, 2 and 3, 4 to
    // 6. The controls stay connected to members, so changes reach the next run without
    // reconnecting.
    for (uint32_t p = 0; p < 3; ++p)
        descriptor_->connect_port(handle_, 2 * channels_ + p, &controls_[p]);
    descriptor_->activate(handle_);
}

Lv2Instance::~Lv2Instance()
{
    if (!handle_)
        return;
    descriptor_->deactivate(handle_);
    descriptor_->cleanup(handle_);
}

// Splits the samples by channel, runs once and interleaves the result; stereo frame 3, channel 1
// is input[7]. The frames are never divided to fit maxBlock. The input must hold frames times
// channels_ samples.
std::vector<float> Lv2Instance::run(const std::vector<float>& input, uint32_t frames)
{
    std::vector<std::vector<float>> in(channels_, std::vector<float>(frames));
    std::vector<std::vector<float>> out(channels_, std::vector<float>(frames));
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels_; ++c)
            in[c][f] = input[f * channels_ + c];
    for (uint32_t c = 0; c < channels_; ++c)
    {
        // The buffers live only for this call, so the audio ports are connected afresh each time.
        descriptor_->connect_port(handle_, c, in[c].data());
        descriptor_->connect_port(handle_, channels_ + c, out[c].data());
    }
    descriptor_->run(handle_, frames);
    std::vector<float> output(static_cast<size_t>(frames) * channels_);
    for (uint32_t f = 0; f < frames; ++f)
        for (uint32_t c = 0; c < channels_; ++c)
            output[f * channels_ + c] = out[c][f];
    return output;
}

const LV2_State_Interface* Lv2Instance::state() const
{
    // extension_data is optional in a descriptor, so null here means there is no state interface.
    return static_cast<const LV2_State_Interface*>(
        descriptor_->extension_data ? descriptor_->extension_data(LV2_STATE__interface) : nullptr);
}
