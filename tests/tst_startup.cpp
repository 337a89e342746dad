// Start-up: the command line check of the real program, the dark style sheet and the icons.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

// The program's own entry, compiled in here so its helpers can be called directly.
#define main VorlanControlMain
#include "../src/main.cpp"
#undef main

namespace
{

// Starts from the caller's environment so that the program still finds what it needs there, then
// replaces two entries: the offscreen platform needs no display, and the runtime folder is the
// test's own.
QProcessEnvironment ProgramEnvironment(const QString& RuntimeDir)
{
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Env.insert(QStringLiteral("XDG_RUNTIME_DIR"), RuntimeDir);
    return Env;
}

// Sends std::cout into a string while it lives.
class CaptureStdout
{
public:
    // Swaps the stream buffer, so it catches what this process writes through std::cout, not the
    // output of a child process.
    CaptureStdout() : Old(std::cout.rdbuf(Buffer.rdbuf())) {}
    // Runs before Buffer is destroyed, so std::cout never points at a dead buffer.
    ~CaptureStdout() { std::cout.rdbuf(Old); }
    std::string Text() const { return Buffer.str(); }

private:
    // Must stay declared before Old: members are initialised in this order, and the initialiser of
    // Old already uses Buffer.
    std::ostringstream Buffer;
    std::streambuf* Old;
};

} // namespace

// Tests the program in two ways: the command line by starting the built executable, the helpers by
// calling them in this process through the included main.cpp.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rejectsArgument_data();
    void rejectsArgument();
    void acceptedCommandLinesRun();
    void styleSheetLoadsWithItsPictures();
    void missingStyleSheetLeavesTheLookAlone();
    void icons_data();
    void icons();
    void pluginPathIsTheProgramFolder();

private:
    // Shared by all started programs; the folder is removed when the test object is destroyed.
    QTemporaryDir RuntimeDir;
};

void TestStartup::initTestCase()
{
    QVERIFY(RuntimeDir.isValid());
    // The XDG rules want a runtime folder that only its owner can access, which is mode 0700.
    QVERIFY(QFile::setPermissions(RuntimeDir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// Each row pairs a command line with the one argument that the message must name. With "bar" and
// "foo" both wrong, only "bar" is reported, so the check stops at the first.
void TestStartup::rejectsArgument_data()
{
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<QString>("Rejected");

    QTest::newRow("other letter case") << QStringList{"--NoCustomStyle"} << "--NoCustomStyle";
    QTest::newRow("single dash") << QStringList{"-nocustomstyle"} << "-nocustomstyle";
    QTest::newRow("empty argument") << QStringList{""} << "";
    QTest::newRow("plain word") << QStringList{"foo"} << "foo";
    QTest::newRow("after the switch") << QStringList{"--nocustomstyle", "foo"} << "foo";
    QTest::newRow("first of two") << QStringList{"bar", "foo"} << "bar";
    // Qt takes its own options out before the check sees the rest.
    QTest::newRow("after a Qt option") << QStringList{"-platform", "offscreen", "foo"} << "foo";
}

void TestStartup::rejectsArgument()
{
    QFETCH(QStringList, Arguments);
    QFETCH(QString, Rejected);

    QProcess Program;
    Program.setProcessEnvironment(ProgramEnvironment(RuntimeDir.path()));
    Program.start(QStringLiteral(VORLAN_PROGRAM_PATH), Arguments);
    QVERIFY2(Program.waitForFinished(60000), "the program did not end");
    QCOMPARE(Program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Program.exitCode(), 1);
    // The whole error output is compared, so a second message or a stray warning fails too. The
    // empty argument must appear as a pair of quotes with nothing between them.
    QCOMPARE(QString::fromUtf8(Program.readAllStandardError()),
             QStringLiteral("Invalid command line argument \"%1\".\n").arg(Rejected));
    QCOMPARE(Program.readAllStandardOutput(), QByteArray());
}

void TestStartup::acceptedCommandLinesRun()
{
    // A passing command line runs until the windows close, so each gets the same grace
    // period side by side and is then stopped.
    const std::vector<QStringList> CommandLines = {
        {},
        {"--nocustomstyle"},
        {"--nocustomstyle", "--nocustomstyle"},
        {"-platform", "offscreen", "--nocustomstyle"},
    };
    std::vector<std::unique_ptr<QProcess>> Programs;
    for (const QStringList& Arguments : CommandLines)
    {
        Programs.push_back(std::make_unique<QProcess>());
        Programs.back()->setProcessEnvironment(ProgramEnvironment(RuntimeDir.path()));
        Programs.back()->start(QStringLiteral(VORLAN_PROGRAM_PATH), Arguments);
    }
    // Every program must be up before the grace period begins, since that period is timed on the
    // first one only.
    for (auto& Program : Programs)
        QVERIFY(Program->waitForStarted(10000));
    // waitForFinished() returns false when the time runs out, which is the wanted result: still
    // running after two seconds.
    QVERIFY2(!Programs.front()->waitForFinished(2000), "the program ended on its own");
    for (size_t Idx = 0; Idx < Programs.size(); ++Idx)
    {
        QProcess& Program = *Programs[Idx];
        const QString Name = CommandLines[Idx].join(' ');
        QVERIFY2(Program.state() == QProcess::Running, qPrintable(Name + ": ended with " + Program.readAllStandardError()));
        // Killed only after it was seen running. The exit status then says nothing about the
        // program, so it is not checked.
        Program.kill();
        QVERIFY(Program.waitForFinished(10000));
        QVERIFY2(!Program.readAllStandardError().contains("Invalid command line argument"), qPrintable(Name));
        QVERIFY2(!Program.readAllStandardOutput().contains("Error opening dark style sheet"), qPrintable(Name));
    }
}

void TestStartup::styleSheetLoadsWithItsPictures()
{
    auto* App = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(App);
    // Cleared first, so that the sheet found below can only come from TryLoadStyle().
    App->setStyleSheet(QString());
    {
        CaptureStdout Out;
        TryLoadStyle(*App);
        // Success must be silent; the failure message goes to the same stream.
        QCOMPARE(Out.Text(), std::string());
    }
    const QString Sheet = App->styleSheet();
    QVERIFY(Sheet.contains(QStringLiteral("QWidget")));

    // Every picture that the sheet names is compiled in under the program's own folder names.
    const QRegularExpression Url(QStringLiteral("url\\(\"?([^\")]*)\"?\\)"));
    int Pictures = 0;
    for (auto It = Url.globalMatch(Sheet); It.hasNext(); ++Pictures)
    {
        const QString Path = It.next().captured(1);
        QVERIFY2(Path.startsWith(QStringLiteral(":/qss_icons/rc/")), qPrintable(Path));
        QVERIFY2(!QImage(Path).isNull(), qPrintable(Path));
    }
    // Without this, a sheet with no match at all would pass, because the loop would have checked
    // nothing.
    QVERIFY(Pictures > 0);
    App->setStyleSheet(QString());
}

void TestStartup::missingStyleSheetLeavesTheLookAlone()
{
    auto* App = qobject_cast<QApplication*>(QCoreApplication::instance());
    QVERIFY(App);
    App->setStyleSheet(QString());
    // Takes the compiled-in style resource out of Qt's resource system, which makes the sheet
    // impossible to open without touching any file.
    Q_CLEANUP_RESOURCE(style);
    std::string Printed;
    {
        CaptureStdout Out;
        TryLoadStyle(*App);
        Printed = Out.Text();
    }
    // Put back before the comparisons, because a failing QCOMPARE returns at once and would leave
    // later tests without the resource.
    Q_INIT_RESOURCE(style);
    QCOMPARE(Printed, std::string("Error opening dark style sheet\n"));
    QCOMPARE(App->styleSheet(), QString());
    QVERIFY(QFile::exists(QStringLiteral(":qdarkstyle/style.qss")));
}

void TestStartup::icons_data()
{
    QTest::addColumn<QString>("Name");
    QTest::addColumn<QSize>("Size");

    // Exact pixel sizes, so a picture swapped for one of another size is noticed even if it loads.
    const struct
    {
        const char* Name;
        int Width;
        int Height;
    } Icons[] = {
        {"take.png", 64, 64},       {"pause.png", 64, 64},        {"end.png", 64, 64},
        {"goto10.png", 64, 64},     {"goto30.png", 64, 64},       {"next.png", 64, 64},
        {"prev.png", 64, 64},       {"up.png", 64, 64},           {"down.png", 64, 64},
        {"reset.png", 48, 48},      {"trim_start.png", 48, 48},   {"trim_end.png", 48, 48},
        {"playhead.png", 48, 48},   {"folder.png", 128, 128},     {"addpreset.png", 16, 16},
        {"delpreset.png", 16, 16},  {"clonepreset.png", 16, 16},  {"editpreset.png", 16, 16},
        {"snoozeicon.png", 64, 64}, {"icon.png", 281, 325},       {"aboutlogo.png", 282, 75},
        {"logo.png", 256, 256},
    };
    for (const auto& Icon : Icons)
        QTest::newRow(Icon.Name) << QString::fromLatin1(Icon.Name) << QSize(Icon.Width, Icon.Height);
}

void TestStartup::icons()
{
    QFETCH(QString, Name);
    QFETCH(QSize, Size);

    // Both spellings of the folder name the same resource.
    for (const QString& Prefix : {QStringLiteral(":/icons/"), QStringLiteral(":icons/")})
    {
        const QImage Image(Prefix + Name);
        QVERIFY2(!Image.isNull(), qPrintable(Prefix + Name));
        QCOMPARE(Image.size(), Size);
        // Something was drawn: the picture is not one flat colour.
        const QImage Argb = Image.convertToFormat(QImage::Format_ARGB32);
        const QRgb Corner = Argb.pixel(0, 0);
        bool Painted = false;
        for (int Y = 0; Y < Argb.height() && !Painted; ++Y)
            for (int X = 0; X < Argb.width() && !Painted; ++X)
                Painted = Argb.pixel(X, Y) != Corner;
        QVERIFY(Painted);
    }
}

// With no program name the folder must be the executable's own. With a bare name, which carries no
// folder, an empty result is accepted too, but no other folder is.
void TestStartup::pluginPathIsTheProgramFolder()
{
    const QString Expected = QCoreApplication::applicationDirPath();
    QCOMPARE(QString::fromLocal8Bit(ProgramFolder(nullptr)), Expected);
    // The working folder never stands in for the program's folder.
    const QByteArray Folder = ProgramFolder("VorlanControl");
    QVERIFY(Folder.isEmpty() || QString::fromLocal8Bit(Folder) == Expected);
}

// Creates the QApplication that the style tests fetch through QCoreApplication::instance().
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
