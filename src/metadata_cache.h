// Per-unit cache of asset metadata, valid while an asset's checksum and state hold.
#pragma once

#include "include/libvorlan.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

class MetadataCache
{
public:
    struct MDMember
    {
        Vorlan::Asset AssetInfo;
        Vorlan::AssetMetadata Metadata;
    };

    explicit MetadataCache(const std::string& GUID);

    MetadataCache(const MetadataCache&) = delete;
    MetadataCache& operator=(const MetadataCache&) = delete;
    MetadataCache(MetadataCache&&) = delete;
    MetadataCache& operator=(MetadataCache&&) = delete;

    // A copy the caller owns, or null. Only ready assets with a checksum are served.
    std::unique_ptr<Vorlan::AssetMetadata> LookupAsset(const Vorlan::Asset& AssetObj);
    // Finds the asset on the unit first; any state is served.
    std::unique_ptr<Vorlan::AssetMetadata> LookupAsset(const std::string& FullPath);

private:
    bool IsHit(const Vorlan::Asset& AssetObj) const;
    // With Lock held: reads from the unit and files the result only when the read succeeds.
    std::unique_ptr<Vorlan::AssetMetadata> ReadAndStore(Vorlan::Session& Session, const Vorlan::Asset& AssetObj);

    // Held across the read from the unit; taken after the registry's lock.
    std::mutex Lock;
    std::unordered_map<std::string, MDMember> Data;
    const std::string GUID;
};
