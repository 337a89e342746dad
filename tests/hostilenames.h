// Names a unit may report or an operator may type that break a program which treats text as
// markup, measures windows by their text or cuts strings at a NUL. Tests feed each of them
// through the widgets that show such text.
#pragma once

#include <QString>
#include <QTextDocument>
#include <QtTest>

#include <string>
#include <vector>

struct HostileName
{
    const char* Tag;
    std::string Text;
};

inline const std::vector<HostileName>& HostileNames()
{
    static const std::vector<HostileName> Names = {
        {"bold markup", "<b>bold</b> name"},
        {"font markup", "<font color=red>red</font>"},
        {"entity", "a &amp; b"},
        {"ampersand", "Tom & Jerry <3"},
        {"image markup", "<img src=\"x.png\">"},
        {"line break", "two\nlines"},
        {"blanks", "  lead  and  trail  "},
        {"nul byte", std::string("before\0after", 12)},
        {"unicode", "Zo\xc3\xab \xe2\x9c\x93 \xe6\x97\xa5\xe6\x9c\xac"},
        {"10k chars", std::string(10000, 'W')},
        {"40k chars", std::string(40000, 'n')},
    };
    return Names;
}

// A tooltip's text as the operator reads it, without the invisible break opportunities that
// let a long run wrap.
inline QString ToolTipText(const QString& Tip)
{
    if (!Qt::mightBeRichText(Tip))
        return Tip;
    QTextDocument Doc;
    Doc.setHtml(Tip);
    QString Text = Doc.toPlainText();
    Text.remove(QChar(0x200B));
    return Text;
}

// The table as QTest data: one row a name, in the QString column "Name" (NULs kept).
inline void AddHostileNameRows()
{
    QTest::addColumn<QString>("Name");
    for (const HostileName& N : HostileNames())
        QTest::newRow(N.Tag) << QString::fromStdString(N.Text);
}
