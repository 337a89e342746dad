// What a unit's media probe reports for a file, derived from its name and
// size so that every run gives the same figures, and the unit's checksums.
#include "unit.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace VorlanSim
{

namespace
{

// Mixes in one byte at a time, xor first and then multiply, so the order of the bytes counts. The
// product wraps modulo 2^64, as unsigned arithmetic defines, and an empty text returns the
// starting value. Derived figures and checksums both rest on this, so another constant would
// change them.
uint64_t Fnv1a(const std::string& Text)
{
    uint64_t Hash = 1469598103934665603ull;
    for (unsigned char C : Text)
    {
        Hash ^= C;
        Hash *= 1099511628211ull;
    }
    return Hash;
}

std::string Lower(std::string Text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a plain char above 127 may be negative.
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}

bool Contains(const std::string& Text, const char* Part) { return Text.find(Part) != std::string::npos; }

} // namespace

// Out is written only on success. Frame rate and duration hang on the lower-case file name alone,
// so the same name in two folders gets the same ones; Size reaches nothing but TotalSize.
bool DeriveMetadata(const std::string& FullPath, int64_t Size, Vorlan::AssetMetadata& Out)
{
    const size_t Slash = FullPath.find_last_of("\\/");
    const std::string Name = Lower(Slash == std::string::npos ? FullPath : FullPath.substr(Slash + 1));
    // Searched in the name, not the path: "C:\a.b\clip" has no extension and fails.
    const size_t Dot = Name.find_last_of('.');
    if (Dot == std::string::npos)
        return false;
    const std::string Ext = Name.substr(Dot + 1);
    const uint64_t Hash = Fnv1a(Name);

    Vorlan::AssetMetadata M;
    M.FilePath = FullPath;
    bool Still = false;
    bool AudioOnly = false;
    if (Ext == "mov")
    {
        M.ContainerFormat = "QuickTime / MOV";
        M.VideoFormat = "ProRes 422 HQ";
        M.AudioFormat = "PCM S24LE";
        M.VBitrate = 220000000;
        M.AChannels = 2;
    }
    else if (Ext == "mp4" || Ext == "m4v")
    {
        M.ContainerFormat = "MP4";
        M.VideoFormat = "H.264 High";
        M.AudioFormat = "AAC LC";
        M.VBitrate = 20000000;
        M.AChannels = 2;
    }
    else if (Ext == "mxf")
    {
        M.ContainerFormat = "MXF OP1a";
        M.VideoFormat = "DNxHR HQ";
        M.AudioFormat = "PCM S24LE";
        M.VBitrate = 180000000;
        M.AChannels = 8;
    }
    else if (Ext == "mkv")
    {
        M.ContainerFormat = "Matroska";
        M.VideoFormat = "HEVC Main 10";
        M.AudioFormat = "AAC LC";
        M.VBitrate = 35000000;
        M.AChannels = 2;
    }
    else if (Ext == "png" || Ext == "jpg" || Ext == "jpeg" || Ext == "tif" || Ext == "tiff")
    {
        M.ContainerFormat = Ext == "png" ? "PNG image" : (Ext[0] == 't' ? "TIFF image" : "JPEG image");
        M.VideoFormat = Ext == "png" ? "PNG" : (Ext[0] == 't' ? "TIFF" : "MJPEG");
        Still = true;
    }
    else if (Ext == "wav")
    {
        M.ContainerFormat = "WAV";
        M.AudioFormat = "PCM S24LE";
        M.AChannels = 2;
        AudioOnly = true;
    }
    else
    {
        return false;
    }

    if (!AudioOnly)
    {
        // The first match wins, so "promo_720_4k.mov" becomes 3840x2160.
        if (Contains(Name, "4k") || Contains(Name, "2160") || Contains(Name, "uhd"))
            M.Resolution = {3840, 2160};
        else if (Contains(Name, "720"))
            M.Resolution = {1280, 720};
        else if (Contains(Name, "wide"))
            M.Resolution = {3840, 1080};
        else
            M.Resolution = {1920, 1080};
    }
    if (!Still && !AudioOnly)
    {
        static const uint32_t Rates[] = {25, 30, 50, 60};
        // The rate uses the two lowest bits of the hash; the duration below starts at bit 8, which
        // keeps the two apart.
        M.FPS = Rates[Hash % 4];
    }
    if (!Still)
    {
        M.ASampleRate = 48000;
        // PCM is rate times bits times channels: 48000 * 24 * 2 = 2304000 for stereo.
        M.ABitrate = M.AudioFormat == "AAC LC" ? 320000 : 48000u * 24u * M.AChannels;
        // 15 s to about 10 min, in tenths of a second.
        M.Duration = static_cast<int32_t>(15000 + ((Hash >> 8) % 5850) * 100);
    }
    // Without a known size it is estimated from the bit rates: an MP4 of 15 s gives (20000000 +
    // 320000) / 8 * 15000 / 1000 = 38100000 bytes.
    if (Size > 0)
        M.TotalSize = static_cast<uint64_t>(Size);
    else
        M.TotalSize = (static_cast<uint64_t>(M.VBitrate) + M.ABitrate) / 8 * static_cast<uint64_t>(std::max(M.Duration, 1000)) / 1000;
    Out = M;
    return true;
}

std::string MakeChecksum(const std::string& FullPath, int64_t Size)
{
    // Sixteen hex digits and the closing null.
    char Text[17];
    std::snprintf(Text, sizeof Text, "%016llx",
                  static_cast<unsigned long long>(Fnv1a(FullPath + ":" + std::to_string(Size))));
    return Text;
}

} // namespace VorlanSim
