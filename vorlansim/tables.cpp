// Exported tables of the device library.
#include "include/libvorlan.h"

namespace Vorlan
{

// INVALID has a name here but no entry in ResolutionSizeMap, so a mode found in this map may be
// missing there.
const std::map<ResolutionMode, std::string> ResolutionMap = {
    {VORLAN_RES_INVALID, "Invalid"}, {VORLAN_RES_720P, "720p"},   {VORLAN_RES_1080P, "1080p"},
    {VORLAN_RES_2160P, "2160p"},     {VORLAN_RES_1080I, "1080i"},
};

const std::map<RefreshMode, std::string> RefreshMap = {
    {VORLAN_REFRESH_INVALID, "Invalid"}, {VORLAN_REFRESH_23_98, "23.98"}, {VORLAN_REFRESH_24, "24"},
    {VORLAN_REFRESH_25, "25"},           {VORLAN_REFRESH_29_97, "29.97"}, {VORLAN_REFRESH_30, "30"},
    {VORLAN_REFRESH_50, "50"},           {VORLAN_REFRESH_59_94, "59.94"}, {VORLAN_REFRESH_60, "60"},
};

// 1080P and 1080I share one size, so a size alone does not give back its mode. Look up with find
// or at; a const map has no operator[].
const std::map<ResolutionMode, Size2D> ResolutionSizeMap = {
    {VORLAN_RES_720P, {1280, 720}},
    {VORLAN_RES_1080P, {1920, 1080}},
    {VORLAN_RES_2160P, {3840, 2160}},
    {VORLAN_RES_1080I, {1920, 1080}},
};

} // namespace Vorlan
