// The Vorlan device library's interface.
#pragma once

#include "common.h"
#include "datastructures.h"
#include "easycanvasalign.h"
#include "macros.h"
#include "session.h"
#include "statuscodes.h"
