// Constants of the Vorlan device interface.
#pragma once

#define VORLAN_API_VERSION "1.0"
#define NUM_KONA_OUTS 4
#define NUM_KONA_AUDIO_CHANNELS 16
