/*
 * Serves copies of asset metadata and asks the unit again only when the stored entry no longer
 * matches the asset. A look-up takes a session handle, then Lock, tests the entry, and on a miss
 * reads and stores a new one. Look-ups by path first need the unit's asset list, which an open
 * batch keeps for all of them.
 */
#include "metadata_cache.h"

#include "sessionmanager.h"

#include <algorithm>
#include <vector>

namespace
{
std::unique_ptr<SessionHandle> HandleFor(const std::string& GUID)
{
    SessionManager* Registry = SessionManager::GetInstance();
    return Registry ? Registry->GetSessionByGUID(GUID) : nullptr;
}
} // namespace

MetadataCache::Batch::Batch(MetadataCache& Cache) : Cache(Cache)
{
    std::lock_guard<std::mutex> Guard(Cache.Lock);
    ++Cache.BatchDepth;
}

MetadataCache::Batch::~Batch()
{
    std::lock_guard<std::mutex> Guard(Cache.Lock);
    // An inner batch, taking the depth from 2 to 1, leaves the list for the outer one.
    if (--Cache.BatchDepth > 0)
        return;
    Cache.ListRead = false;
    Cache.List.clear();
    Cache.List.shrink_to_fit();
}

MetadataCache::MetadataCache(const std::string& GUID) : GUID(GUID)
{
}

const std::vector<Vorlan::Asset>* MetadataCache::AssetList(Vorlan::Session& Session, std::vector<Vorlan::Asset>& Own)
{
    std::vector<Vorlan::Asset>& Target = BatchDepth > 0 ? List : Own;
    if (BatchDepth == 0 || !ListRead)
    {
        // Set before the outcome is known, so a failed read is not retried within the batch: its
        // later look-ups by path return null too.
        ListRead = BatchDepth > 0;
        ListReadOK = Session.GetAssets(Target) == Vorlan::VORLAN_STATUS_OK;
    }
    return ListReadOK ? &Target : nullptr;
}

bool MetadataCache::IsHit(const Vorlan::Asset& AssetObj) const
{
    auto Found = Data.find(AssetObj.FullPath);
    return Found != Data.end() && !AssetObj.Checksum.empty() &&
           AssetObj.Checksum == Found->second.AssetInfo.Checksum &&
           AssetObj.Status == Found->second.AssetInfo.Status;
}

std::unique_ptr<Vorlan::AssetMetadata> MetadataCache::ReadAndStore(Vorlan::Session& Session,
                                                                   const Vorlan::Asset& AssetObj)
{
    MDMember Entry;
    Entry.AssetInfo = AssetObj;
    if (Session.ReadAssetMetadata(AssetObj.FullPath, Entry.Metadata) != Vorlan::VORLAN_STATUS_OK)
        return nullptr;
    // Copied first, since the next line moves Entry away.
    auto Copy = std::make_unique<Vorlan::AssetMetadata>(Entry.Metadata);
    Data[AssetObj.FullPath] = std::move(Entry);
    return Copy;
}

std::unique_ptr<Vorlan::AssetMetadata> MetadataCache::LookupAsset(const Vorlan::Asset& AssetObj)
{
    if (AssetObj.Status != Vorlan::VORLAN_ASSETSTATE_READY || AssetObj.Checksum.empty())
        return nullptr;

    // Taken before Lock to keep the registry's lock first; the reverse order could deadlock with
    // another thread. Declared first, it is also released after Lock.
    auto Handle = HandleFor(GUID);
    std::lock_guard<std::mutex> Guard(Lock);
    // A hit needs no session, so it is served even when Handle is null.
    if (IsHit(AssetObj))
        return std::make_unique<Vorlan::AssetMetadata>(Data.at(AssetObj.FullPath).Metadata);
    if (!Handle)
        return nullptr;
    return ReadAndStore(*Handle->GetSession(), AssetObj);
}

std::unique_ptr<Vorlan::AssetMetadata> MetadataCache::LookupAsset(const std::string& FullPath)
{
    auto Handle = HandleFor(GUID);
    if (!Handle)
        return nullptr;

    std::lock_guard<std::mutex> Guard(Lock);
    std::vector<Vorlan::Asset> Own;
    const std::vector<Vorlan::Asset>* Assets = AssetList(*Handle->GetSession(), Own);
    if (!Assets)
        return nullptr;
    auto Found = std::find_if(Assets->begin(), Assets->end(),
                              [&FullPath](const Vorlan::Asset& A) { return A.FullPath == FullPath; });
    if (Found == Assets->end())
        return nullptr;

    if (IsHit(*Found))
        return std::make_unique<Vorlan::AssetMetadata>(Data.at(FullPath).Metadata);
    // An asset without a checksum ends here on every call.
    return ReadAndStore(*Handle->GetSession(), *Found);
}
