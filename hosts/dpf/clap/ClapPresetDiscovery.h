// CLAP 1.2's preset discovery factory and preset-load extension, as far as Corvale's factory
// presets use them. The CLAP headers DPF bundles are 1.1's, which have neither; these follow
// the 1.2 ABI field for field. Shared by our CLAP entry and our CLAP test host.
#pragma once

#include <clap/version.h>

#include <cstdint>

namespace clap12 {

// GetFactory answers this id and the draft one below with the same discovery factory, so hosts
// using either name find the presets.
constexpr const char* kPresetDiscoveryFactoryId = "clap.preset-discovery-factory/2";
constexpr const char* kPresetDiscoveryFactoryIdDraft = "clap.preset-discovery-factory/draft-2";
// GetExtension likewise returns one preset-load table for both of these ids.
constexpr const char* kExtPresetLoad = "clap.preset-load";
constexpr const char* kExtPresetLoadDraft = "clap.preset-load.draft/2";

constexpr uint32_t kLocationFile = 0;
// The only kind LoadPreset and ProviderMetadata accept; any other kind makes them return false.
constexpr uint32_t kLocationPlugin = 1; // presets inside the plug-in; the location is null
constexpr uint32_t kIsFactoryContent = 1u << 0;

// Returned by GetExtension; LoadPreset ignores the location and matches load_key against each
// preset's name.
struct PresetLoad
{
  bool(CLAP_ABI* from_location)(const struct clap_plugin* plugin, uint32_t location_kind, const char* location,
                                const char* load_key);
};

struct UniversalPluginId
{
  const char* abi; // "clap"
  const char* id;
};

// Host-owned; for each preset ProviderMetadata calls begin_preset, then add_plugin_id and
// set_flags, and stops listing when begin_preset returns false.
struct MetadataReceiver
{
  void* receiver_data;
  void(CLAP_ABI* on_error)(const MetadataReceiver*, int32_t os_error, const char* message);
  bool(CLAP_ABI* begin_preset)(const MetadataReceiver*, const char* name, const char* load_key);
  void(CLAP_ABI* add_plugin_id)(const MetadataReceiver*, const UniversalPluginId* plugin_id);
  void(CLAP_ABI* set_soundpack_id)(const MetadataReceiver*, const char* soundpack_id);
  void(CLAP_ABI* set_flags)(const MetadataReceiver*, uint32_t flags);
  void(CLAP_ABI* add_creator)(const MetadataReceiver*, const char* creator);
  void(CLAP_ABI* set_description)(const MetadataReceiver*, const char* description);
  void(CLAP_ABI* set_timestamps)(const MetadataReceiver*, uint64_t creation, uint64_t modification);
  void(CLAP_ABI* add_feature)(const MetadataReceiver*, const char* feature);
  void(CLAP_ABI* add_extra_info)(const MetadataReceiver*, const char* key, const char* value);
};

// ProviderInit declares one of these: factory content of kind plugin with a null location.
struct Location
{
  uint32_t flags;
  const char* name;
  uint32_t kind;
  const char* location;
};

struct ProviderDescriptor
{
  clap_version_t clap_version;
  const char* id;
  const char* name;
  const char* vendor;
};

// CreateProvider allocates this with new and keeps the indexer in provider_data; destroy deletes
// it.
struct Provider
{
  const ProviderDescriptor* desc;
  void* provider_data;
  bool(CLAP_ABI* init)(const Provider*);
  void(CLAP_ABI* destroy)(const Provider*);
  bool(CLAP_ABI* get_metadata)(const Provider*, uint32_t location_kind, const char* location,
                               const MetadataReceiver* receiver);
  const void*(CLAP_ABI* get_extension)(const Provider*, const char* id);
};

// Host-owned; the file-type and sound-pack arguments are untyped pointers because only
// declare_location is ever called.
struct Indexer
{
  clap_version_t clap_version;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  void* indexer_data;
  bool(CLAP_ABI* declare_filetype)(const Indexer*, const void* filetype);
  bool(CLAP_ABI* declare_location)(const Indexer*, const Location* location);
  bool(CLAP_ABI* declare_soundpack)(const Indexer*, const void* soundpack);
  const void*(CLAP_ABI* get_extension)(const Indexer*, const char* id);
};

struct DiscoveryFactory
{
  // Our count is 1; get_descriptor returns null past index 0, and create returns null for a null
  // indexer or any other provider id.
  uint32_t(CLAP_ABI* count)(const DiscoveryFactory*);
  const ProviderDescriptor*(CLAP_ABI* get_descriptor)(const DiscoveryFactory*, uint32_t index);
  const Provider*(CLAP_ABI* create)(const DiscoveryFactory*, const Indexer* indexer, const char* provider_id);
};

} // namespace clap12
