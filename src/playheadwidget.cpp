#include "playheadwidget.h"

#include "common.h"

#include <QAction>
#include <QBrush>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaType>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

namespace
{

// Times from a unit can be anything; keep the arithmetic free of overflow.
int32_t Saturate(int64_t Value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(Value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Converts between elapsed and remaining; the formula is the same both ways.
int32_t Flip(int32_t TRT, int32_t Time)
{
    return Saturate(static_cast<int64_t>(TRT) - Time);
}

// Truncates toward zero, bounded so that pixel sums built from it cannot overflow.
int TruncatePixels(double Value)
{
    constexpr double Limit = 1 << 29;
    if (std::isnan(Value))
        return 0;
    return static_cast<int>(std::clamp(Value, -Limit, Limit));
}

QString TimeText(int32_t Milliseconds)
{
    return QTime(0, 0).addMSecs(Milliseconds).toString(Qt::TextDate);
}

} // namespace

PlayHeadWidget::PlayHeadWidget(QWidget* Parent)
    : QWidget(Parent),
      BarHeight(12),
      TrimHandleSize(16),
      HeadHandleSize(20),
      XMargin(16),
      YTopMargin(24),
      YBottomMargin(4),
      ElapsedTimeColor("#AE602C"),
      AheadTimeColor("#949494"),
      UnusedTimeColor("#19232D"),
      BorderColor("#824821"),
      HoverBoxColor("#ffffff")
{
    // The signals carry int32_t by that name; spies and queued connections need it known.
    static const int Int32TypeId = qRegisterMetaType<int32_t>("int32_t");
    Q_UNUSED(Int32TypeId);

    setMinimumHeight(YTopMargin + BarHeight + YBottomMargin);
    setMinimumWidth(64);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &PlayHeadWidget::OnRightClick);
}

PlayHeadWidget::~PlayHeadWidget() = default;

void PlayHeadWidget::SetTRT(int32_t NewTRT)
{
    TRT = NewTRT;
    RepaintChanges();
}

void PlayHeadWidget::SetBaseTimes(int32_t NewTRT, int32_t Timecode)
{
    TRT = NewTRT;
    Head = Flip(TRT, Timecode);
    RepaintChanges();
}

void PlayHeadWidget::SetTrim(int32_t Start, int32_t End)
{
    if (!HasTimeBase())
    {
        std::cerr << "WARNING: Calling SetTrim() requires setting a TRT first! Returning." << std::endl;
        return;
    }
    TrimStart = Flip(TRT, Start);
    TrimEnd = Flip(TRT, End);
    RepaintChanges();
}

bool PlayHeadTimes::operator==(const PlayHeadTimes& Other) const
{
    return TRT == Other.TRT && Head == Other.Head && TrimStart == Other.TrimStart && TrimEnd == Other.TrimEnd &&
           HoverXCoord == Other.HoverXCoord && ShowPlayHead == Other.ShowPlayHead;
}

bool PlayHeadWidget::Picture::operator==(const Picture& Other) const
{
    return Size == Other.Size && PlayHeadTimes::operator==(Other);
}

PlayHeadWidget::Picture PlayHeadWidget::CurrentPicture() const
{
    Picture Now;
    static_cast<PlayHeadTimes&>(Now) = *this;
    Now.Size = size();
    return Now;
}

QRect PlayHeadWidget::HeadArea(int32_t AtHead) const
{
    // As the bar portions and grabbers place the head.
    const QRect Bar = BuildBarDimensions();
    const double Width = Bar.width();
    const double Base = TRT;
    const int TrimHalf1Width = TruncatePixels(TrimStart / Base * Width);
    const int X = Bar.left() + TrimHalf1Width + TruncatePixels(AtHead / Base * Width - TrimHalf1Width);
    const int HeadTop = Bar.top() - (HeadHandleSize - BarHeight) / 2;
    const QRect Grabber(X - HeadHandleSize / 2, HeadTop, HeadHandleSize, HeadHandleSize);
    // Two pixels more all round take in the antialiased border of the bar.
    return Grabber.united(QRect(X, Bar.top(), 1, BarHeight)).adjusted(-2, -2, 2, 2);
}

void PlayHeadWidget::RepaintChanges()
{
    RepaintDifferences();
    if (RecheckPending)
        return;
    RecheckPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            RecheckPending = false;
            RepaintDifferences();
        },
        Qt::QueuedConnection);
}

void PlayHeadWidget::RepaintDifferences()
{
    Picture Now = CurrentPicture();
    if (HasShown && Now == Shown)
        return;
    Now.Head = Shown.Head;
    if (!HasShown || !(Now == Shown))
    {
        update();
        return;
    }
    update(HeadArea(Shown.Head).united(HeadArea(Head)));
    Shown.Head = Head;
}

int32_t PlayHeadWidget::GetHead() const
{
    return Flip(TRT, Head);
}

bool PlayHeadWidget::isSliderDown() const
{
    return PlayHeadDown;
}

void PlayHeadWidget::SetShowPlayHead(bool Show)
{
    ShowPlayHead = Show;
}

int PlayHeadWidget::NormalizeXCoord(int X) const
{
    return X - XMargin;
}

bool PlayHeadWidget::HasTimeBase() const
{
    return TRT > 0;
}

QRect PlayHeadWidget::BuildBarDimensions() const
{
    return QRect(XMargin, YTopMargin, std::max(0, width() - 2 * XMargin), BarHeight);
}

std::array<int, 3> PlayHeadWidget::BuildScrubPos() const
{
    const double Width = BuildBarDimensions().width();
    const double Base = TRT;
    const int TrimHalf1Width = TruncatePixels(TrimStart / Base * Width);
    const int AheadWidth = TruncatePixels((static_cast<double>(TrimEnd) - TrimStart) / Base * Width);
    const int ElapsedWidth = TruncatePixels(Head / Base * Width - TrimHalf1Width);
    return {TrimHalf1Width, AheadWidth, ElapsedWidth};
}

PlayHeadWidget::GrabberPositions PlayHeadWidget::BuildGrabberPositions() const
{
    const auto [TrimHalf1Width, AheadWidth, ElapsedWidth] = BuildScrubPos();
    GrabberPositions Positions;
    Positions.TrimStart = TrimHalf1Width;
    Positions.TrimEnd = TrimHalf1Width + AheadWidth;
    Positions.PlayHead = TrimHalf1Width + ElapsedWidth;
    return Positions;
}

std::unique_ptr<PlayHeadWidget::GrabberRects> PlayHeadWidget::BuildGrabberRects() const
{
    const QRect Bar = BuildBarDimensions();
    const GrabberPositions Positions = BuildGrabberPositions();
    // Each grabber is centred vertically on the bar.
    const int TrimTop = Bar.top() - (TrimHandleSize - BarHeight) / 2;
    const int HeadTop = Bar.top() - (HeadHandleSize - BarHeight) / 2;

    auto Rects = std::make_unique<GrabberRects>();
    // The trim-start grabber ends at its point and the trim-end grabber begins at its point.
    Rects->TrimStart =
        QRect(Bar.left() + Positions.TrimStart - TrimHandleSize, TrimTop, TrimHandleSize, TrimHandleSize);
    Rects->TrimEnd = QRect(Bar.left() + Positions.TrimEnd, TrimTop, TrimHandleSize, TrimHandleSize);
    Rects->PlayHead =
        QRect(Bar.left() + Positions.PlayHead - HeadHandleSize / 2, HeadTop, HeadHandleSize, HeadHandleSize);
    return Rects;
}

int32_t PlayHeadWidget::TimeAtX(int X) const
{
    const int Width = BuildBarDimensions().width();
    if (Width <= 0)
        return 0;
    const double Time = static_cast<double>(NormalizeXCoord(X)) / Width * TRT;
    return static_cast<int32_t>(std::clamp<double>(Time, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

void PlayHeadWidget::DrawBarPortions()
{
    QPainter Painter(this);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBackgroundMode(Qt::OpaqueMode);
    Painter.setPen(BorderColor);
    Painter.setBrush(QBrush(UnusedTimeColor, Qt::SolidPattern));

    const QRect Bar = BuildBarDimensions();
    Painter.drawRect(Bar);
    if (!HasTimeBase())
        return;

    const auto [TrimHalf1Width, AheadWidth, ElapsedWidth] = BuildScrubPos();
    Painter.fillRect(QRect(Bar.left() + TrimHalf1Width, Bar.top(), AheadWidth, BarHeight), AheadTimeColor);
    // The played part starts at the trim start, not at the clip's start.
    if (ShowPlayHead)
        Painter.fillRect(QRect(Bar.left() + TrimHalf1Width, Bar.top(), ElapsedWidth, BarHeight), ElapsedTimeColor);
}

void PlayHeadWidget::DrawGrabbers()
{
    // Loaded on first use and kept for the whole process, shared by every timeline.
    // Held by pointer so that no pixmap outlives the application object's teardown.
    static const QPixmap* const TrimStartIcon = new QPixmap(QStringLiteral(":/icons/trim_start.png"));
    static const QPixmap* const TrimEndIcon = new QPixmap(QStringLiteral(":/icons/trim_end.png"));
    static const QPixmap* const PlayHeadIcon = new QPixmap(QStringLiteral(":/icons/playhead.png"));

    const std::unique_ptr<GrabberRects> Rects = BuildGrabberRects();
    QPainter Painter(this);
    Painter.drawPixmap(Rects->TrimStart, *TrimStartIcon);
    Painter.drawPixmap(Rects->TrimEnd, *TrimEndIcon);
    if (ShowPlayHead)
        Painter.drawPixmap(Rects->PlayHead, *PlayHeadIcon);
}

QString PlayHeadWidget::HoverTimeText() const
{
    if (HoverXCoord < 0 || !HasTimeBase())
        return QString();
    const int32_t Time = TimeAtX(HoverXCoord);
    if (Time < TrimStart || Time > TrimEnd)
        return QStringLiteral("Abs ") + TimeText(Flip(TRT, Time));
    return TimeText(Flip(TrimEnd, Time));
}

void PlayHeadWidget::DrawHoverTimeCode()
{
    const QString Text = HoverTimeText();
    if (Text.isEmpty())
        return;

    QPainter Painter(this);
    Painter.setFont(SizeDefaultFont(7));
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setBackgroundMode(Qt::OpaqueMode);
    Painter.setPen(HoverBoxColor);
    Painter.setBrush(QBrush(HoverBoxColor, Qt::SolidPattern));

    const int BarTop = BuildBarDimensions().top();
    QRect Box = Painter.boundingRect(QRect(HoverXCoord, BarTop, 0, 16), 0, Text);
    // Centred on the pointer, 6 pixels above the bar.
    const int Width = Box.width();
    Box.setLeft(HoverXCoord - Width / 2);
    const int Height = Box.height();
    Box.setTop(BarTop - Height - 6);
    Painter.drawText(Box, 0, Text);
}

void PlayHeadWidget::paintEvent(QPaintEvent* Event)
{
    DrawBarPortions();
    if (HasTimeBase())
    {
        DrawGrabbers();
        DrawHoverTimeCode();
    }
    if ((QRegion(rect()) - Event->region()).isEmpty())
    {
        Shown = CurrentPicture();
        HasShown = true;
    }
}

void PlayHeadWidget::ProcessDirectSeek(const QPoint& Pos)
{
    if (!BuildBarDimensions().contains(Pos))
        return;
    Head = TimeAtX(Pos.x());
    update();
    emit ScrubBarMoved(Flip(TRT, Head));
}

void PlayHeadWidget::SetHoverTimeCode(const QPoint* Pos, const QRect* Base)
{
    if (Pos && Base && Base->contains(*Pos))
    {
        HoverXCoord = Pos->x();
        update();
    }
    else
    {
        // Left for the next repaint, so the text may linger until then.
        HoverXCoord = -1;
    }
}

void PlayHeadWidget::mousePressEvent(QMouseEvent* Event)
{
    if (!(Event->buttons() & Qt::LeftButton) || !HasTimeBase())
        return;

    const QPoint Pos = Event->pos();
    const std::unique_ptr<GrabberRects> Rects = BuildGrabberRects();
    if (Rects->TrimStart.contains(Pos))
        TrimStartDown = true;
    else if (Rects->TrimEnd.contains(Pos))
        TrimEndDown = true;
    // A hidden head can still be grabbed.
    else if (Rects->PlayHead.contains(Pos))
        PlayHeadDown = true;
    else
        ProcessDirectSeek(Pos);
}

void PlayHeadWidget::mouseReleaseEvent(QMouseEvent*)
{
    TrimStartDown = false;
    TrimEndDown = false;
    PlayHeadDown = false;
}

void PlayHeadWidget::mouseMoveEvent(QMouseEvent* Event)
{
    if (!HasTimeBase())
        return;

    const QPoint Pos = Event->pos();
    const QRect Bar = BuildBarDimensions();
    SetHoverTimeCode(&Pos, &Bar);
    if (!Bar.contains(Pos))
        return;

    int32_t Time = std::clamp<int32_t>(TimeAtX(Pos.x()), 0, TRT);
    if (PlayHeadDown)
    {
        if (Time > TrimEnd)
            Time = TrimEnd;
        else if (Time < TrimStart)
            Time = TrimStart;
        Head = Time;
        emit ScrubBarMoved(Flip(TRT, Head));
    }
    update();
}

void PlayHeadWidget::keyPressEvent(QKeyEvent* Event)
{
    // Every key stops here, so none reaches the view behind the timeline.
    Event->accept();
    if (Event->key() == Qt::Key_Left)
        emit SeekLeft();
    else if (Event->key() == Qt::Key_Right)
        emit SeekRight();
}

void PlayHeadWidget::OnRightClick(const QPoint& LocalPos)
{
    if (!HasTimeBase())
        return;

    // Fixed when the menu opens; time codes may move the widget while it is shown.
    const int32_t Time = TimeAtX(LocalPos.x());

    QMenu Menu;
    QAction* AbsItem = Menu.addAction(QStringLiteral("Abs ") + TimeText(Flip(TRT, Time)));
    AbsItem->setEnabled(false);
    Menu.addSeparator();
    QAction* TrimStartItem = Menu.addAction(QStringLiteral("Set trim start here"));
    QAction* TrimEndItem = Menu.addAction(QStringLiteral("Set trim end here"));
    QAction* ResetTrimItem = Menu.addAction(QStringLiteral("Reset trim"));
    QAction* SeekItem = Menu.addAction(QStringLiteral("Seek here"));
    SeekItem->setEnabled(ShowPlayHead && TrimStart <= Time && Time <= TrimEnd);

    // Context objects drop these if the widget goes while the menu is open.
    connect(TrimStartItem, &QAction::triggered, this, [this, Time] { OnTrimStartClick(Time); });
    connect(TrimEndItem, &QAction::triggered, this, [this, Time] { OnTrimEndClick(Time); });
    connect(ResetTrimItem, &QAction::triggered, this, [this] { emit ResetTrim(); });
    connect(SeekItem, &QAction::triggered, this, [this, Time] { OnSeekClick(Time); });

    // The pointer goes to the menu, which shows its own time; a time code left above the bar
    // would stay there for good once the pointer has left the widget through the menu.
    SetHoverTimeCode(nullptr, nullptr);
    update();

    // Nothing of this widget is touched after the modal loop: it may be gone by then.
    Menu.exec(mapToGlobal(LocalPos));
}

void PlayHeadWidget::OnTrimStartClick(int Time)
{
    TrimStart = Time;
    emit TrimStartMoved(Flip(TRT, Time));
}

void PlayHeadWidget::OnTrimEndClick(int Time)
{
    TrimEnd = Time;
    emit TrimEndMoved(Flip(TRT, Time));
}

void PlayHeadWidget::OnSeekClick(int Time)
{
    Head = Time;
    emit ScrubBarMoved(Flip(TRT, Time));
}
