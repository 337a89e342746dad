// Collects what one standard stream receives while a Capture lives.
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>
#include <sstream>
#include <string>

class Capture
{
public:
    // Buffer is declared before Old, so it exists when the stream switches to it.
    explicit Capture(std::ostream& Stream) : Stream(Stream), Old(Stream.rdbuf(Buffer.rdbuf())) {}
    // Two captures of one stream must end in reverse order, or a dead buffer is put back.
    ~Capture() { Stream.rdbuf(Old); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::string Text() const { return Buffer.str(); }
    QStringList Lines() const { return QString::fromStdString(Text()).split('\n', Qt::SkipEmptyParts); }

private:
    std::ostream& Stream;
    std::ostringstream Buffer;
    std::streambuf* Old;
};
