// The timeline of a unit view: a bar over a clip's running time with trim
// points and a play head, driven by the view in milliseconds remaining.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

// What the bar shows of a clip; a widget's last whole paint keeps a copy to compare with.
struct PlayHeadTimes
{
    // Elapsed milliseconds since the clip's start, except TRT.
    int32_t TRT = 0;
    int32_t Head = 0;
    int32_t TrimStart = 0;
    int32_t TrimEnd = 0;

    int32_t HoverXCoord = -1;
    bool ShowPlayHead = false;

    bool operator==(const PlayHeadTimes& Other) const;
};

class PlayHeadWidget : public QWidget, private PlayHeadTimes
{
    Q_OBJECT

public:
    // X offsets within the bar.
    struct GrabberPositions
    {
        int TrimStart = 0;
        int TrimEnd = 0;
        int PlayHead = 0;
    };

    // Widget coordinates.
    struct GrabberRects
    {
        QRect TrimStart;
        QRect TrimEnd;
        QRect PlayHead;
    };

    explicit PlayHeadWidget(QWidget* Parent);
    ~PlayHeadWidget() override;

    // All times here are milliseconds remaining to the clip's end.
    void SetTRT(int32_t TRT);
    void SetBaseTimes(int32_t TRT, int32_t Timecode);
    void SetTrim(int32_t Start, int32_t End);
    int32_t GetHead() const;
    bool isSliderDown() const;
    void SetShowPlayHead(bool Show);
    int NormalizeXCoord(int X) const;

signals:
    void ScrubBarMoved(int32_t NewHead);
    void TrimStartMoved(int32_t NewStart);
    void TrimEndMoved(int32_t NewEnd);
    void SeekLeft();
    void SeekRight();
    void ResetTrim();

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void paintEvent(QPaintEvent* Event) override;

private slots:
    void OnRightClick(const QPoint& LocalPos);

private:
    friend class TestPlayHeadWidget;

    QRect BuildBarDimensions() const;
    std::array<int, 3> BuildScrubPos() const;
    GrabberPositions BuildGrabberPositions() const;
    std::unique_ptr<GrabberRects> BuildGrabberRects() const;
    // Elapsed ms at a widget x, not limited to the clip.
    int32_t TimeAtX(int X) const;
    bool HasTimeBase() const;

    // What a paint of the whole widget shows.
    struct Picture : PlayHeadTimes
    {
        QSize Size;
        bool operator==(const Picture& Other) const;
    };
    Picture CurrentPicture() const;
    // The head's picture and the bar where the played part ends, for a head at AtHead.
    QRect HeadArea(int32_t AtHead) const;
    // A setter's repaint: at once for what differs now, and again once the caller is done, so
    // that a head shown or hidden right after the setter is painted as well.
    void RepaintChanges();
    // Asks for a repaint of what differs from the picture shown: nothing, the way the head went, or all.
    void RepaintDifferences();

    void DrawBarPortions();
    void DrawGrabbers();
    void DrawHoverTimeCode();
    QString HoverTimeText() const;

    void ProcessDirectSeek(const QPoint& Pos);
    void SetHoverTimeCode(const QPoint* Pos, const QRect* Base);

    void OnTrimStartClick(int Time);
    void OnTrimEndClick(int Time);
    void OnSeekClick(int Time);

    int BarHeight;
    int TrimHandleSize;
    int HeadHandleSize;
    int XMargin;
    int YTopMargin;
    int YBottomMargin;

    // The last picture painted whole, with the head where the pending repaints put it; a time
    // code that only moves the head then repaints just its way, not the whole antialiased bar.
    Picture Shown;
    bool HasShown = false;
    bool RecheckPending = false;

    bool TrimStartDown = false;
    bool TrimEndDown = false;
    bool PlayHeadDown = false;

    QColor ElapsedTimeColor;
    QColor AheadTimeColor;
    QColor UnusedTimeColor;
    QColor BorderColor;
    QColor HoverBoxColor;
};
