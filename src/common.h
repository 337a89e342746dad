// Helpers and log macros shared by every source file of the program.
#pragma once

#include <QFont>
#include <QString>

#include <chrono>
#include <iostream>
#include <string>
#include <thread>

#define VRLN_VERSION_BASE "3.0.0"
// Adjacent literals join into "3.0.0-pre", so both parts must stay string literals.
#define VRLN_VERSION VRLN_VERSION_BASE "-pre"

// The bytes live until the end of the full expression.
#define qs2cs(s) ((s).toUtf8().constData())

#define VRLN_SLEEP(x) std::this_thread::sleep_for(std::chrono::milliseconds(x))

// Log lines carry no terminal codes.
#define VRLN_ECOLOR
#define VRLN_WCOLOR
#define VRLN_DCOLOR
#define VRLN_ENDCOLOR

// The do-while makes the macro one statement, so it fits an unbraced if with an else. Color and
// Level join by literal adjacency and must be literals; x is pasted without parentheses, so a
// caller can chain values with <<.
#define VRLN_LOG_LINE_(Stream, Color, Level, x)                                                            \
    do                                                                                                     \
    {                                                                                                      \
        Stream << "VorlanUI: " Color Level VRLN_ENDCOLOR << __FILE__ << " " << __func__ << ":" Color       \
               << __LINE__ << VRLN_ENDCOLOR ": " << x << std::endl;                                        \
    } while (0)

#define VRLN_DEBUG(x) VRLN_LOG_LINE_(std::cout, VRLN_DCOLOR, "DEBUG: ", x)
#define VRLN_WARN(x) VRLN_LOG_LINE_(std::cerr, VRLN_WCOLOR, "WARNING: ", x)
#define VRLN_ERROR(x) VRLN_LOG_LINE_(std::cerr, VRLN_ECOLOR, "ERROR: ", x)

inline QFont SizeDefaultFont(unsigned long long Size)
{
    QFont Font(QFont().defaultFamily(), static_cast<int>(Size));
    Font.setStyleStrategy(QFont::PreferAntialias);
    return Font;
}

inline std::string StripPathFromFilename(const std::string& Path)
{
    const auto Sep = Path.find_last_of("/\\");
    // Both separators count: "C:\media/clip.mov" gives "clip.mov". A path that ends in a separator
    // gives an empty string.
    return Sep == std::string::npos ? Path : Path.substr(Sep + 1);
}

inline std::string StripFilenameFromPath(const std::string& FullPath)
{
    const auto Sep = FullPath.find_last_of("/\\");
    // The last separator is dropped too: "/media/clip.mov" gives "/media", while "/clip.mov" and a
    // bare "clip.mov" both give an empty string.
    return Sep == std::string::npos ? std::string() : FullPath.substr(0, Sep);
}
