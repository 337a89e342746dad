// Shared helpers and the log line format.
#include "common.h"

#include <QtTest>

#include <iostream>
#include <sstream>
#include <string>

namespace
{
// Records what reaches a standard stream and whether it was flushed.
class CaptureBuf : public std::stringbuf
{
public:
    // Goes up once for each flush that reaches the buffer, so a line ended by '\n' alone does not
    // raise it on std::cout.
    int Syncs = 0;

protected:
    int sync() override
    {
        ++Syncs;
        return std::stringbuf::sync();
    }
};

// Redirects a stream for as long as the object lives. A failing QCOMPARE returns early from the
// test, so the buffer is put back by the destructor and not by a call at the end.
class StreamCapture
{
public:
    // Inside the initialisers Stream means the parameter. rdbuf(&Buf) installs the new buffer and
    // returns the one it replaces, which is kept in Old.
    explicit StreamCapture(std::ostream& Stream) : Stream(Stream), Old(Stream.rdbuf(&Buf)) {}
    // The body runs before the members are destroyed, so the stream has let go of Buf by the time
    // Buf is gone.
    ~StreamCapture() { Stream.rdbuf(Old); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;

    QString Text() const { return QString::fromStdString(Buf.str()); }
    int Syncs() const { return Buf.Syncs; }

private:
    std::ostream& Stream;
    CaptureBuf Buf;
    // Must stay declared after Buf: members are initialised in this order, and setting Old is what
    // hands Buf to the stream.
    std::streambuf* Old;
};

// Level brings its own colon and space, as in "DEBUG: ", which is why %1 and %2 touch. __FILE__ is
// taken here, so the result only matches log calls made in this source file.
QString ExpectedLine(const char* Level, const char* Function, int Line, const char* Message)
{
    return QStringLiteral("VorlanUI: %1%2 %3:%4: %5\n")
        .arg(QString::fromLatin1(Level), QString::fromLatin1(__FILE__), QString::fromLatin1(Function))
        .arg(Line)
        .arg(QString::fromLatin1(Message));
}

// Passed through the test table as int, so the enum needs no metatype of its own.
enum LogLevel
{
    LogDebug,
    LogWarning,
    LogError
};
} // namespace

class TestCommon : public QObject
{
    Q_OBJECT

private slots:
    void pathHelpers_data();
    void pathHelpers();
    void logLine_data();
    void logLine();
    void logLineInLambda();
    void defaultFont_data();
    void defaultFont();
    void versionAndConversion();
};

void TestCommon::pathHelpers_data()
{
    // The column names and types must match the QFETCH calls in pathHelpers().
    QTest::addColumn<QString>("Path");
    QTest::addColumn<QString>("FilePart");
    QTest::addColumn<QString>("FolderPart");

    QTest::newRow("folder backslash file") << "C:\\Assets\\clip.mov" << "clip.mov" << "C:\\Assets";
    // Both kinds of separator count and the last one of either kind splits: here the backslash at
    // index 3, leaving "a/b" in front.
    QTest::newRow("last backslash wins") << "a/b\\c" << "c" << "a/b";
    QTest::newRow("last slash wins") << "a\\b/c" << "c" << "a\\b";
    QTest::newRow("bare file name") << "clip.mov" << "clip.mov" << "";
    QTest::newRow("ends in separator") << "C:\\Assets\\" << "" << "C:\\Assets";
    QTest::newRow("only first separator") << "\\clip.mov" << "clip.mov" << "";
    QTest::newRow("lone separator") << "/" << "" << "";
    // Only the separator at the split is dropped. The split is at index 2, so the first slash
    // stays in the folder "a/".
    QTest::newRow("doubled separator") << "a//b" << "b" << "a/";
    QTest::newRow("empty") << "" << "" << "";
}

void TestCommon::pathHelpers()
{
    QFETCH(QString, Path);
    QFETCH(QString, FilePart);
    QFETCH(QString, FolderPart);

    const std::string Full = Path.toStdString();
    const std::string File = StripPathFromFilename(Full);
    const std::string Folder = StripFilenameFromPath(Full);
    QCOMPARE(QString::fromStdString(File), FilePart);
    QCOMPARE(QString::fromStdString(Folder), FolderPart);

    // Folder, separator and file put together give the path back.
    if (Full.find_first_of("/\\") != std::string::npos)
    {
        // Keeps the index below inside the string. For "/" the folder is empty, 0 < 1 holds, and
        // the separator is read at index 0.
        QVERIFY(Folder.size() < Full.size());
        const char Sep = Full[Folder.size()];
        QVERIFY(Sep == '/' || Sep == '\\');
        QCOMPARE(Folder + Sep + File, Full);
    }
}

void TestCommon::logLine_data()
{
    QTest::addColumn<int>("Level");
    QTest::addColumn<QString>("Word");
    QTest::addColumn<bool>("ToStdErr");

    QTest::newRow("debug") << int(LogDebug) << "DEBUG: " << false;
    QTest::newRow("warning") << int(LogWarning) << "WARNING: " << true;
    QTest::newRow("error") << int(LogError) << "ERROR: " << true;
}

void TestCommon::logLine()
{
    QFETCH(int, Level);
    QFETCH(QString, Word);
    QFETCH(bool, ToStdErr);

    // Both streams are captured whatever the level, so that output on the wrong one is seen as
    // well.
    StreamCapture Out(std::cout);
    StreamCapture Err(std::cerr);
    const std::string Piece = "x";
    int Line = 0;
    switch (Level)
    {
    case LogDebug:
        // __LINE__ and the macro have to share one source line, or the expected number would
        // differ from the logged one. The pieces mix text, int, char, std::string and double to
        // show that they are joined with nothing in between.
        Line = __LINE__; VRLN_DEBUG("value=" << 42 << ',' << Piece << 1.5 << " end");
        break;
    case LogWarning:
        Line = __LINE__; VRLN_WARN("value=" << 42 << ',' << Piece << 1.5 << " end");
        break;
    case LogError:
        Line = __LINE__; VRLN_ERROR("value=" << 42 << ',' << Piece << 1.5 << " end");
        break;
    }

    const StreamCapture& Target = ToStdErr ? Err : Out;
    const StreamCapture& Other = ToStdErr ? Out : Err;
    QCOMPARE(Target.Text(), ExpectedLine(qPrintable(Word), "logLine", Line, "value=42,x1.5 end"));
    // The line must be flushed as well as written, so that it is not left waiting in a buffer.
    QVERIFY(Target.Syncs() > 0);
    QCOMPARE(Other.Text(), QString());
}

void TestCommon::logLineInLambda()
{
    StreamCapture Out(std::cout);
    int Line = 0;
    // Within a lambda the enclosing function's name is not used; the log shows "operator()". Line
    // is captured by reference so that the number set inside reaches the comparison.
    [&Line] { Line = __LINE__; VRLN_DEBUG("from" << "inside"); }();
    QCOMPARE(Out.Text(), ExpectedLine("DEBUG: ", "operator()", Line, "frominside"));
}

void TestCommon::defaultFont_data()
{
    QTest::addColumn<unsigned long long>("Size");
    // The ull suffix matters: the value's type has to equal the column's type, and a plain 7 would
    // be an int.
    QTest::newRow("hover time code") << 7ull;
    QTest::newRow("application") << 10ull;
}

void TestCommon::defaultFont()
{
    QFETCH(unsigned long long, Size);

    const QFont Font = SizeDefaultFont(Size);
    QCOMPARE(Font.family(), QFont().defaultFamily());
    QCOMPARE(Font.pointSize(), int(Size));
    QCOMPARE(Font.styleStrategy(), QFont::PreferAntialias);
}

void TestCommon::versionAndConversion()
{
    QCOMPARE(QString::fromLatin1(VRLN_VERSION), QStringLiteral("3.0.0-pre"));
    const QString Text = QString::fromUtf8(u8"Gr\u00f6\u00dfe \u2713");
    // Checks for UTF-8 bytes: the two German letters take two bytes each and the check mark three,
    // so the seven characters become 11 bytes.
    QCOMPARE(std::string(qs2cs(Text)), std::string(u8"Gr\u00f6\u00dfe \u2713"));
}

QTEST_MAIN(TestCommon)
#include "tst_common.moc"
