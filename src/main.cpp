// Program entry: command line, font, style sheet, and the three long-lived objects.
#include "common.h"
#include "mainwindow.h"
#include "sessionmanager.h"
#include "vorlanchooser.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFont>
#include <QString>
#include <QTextStream>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace
{

// The folder of the running program, for Qt's platform plugins. Empty when it
// cannot be told: Qt then keeps its own plugin path, never the working folder.
QByteArray ProgramFolder(const char* Argv0)
{
    std::filesystem::path Exe;
    std::error_code Error;
#ifdef _WIN32
    std::wstring Buffer(32768, L'\0');
    const DWORD Length = GetModuleFileNameW(nullptr, Buffer.data(), static_cast<DWORD>(Buffer.size()));
    if (Length > 0 && Length < Buffer.size())
        Exe = std::filesystem::path(Buffer.substr(0, Length));
#else
    Exe = std::filesystem::read_symlink("/proc/self/exe", Error);
    if (Error)
        Exe.clear();
#endif
    // A bare name was found through PATH; it says nothing about the folder.
    if (Exe.empty() && Argv0 && (std::strchr(Argv0, '/') || std::strchr(Argv0, '\\')))
    {
        Exe = std::filesystem::absolute(std::filesystem::path(Argv0), Error);
        if (Error)
            Exe.clear();
    }
    if (Exe.empty() || !Exe.has_parent_path())
        return QByteArray();
    const std::filesystem::path Folder = Exe.lexically_normal().parent_path();
#ifdef _WIN32
    return QString::fromStdWString(Folder.native()).toLocal8Bit();
#else
    return QByteArray(Folder.c_str());
#endif
}

void TryLoadStyle(QApplication& App)
{
    QFile RCFile(QStringLiteral(":qdarkstyle/style.qss"));
    if (!RCFile.exists())
    {
        std::cout << "Error opening dark style sheet" << std::endl;
        return;
    }
    RCFile.open(QFile::ReadOnly | QFile::Text);
    QTextStream Stream(&RCFile);
    App.setStyleSheet(Stream.readAll());
}

} // namespace

int main(int argc, char** argv)
{
    // Before any Qt object exists; the program's own folder, so that the folder it is
    // started from cannot supply plugins.
    const QByteArray PluginFolder = ProgramFolder(argc > 0 ? argv[0] : nullptr);
    if (!PluginFolder.isEmpty())
        qputenv("QT_QPA_PLATFORM_PLUGIN_PATH", PluginFolder);

    // Takes out the options that Qt handles itself.
    QApplication App(argc, argv);
    bool CustomStyle = true;
    for (int Idx = 1; Idx < argc; ++Idx)
    {
        if (std::strcmp(argv[Idx], "--nocustomstyle") == 0)
        {
            CustomStyle = false;
            continue;
        }
        std::cerr << "Invalid command line argument \"" << argv[Idx] << "\"." << std::endl;
        std::exit(1);
    }

    QFont Font = SizeDefaultFont(10);
    Font.setStyleStrategy(QFont::PreferAntialias);
    QApplication::setFont(Font);

    if (CustomStyle)
        TryLoadStyle(App);

    // Destroyed in reverse: chooser, main window (views first), registry (sessions last).
    auto Mgr = std::make_unique<SessionManager>();
    auto MainWin = std::make_unique<MainWindow>();
    auto Chooser = std::make_unique<VorlanChooser>(MainWin.get());

    MainWin->show();
    Chooser->show();

    App.exec();
    return 0;
}
