// Placement of assets on canvases, and which players a preset's canvases
// feed. Pure functions of their inputs: no unit is asked.
#include "include/libvorlan.h"

#include <algorithm>

namespace Vorlan
{

namespace
{

// The unit has four players; outputs past the fourth feed none.
constexpr uint32_t PlayerCount = NUM_KONA_OUTS;

// Number of the lowest set bit, counted from 1: 12 (binary 1100) gives 3. Bits must not be 0, as
// the loop ends only at a set bit; GetPlayerRange checks that first.
uint32_t FirstBit(uint32_t Bits)
{
    uint32_t N = 1;
    while (!(Bits & 1u))
    {
        Bits >>= 1;
        ++N;
    }
    return N;
}

// Number of the highest set bit, counted from 1: 12 gives 4, and 0 gives 0.
uint32_t LastBit(uint32_t Bits)
{
    uint32_t N = 0;
    while (Bits)
    {
        Bits >>= 1;
        ++N;
    }
    return N;
}

// Rounded a * b / c for non-negative a, b and positive c.
int32_t MulDiv(int64_t A, int64_t B, int64_t C)
{
    return static_cast<int32_t>((A * B + C / 2) / C);
}

} // namespace

// Works out a rectangle in canvas coordinates and appends it to the canvas. Each failure returns
// before the append, so the canvas is then unchanged. Attaching the same file again adds a second
// entry.
StatusCode AttachAssetToCanvas(EasyCanvasAlignment Alignment, const std::string& FullPath, const Size2D& Resolution,
                               CanvasInfo& Canvas)
{
    if (Alignment <= VORLAN_ECALIGN_INVALID || Alignment >= VORLAN_ECALIGN_MAX)
        return VORLAN_STATUS_MISUSED;
    const int32_t W = Canvas.CanvasCfg.Dimensions.Width;
    const int32_t H = Canvas.CanvasCfg.Dimensions.Height;
    int32_t AW = Resolution.Width;
    int32_t AH = Resolution.Height;

    // A range test, so the scaled alignments must stay next to each other in the enum.
    const bool Scaled = Alignment >= VORLAN_ECALIGN_SCALED_CENTERED && Alignment <= VORLAN_ECALIGN_SCALED_BOTTOM;
    if (Scaled)
    {
        if (AW <= 0 || AH <= 0 || W < 0 || H < 0)
            return VORLAN_STATUS_MISUSED;
        // Fit inside the canvas, keeping the aspect ratio.
        if (static_cast<int64_t>(W) * AH <= static_cast<int64_t>(H) * AW)
        {
            // The height is worked out before the width is overwritten, since the ratio needs the
            // old width. The other branch keeps the same order: a 1280x720 asset on a 3840x1080
            // canvas becomes 1280 * 1080 / 720 = 1920 wide and 1080 high.
            AH = MulDiv(AH, W, AW);
            AW = W;
        }
        else
        {
            AW = MulDiv(AW, H, AH);
            AH = H;
        }
    }

    const int32_t Left = 0, Top = 0;
    // An unscaled asset larger than the canvas gives negative offsets here and sticks out over the
    // edges.
    const int32_t Right = W - AW, Bottom = H - AH;
    const int32_t CenterX = (W - AW) / 2, CenterY = (H - AH) / 2;
    // Both axes start centred, so a case below sets only the axis that differs.
    int32_t X = CenterX, Y = CenterY;
    switch (Alignment)
    {
    case VORLAN_ECALIGN_TOPLEFT: X = Left; Y = Top; break;
    case VORLAN_ECALIGN_TOPCENTER: Y = Top; break;
    case VORLAN_ECALIGN_TOPRIGHT: X = Right; Y = Top; break;
    case VORLAN_ECALIGN_BOTTOMLEFT: X = Left; Y = Bottom; break;
    case VORLAN_ECALIGN_BOTTOMCENTER: Y = Bottom; break;
    case VORLAN_ECALIGN_BOTTOMRIGHT: X = Right; Y = Bottom; break;
    case VORLAN_ECALIGN_CENTERRIGHT: X = Right; break;
    case VORLAN_ECALIGN_CENTERLEFT: X = Left; break;
    case VORLAN_ECALIGN_CENTERED: break;
    case VORLAN_ECALIGN_SCALED_CENTERED: break;
    case VORLAN_ECALIGN_SCALED_LEFT: X = Left; break;
    case VORLAN_ECALIGN_SCALED_RIGHT: X = Right; break;
    case VORLAN_ECALIGN_SCALED_TOP: Y = Top; break;
    case VORLAN_ECALIGN_SCALED_BOTTOM: Y = Bottom; break;
    case VORLAN_ECALIGN_STRETCHED:
        X = 0;
        Y = 0;
        AW = W;
        AH = H;
        break;
    default: return VORLAN_STATUS_MISUSED;
    }

    PinnedAsset Pinned;
    Pinned.FullPath = FullPath;
    Pinned.PinnedCoords.X = X;
    Pinned.PinnedCoords.Y = Y;
    Pinned.PinnedCoords.Width = AW;
    Pinned.PinnedCoords.Height = AH;
    // Picture adjustments are offsets from the source: 0 leaves it as it is.
    Pinned.Hue = 0.0f;
    Pinned.Saturation = 0.0f;
    Pinned.Brightness = 0.0f;
    Pinned.Contrast = 0.0f;
    Canvas.Assets.push_back(Pinned);
    return VORLAN_STATUS_OK;
}

// The range is allocated with new and belongs to the caller; no players give null. It spans the
// lowest to the highest bit, gaps included: bits 1001 give 1 to 4.
PlayerRange* GetPlayerRange(Player Players)
{
    const uint32_t Bits = static_cast<uint32_t>(Players);
    if (!Bits)
        return nullptr;
    return new PlayerRange(FirstBit(Bits), LastBit(Bits));
}

// Canvases take players in order, NumOutputs each, and player N is bit N - 1. With outputs 2, 1, 1
// the canvas at index 1 starts after two players and gets bit 2, the value 4.
Player Preset::GetPlayersForCanvas(uint32_t Index) const
{
    if (Index >= Canvases.size())
        return VORLAN_PLAYER_INVALID;
    uint32_t First = 0; // players used by the canvases before this one
    for (uint32_t I = 0; I < Index; ++I)
        First += Canvases[I].CanvasCfg.NumOutputs;
    const uint32_t Count = Canvases[Index].CanvasCfg.NumOutputs;
    uint32_t Bits = 0;
    for (uint32_t P = First; P < First + Count && P < PlayerCount; ++P)
        Bits |= 1u << P;
    return static_cast<Player>(Bits);
}

// Returns the first canvas that shares a player with the mask. The pointer leads into Canvases and
// lasts only until that vector changes.
CanvasInfo* Preset::LookupCanvasByPlayer(Player PlayerNum)
{
    if (!PlayerNum)
        return nullptr;
    for (uint32_t I = 0; I < Canvases.size(); ++I)
        if (GetPlayersForCanvas(I) & PlayerNum)
            return &Canvases[I];
    return nullptr;
}

PlayerRange* Preset::GetPlayerRangeForCanvas(uint32_t Index) const
{
    return GetPlayerRange(GetPlayersForCanvas(Index));
}

Player Preset::GetActivePlayerForCanvas(uint32_t Index) const
{
    const uint32_t Bits = GetPlayersForCanvas(Index);
    // Keeps the lowest set bit, that is the canvas's first player: 12 becomes 4, and 0 stays 0.
    return static_cast<Player>(Bits & (~Bits + 1u));
}

} // namespace Vorlan
