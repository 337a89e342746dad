// Per-unit cache of asset metadata, valid while an asset's checksum and state hold.
#pragma once

#include "include/libvorlan.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

class MetadataCache
{
public:
    struct MDMember
    {
        Vorlan::Asset AssetInfo;
        Vorlan::AssetMetadata Metadata;
    };

    // While one lives, the look-ups by path share one read of the unit's asset list, taken at
    // the first of them: a redraw that shows several assets needs the list only once. Batches
    // nest; the list goes with the outermost one. Only for work that processes no events, so
    // the list cannot go stale under it.
    class Batch
    {
    public:
        explicit Batch(MetadataCache& Cache);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        MetadataCache& Cache;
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
    // With Lock held: the unit's asset list, read into Own outside a batch and once per batch
    // within one; null when it cannot be read.
    const std::vector<Vorlan::Asset>* AssetList(Vorlan::Session& Session, std::vector<Vorlan::Asset>& Own);
    // With Lock held: reads from the unit and files the result only when the read succeeds.
    std::unique_ptr<Vorlan::AssetMetadata> ReadAndStore(Vorlan::Session& Session, const Vorlan::Asset& AssetObj);

    // Held across the read from the unit; taken after the registry's lock.
    std::mutex Lock;
    std::unordered_map<std::string, MDMember> Data;
    // The open batches, and the list that they share once read (with whether the read succeeded).
    int BatchDepth = 0;
    bool ListRead = false;
    bool ListReadOK = false;
    std::vector<Vorlan::Asset> List;
    const std::string GUID;
};
