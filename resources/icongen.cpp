// Draws the program's icons and writes them, with the resource file that lists
// them, into the folder named on the command line. Run at build time.
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QTextStream>
#include <QTransform>

#include <cstdio>
#include <functional>
#include <vector>

namespace
{

// Turns a table of drawing routines into PNG files plus icons.qrc, the Qt resource list that names
// them. Icons() pairs each file name and pixel size with a lambda that paints it, either directly
// or through the shared Draw helpers. main walks that table: it makes a blank image, runs the
// lambda on a fresh QPainter, saves the result and appends the name to the list. The list is
// written last, so a picture that fails to save ends the run before icons.qrc is touched. Helpers
// set their own pen and brush before drawing and do not restore them.
const QColor White(0xf2, 0xf2, 0xf2);
const QColor Green(0x2e, 0xc2, 0x4a);
const QColor Red(0xe0, 0x3a, 0x32);
const QColor Orange(0xff, 0x8c, 0x1a);
const QColor Brown(0x9c, 0x6a, 0x3a);
const QColor LightGrey(0xc8, 0xc8, 0xc8);
const QColor Yellow(0xf5, 0xd0, 0x2a);
const QColor LogoBlue(0x1d, 0x4f, 0x8c);

// Round caps and joins carry the line half its width past the path on every side, so callers must
// leave that much room at the picture's edge.
QPen StrokePen(const QColor& Color, qreal Width)
{
    return QPen(Color, Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Arrow pointing right inside an S x S box; other directions rotate it.
void DrawArrow(QPainter& P, int S, qreal Degrees)
{
    // Moves the centre to the origin, turns, then moves back, so the arrow spins in place; a bare
    // rotate would swing it around the top-left corner. The transform stays on the painter
    // afterwards, so anything drawn later with it is turned too.
    P.translate(S / 2.0, S / 2.0);
    P.rotate(Degrees);
    P.translate(-S / 2.0, -S / 2.0);
    // Shape points are given on a 64-unit grid and scaled by U, so any S works.
    const qreal U = S / 64.0;
    QPolygonF Shape;
    Shape << QPointF(8 * U, 26 * U) << QPointF(34 * U, 26 * U) << QPointF(34 * U, 12 * U)
          << QPointF(56 * U, 32 * U) << QPointF(34 * U, 52 * U) << QPointF(34 * U, 38 * U)
          << QPointF(8 * U, 38 * U);
    P.setPen(Qt::NoPen);
    P.setBrush(White);
    P.drawPolygon(Shape);
}

// Stroke digits, so the pictures do not depend on the fonts of the build machine.
// Each digit fills a box of width W and height H at (X, Y).
void DrawDigit(QPainter& P, char Digit, qreal X, qreal Y, qreal W, qreal H)
{
    QPainterPath Path;
    // Only the digits used by the pictures have a case. Any other character leaves Path empty and
    // draws nothing, so a new number such as "20" needs its digit added here first.
    switch (Digit)
    {
    case '0':
        // A corner radius of half the width turns the top and bottom into semicircles joined by
        // straight sides.
        Path.addRoundedRect(QRectF(X, Y, W, H), W / 2, W / 2);
        break;
    case '1':
        Path.moveTo(X + W * 0.2, Y + H * 0.25);
        Path.lineTo(X + W * 0.6, Y);
        Path.lineTo(X + W * 0.6, Y + H);
        break;
    case '3':
        Path.moveTo(X, Y + H * 0.1);
        // Control points lie outside the box, here at X + 1.1 W and Y - 0.08 H, because a Bezier
        // curve stops short of them; the visible bulge ends up near the box edge.
        Path.cubicTo(X + W * 0.5, Y - H * 0.08, X + W * 1.1, Y + H * 0.1, X + W, Y + H * 0.25);
        Path.cubicTo(X + W * 0.95, Y + H * 0.42, X + W * 0.6, Y + H * 0.48, X + W * 0.35, Y + H * 0.48);
        Path.moveTo(X + W * 0.35, Y + H * 0.48);
        Path.cubicTo(X + W * 0.75, Y + H * 0.48, X + W * 1.05, Y + H * 0.6, X + W, Y + H * 0.75);
        Path.cubicTo(X + W * 0.95, Y + H * 0.95, X + W * 0.4, Y + H * 1.08, X, Y + H * 0.9);
        break;
    default:
        break;
    }
    // Without NoBrush, drawPath would also fill the area enclosed by the strokes, closing up the 0
    // and the bowls of the 3.
    P.setBrush(Qt::NoBrush);
    P.setPen(StrokePen(White, W * 0.28));
    P.drawPath(Path);
}

// Reads exactly two characters, so Text must hold at least two.
void DrawNumber(QPainter& P, int S, const char* Text)
{
    const qreal W = S * 0.22;
    const qreal H = S * 0.5;
    const qreal Gap = S * 0.12;
    // The pair is centred as one block. With S = 64, W is 14.08 and Gap 7.68, so Total is 35.84;
    // the first digit starts at x = 14.08, the second at 35.84, and both at y = 16.
    const qreal Total = 2 * W + Gap;
    DrawDigit(P, Text[0], (S - Total) / 2, (S - H) / 2, W, H);
    DrawDigit(P, Text[1], (S - Total) / 2 + W + Gap, (S - H) / 2, W, H);
}

void DrawRoundedSquare(QPainter& P, int S, const QColor& Color)
{
    P.setPen(Qt::NoPen);
    P.setBrush(Color);
    P.drawRoundedRect(QRectF(S * 0.08, S * 0.08, S * 0.84, S * 0.84), S * 0.18, S * 0.18);
}

// Chevron pointing right (Sign 1) or left (Sign -1).
void DrawChevron(QPainter& P, int S, int Sign)
{
    const qreal C = S / 2.0;
    // Sign swaps the tip and the tails around the centre line. With S = 48 and Sign 1, Dx is 6.72,
    // putting the tails at x = 17.28 and the tip at 30.72; Sign -1 mirrors that.
    const qreal Dx = S * 0.14 * Sign;
    QPainterPath Path;
    Path.moveTo(C - Dx, S * 0.3);
    Path.lineTo(C + Dx, S * 0.5);
    Path.lineTo(C - Dx, S * 0.7);
    P.setBrush(Qt::NoBrush);
    P.setPen(StrokePen(White, S * 0.11));
    P.drawPath(Path);
}

// The program's mark: a blue shield with a white V and a green play triangle.
void DrawLogoMark(QPainter& P, const QRectF& Box)
{
    const qreal W = Box.width();
    const qreal H = Box.height();
    // Maps fractions of Box to painter coordinates, so the mark stretches with the box, and a
    // square box gives a wider shield than a tall one.
    auto At = [&](qreal Fx, qreal Fy) { return QPointF(Box.left() + Fx * W, Box.top() + Fy * H); };

    QPainterPath Shield;
    Shield.moveTo(At(0.5, 0.02));
    Shield.lineTo(At(0.96, 0.2));
    Shield.lineTo(At(0.96, 0.55));
    // The two curves mirror each other about x = 0.5 and meet at the bottom point; change one and
    // the other needs the matching change, as 0.72 pairs with 0.28.
    Shield.cubicTo(At(0.96, 0.78), At(0.72, 0.9), At(0.5, 0.98));
    Shield.cubicTo(At(0.28, 0.9), At(0.04, 0.78), At(0.04, 0.55));
    Shield.lineTo(At(0.04, 0.2));
    Shield.closeSubpath();
    QLinearGradient Fill(At(0.5, 0), At(0.5, 1));
    Fill.setColorAt(0, LogoBlue.lighter(135));
    Fill.setColorAt(1, LogoBlue.darker(140));
    P.setPen(StrokePen(White, W * 0.025));
    P.setBrush(Fill);
    P.drawPath(Shield);

    QPainterPath Vee;
    Vee.moveTo(At(0.24, 0.26));
    Vee.lineTo(At(0.5, 0.74));
    Vee.lineTo(At(0.76, 0.26));
    P.setBrush(Qt::NoBrush);
    P.setPen(StrokePen(White, W * 0.1));
    P.drawPath(Vee);

    // Drawn after the V so that the triangle lies on top where they overlap.
    QPolygonF Play;
    Play << At(0.43, 0.3) << At(0.6, 0.4) << At(0.43, 0.5);
    P.setPen(Qt::NoPen);
    P.setBrush(Green);
    P.drawPolygon(Play);
}

struct Icon
{
    // Used both as the file name and as the unescaped entry in icons.qrc, so it must be unique, or
    // a later picture overwrites an earlier one, and free of XML characters such as & or <.
    const char* Name;
    int Width;
    int Height;
    std::function<void(QPainter&, int W, int H)> Draw;
    // Large pictures are opaque: Qt converts a large transparent one on its thread
    // pool each time it is loaded as a pixmap, which ThreadSanitizer cannot follow.
    bool Opaque = false;
};

const QColor LogoBackground(0x19, 0x23, 0x2d);

std::vector<Icon> Icons()
{
    return {
        {"take.png", 64, 64,
         [](QPainter& P, int, int) {
             QPolygonF Tri;
             Tri << QPointF(16, 8) << QPointF(56, 32) << QPointF(16, 56);
             // The pen has the fill's colour, which rounds the corners and grows the triangle by 2
             // pixels on each side.
             P.setPen(StrokePen(Green, 4));
             P.setBrush(Green);
             P.drawPolygon(Tri);
         }},
        {"pause.png", 64, 64,
         [](QPainter& P, int, int) {
             P.setPen(Qt::NoPen);
             P.setBrush(White);
             P.drawRoundedRect(QRectF(14, 10, 13, 44), 3, 3);
             P.drawRoundedRect(QRectF(37, 10, 13, 44), 3, 3);
         }},
        {"end.png", 64, 64,
         [](QPainter& P, int, int) {
             P.setPen(Qt::NoPen);
             P.setBrush(Red);
             P.drawRoundedRect(QRectF(11, 11, 42, 42), 3, 3);
         }},
        {"goto10.png", 64, 64, [](QPainter& P, int S, int) { DrawNumber(P, S, "10"); }},
        {"goto30.png", 64, 64, [](QPainter& P, int S, int) { DrawNumber(P, S, "30"); }},
        {"next.png", 64, 64, [](QPainter& P, int S, int) { DrawArrow(P, S, 0); }},
        {"prev.png", 64, 64, [](QPainter& P, int S, int) { DrawArrow(P, S, 180); }},
        {"up.png", 64, 64, [](QPainter& P, int S, int) { DrawArrow(P, S, -90); }},
        {"down.png", 64, 64, [](QPainter& P, int S, int) { DrawArrow(P, S, 90); }},
        {"reset.png", 48, 48,
         [](QPainter& P, int S, int) {
             const QRectF Ring(S * 0.2, S * 0.2, S * 0.6, S * 0.6);
             P.setBrush(Qt::NoBrush);
             // Flat caps end the arc exactly at its angles, keeping the gap in the ring clear.
             P.setPen(QPen(White, S * 0.1, Qt::SolidLine, Qt::FlatCap));
             // Qt angles are in 1/16 degree, counter-clockwise from three o'clock.
             P.drawArc(Ring, 100 * 16, 290 * 16);
             QPolygonF Head;
             Head << QPointF(S * 0.36, S * 0.08) << QPointF(S * 0.56, S * 0.21) << QPointF(S * 0.36, S * 0.34);
             P.setPen(Qt::NoPen);
             P.setBrush(White);
             P.drawPolygon(Head);
         }},
        {"trim_start.png", 48, 48,
         [](QPainter& P, int S, int) {
             // The square goes first; the chevron is painted over it.
             DrawRoundedSquare(P, S, Green);
             DrawChevron(P, S, 1);
         }},
        {"trim_end.png", 48, 48,
         [](QPainter& P, int S, int) {
             DrawRoundedSquare(P, S, Red);
             DrawChevron(P, S, -1);
         }},
        {"playhead.png", 48, 48,
         [](QPainter& P, int S, int) {
             P.setPen(Qt::NoPen);
             P.setBrush(Orange);
             P.drawRect(QRectF(S * 0.44, S * 0.06, S * 0.12, S * 0.88));
             P.drawRect(QRectF(S * 0.3, S * 0.04, S * 0.4, S * 0.08));
             P.drawRect(QRectF(S * 0.3, S * 0.88, S * 0.4, S * 0.08));
         }},
        {"folder.png", 128, 128,
         [](QPainter& P, int, int) {
             P.setPen(QPen(Brown.darker(140), 3));
             P.setBrush(Brown.darker(115));
             QPainterPath Back;
             Back.moveTo(10, 30);
             Back.lineTo(48, 30);
             Back.lineTo(58, 40);
             Back.lineTo(118, 40);
             Back.lineTo(118, 104);
             Back.lineTo(10, 104);
             Back.closeSubpath();
             P.drawPath(Back);
             // The front panel covers the back from y = 50 down, so only the darker tab and upper
             // strip stay visible. The outline pen set above serves both shapes.
             P.setBrush(Brown);
             P.drawRoundedRect(QRectF(10, 50, 108, 54), 4, 4);
         }},
        {"addpreset.png", 16, 16,
         [](QPainter& P, int, int) {
             P.setPen(Qt::NoPen);
             P.setBrush(White);
             // Edges on whole pixels keep these thin bars sharp under antialiasing.
             P.drawRect(QRectF(7, 2, 2, 12));
             P.drawRect(QRectF(2, 7, 12, 2));
         }},
        {"delpreset.png", 16, 16,
         [](QPainter& P, int, int) {
             P.setPen(Qt::NoPen);
             P.setBrush(Red);
             P.drawRect(QRectF(2, 7, 12, 2));
         }},
        {"clonepreset.png", 16, 16,
         [](QPainter& P, int, int) {
             QPolygonF Sheet;
             Sheet << QPointF(3, 1) << QPointF(10, 1) << QPointF(13, 4) << QPointF(13, 15) << QPointF(3, 15);
             P.setPen(QPen(LightGrey.darker(150), 1));
             P.setBrush(LightGrey);
             P.drawPolygon(Sheet);
             P.drawLine(QPointF(10, 1), QPointF(10, 4));
             P.drawLine(QPointF(10, 4), QPointF(13, 4));
         }},
        {"editpreset.png", 16, 16,
         [](QPainter& P, int, int) {
             // The pencil is laid out along the x axis around the origin, then turned 45 degrees
             // counter-clockwise, so its tip at (-8, 0) lands near (2.3, 13.7), at the bottom
             // left.
             P.translate(8, 8);
             P.rotate(-45);
             P.setPen(Qt::NoPen);
             P.setBrush(Yellow);
             P.drawRect(QRectF(-5, -2, 9, 4));
             QPolygonF Tip;
             Tip << QPointF(-5, -2) << QPointF(-8, 0) << QPointF(-5, 2);
             P.setBrush(Yellow.darker(160));
             P.drawPolygon(Tip);
             P.setBrush(LightGrey);
             P.drawRect(QRectF(4, -2, 2, 4));
         }},
        {"snoozeicon.png", 64, 64,
         [](QPainter& P, int, int) {
             // A crescent moon with a small z beside it.
             QPainterPath Moon;
             Moon.addEllipse(QRectF(8, 14, 40, 40));
             QPainterPath Bite;
             Bite.addEllipse(QRectF(20, 8, 38, 38));
             P.setPen(Qt::NoPen);
             P.setBrush(White);
             // Subtracting the path leaves the cut-out transparent, where painting a second circle
             // over the moon would need a known background colour.
             P.drawPath(Moon.subtracted(Bite));
             QPainterPath Zed;
             Zed.moveTo(42, 10);
             Zed.lineTo(56, 10);
             Zed.lineTo(42, 26);
             Zed.lineTo(56, 26);
             P.setBrush(Qt::NoBrush);
             P.setPen(StrokePen(White, 3.5));
             P.drawPath(Zed);
         }},
        {"logo.png", 256, 256,
         [](QPainter& P, int W, int H) {
             P.fillRect(0, 0, W, H, LogoBackground);
             DrawLogoMark(P, QRectF(8, 8, W - 16, H - 16));
         },
         true},
        {"icon.png", 281, 325,
         [](QPainter& P, int W, int H) {
             P.fillRect(0, 0, W, H, LogoBackground);
             DrawLogoMark(P, QRectF(6, 6, W - 12, H - 12));
         },
         true},
        {"aboutlogo.png", 282, 75,
         [](QPainter& P, int W, int H) {
             // Keeps the proportions of icon.png. With H = 75 the mark is 67 high and about 57.9
             // wide, ending near x = 62; Room then runs from 71 to 278.
             DrawLogoMark(P, QRectF(4, 4, (H - 8) * 281.0 / 325.0, H - 8));
             const QString Name = QStringLiteral("Vorlan Control");
             const QRectF Room(H - 4, 0, W - H, H);
             QFont Font(QStringLiteral("DejaVu Sans"));
             Font.setBold(true);
             // Whatever font the machine has, the name must fit beside the mark.
             for (int Px = 30; Px > 8; --Px)
             {
                 Font.setPixelSize(Px);
                 if (QFontMetricsF(Font).horizontalAdvance(Name) <= Room.width())
                     break;
             }
             P.setFont(Font);
             P.setPen(White);
             P.drawText(Room, Qt::AlignLeft | Qt::AlignVCenter, Name);
         }},
    };
}

} // namespace

int main(int argc, char** argv)
{
    // Must exist before any font is measured or drawn. It also removes the options Qt itself
    // recognises from argc and argv, so the check below counts only what is left.
    QGuiApplication App(argc, argv);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir Out(QString::fromLocal8Bit(argv[1]));
    // Creates the folder with any missing parents, and succeeds if it already exists.
    if (!Out.mkpath(QStringLiteral(".")))
    {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    QString Qrc = QStringLiteral("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/icons\">\n");
    for (const Icon& I : Icons())
    {
        QImage Image(I.Width, I.Height, I.Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be filled before drawing.
        Image.fill(I.Opaque ? QColor(LogoBackground) : QColor(Qt::transparent));
        {
            // The inner block ends the painter before the image is saved. A new painter per icon
            // also discards any transform the previous drawing left behind.
            QPainter P(&Image);
            P.setRenderHint(QPainter::Antialiasing);
            I.Draw(P, I.Width, I.Height);
        }
        const QString Path = Out.filePath(QString::fromLatin1(I.Name));
        if (!Image.save(Path, "PNG"))
        {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
            return 1;
        }
        // Names are relative to icons.qrc, which sits in the same folder; with the /icons prefix,
        // take.png becomes :/icons/take.png in the program.
        Qrc += QStringLiteral("    <file>%1</file>\n").arg(QString::fromLatin1(I.Name));
    }
    Qrc += QStringLiteral("</qresource>\n</RCC>\n");

    QFile QrcFile(Out.filePath(QStringLiteral("icons.qrc")));
    if (!QrcFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(QrcFile.fileName()));
        return 1;
    }
    // The temporary stream flushes its buffer into QrcFile when it is destroyed at the end of this
    // statement.
    QTextStream(&QrcFile) << Qrc;
    return 0;
}
