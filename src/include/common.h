// Export macro and exported tables of the Vorlan device library.
#pragma once

#include "statuscodes.h"

#include <map>
#include <string>

#if defined(_WIN32)
#  if defined(VORLAN_BUILDING_LIBRARY)
#    define VORLAN_API __declspec(dllexport)
#  else
#    define VORLAN_API __declspec(dllimport)
#  endif
#else
#  define VORLAN_API __attribute__((visibility("default")))
#endif

namespace Vorlan
{
struct Size2D;

// Display text of each video mode and refresh rate.
extern VORLAN_API const std::map<ResolutionMode, std::string> ResolutionMap;
extern VORLAN_API const std::map<RefreshMode, std::string> RefreshMap;
} // namespace Vorlan
