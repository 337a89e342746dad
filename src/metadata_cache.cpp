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

MetadataCache::MetadataCache(const std::string& GUID) : GUID(GUID)
{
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
    auto Copy = std::make_unique<Vorlan::AssetMetadata>(Entry.Metadata);
    Data[AssetObj.FullPath] = std::move(Entry);
    return Copy;
}

std::unique_ptr<Vorlan::AssetMetadata> MetadataCache::LookupAsset(const Vorlan::Asset& AssetObj)
{
    if (AssetObj.Status != Vorlan::VORLAN_ASSETSTATE_READY || AssetObj.Checksum.empty())
        return nullptr;

    auto Handle = HandleFor(GUID);
    std::lock_guard<std::mutex> Guard(Lock);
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

    std::vector<Vorlan::Asset> Assets;
    if (Handle->GetSession()->GetAssets(Assets) != Vorlan::VORLAN_STATUS_OK)
        return nullptr;
    auto Found = std::find_if(Assets.begin(), Assets.end(),
                              [&FullPath](const Vorlan::Asset& A) { return A.FullPath == FullPath; });
    if (Found == Assets.end())
        return nullptr;

    std::lock_guard<std::mutex> Guard(Lock);
    if (IsHit(*Found))
        return std::make_unique<Vorlan::AssetMetadata>(Data.at(FullPath).Metadata);
    return ReadAndStore(*Handle->GetSession(), *Found);
}
