// Placement of assets on canvases and player ranges.
#pragma once

#include "common.h"
#include "datastructures.h"

#include <string>

namespace Vorlan
{

// Appends one pinned asset to Canvas at the placement that Alignment gives
// for an asset of size Resolution; the same inputs give the same placement.
VORLAN_API StatusCode AttachAssetToCanvas(EasyCanvasAlignment Alignment, const std::string& FullPath,
                                          const Size2D& Resolution, CanvasInfo& Canvas);

// First and last player number of the bit set, in a new range that the caller
// deletes; null for an empty set.
VORLAN_API PlayerRange* GetPlayerRange(Player Players);

} // namespace Vorlan
