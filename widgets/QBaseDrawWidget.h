#pragma once

// Program-drawn window frame: background, title, dragging by the title band,
// resizing on the border bands, maximise/restore. The mix-in has no Qt base and
// serves the QWidget it is given; QGMWidget, QGMDialog and QGMMainWindow combine
// it with a Qt class and forward their events to it.

#include <functional>
#include <QColor>
#include <QImage>
#include <QMargins>
#include <QPainterPath>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QtPlugin>

class QEvent;
class QMouseEvent;
class QPainter;
class QWidget;

// Image helpers shared by every image-drawn control.
void drawImagePart(QPainter *painter, const QRect &target, const QRect &source, const QImage *image);
void drawPixmapPart(QPainter *painter, const QRect &target, const QRect &source, const QPixmap *pixmap);
// Fixed corners, stretched edges and centre; without ninePart the image is stretched whole.
void drawImageNinePatch(QPainter *painter, const QRect &target, const QImage *image, bool ninePart);
// True where a translucent window's transparent pixels would come out opaque (an X11 screen without a
// compositing manager): such windows are cut to what they paint.
bool translucentWindowsNeedShape();
// Cuts the window to the pixels that the painting, done on a transparent picture of its size, covers at least half.
void cutWindowToPainting(QWidget *window, const std::function<void(QPainter *)> &paint);
QPainterPath roundedRectPath(double x, double y, double w, double h, double radius);

class QBaseDrawWidget
{
public:
    enum Mode { MainWindowMode = 0, DialogMode = 1, ChildWidgetMode = 2 };
    enum ResizeArea {
        AreaNone = 0, AreaLeft = 1, AreaTopLeft = 2, AreaTop = 3, AreaTopRight = 4,
        AreaRight = 5, AreaBottomRight = 6, AreaBottom = 7, AreaBottomLeft = 8
    };

    QBaseDrawWidget(QWidget *widget, int mode);
    virtual ~QBaseDrawWidget();

    void setBackgroundImage(const QImage &image, bool resizable);
    void setBackgroundImageFile(const QString &path, bool resizable);
    void setBackgroundCorners(int tlw, int tlh, int trw, int trh, int blw, int blh, int brw, int brh);
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const;
    void setTitleIconFile(const QString &path);
    void setTitleIconRect(int x1, int y1, int x2, int y2);
    QRect titleIconRect() const;
    void setTitleText(const QString &text);
    QString titleText() const;
    void setTitleTextRect(int x1, int y1, int x2, int y2);
    void setTitleAlignment(int alignment);
    void setTitleBarHeight(int height);
    int titleBarHeight() const;
    void setResizeBorderWidth(int width);
    void setResizeFlags(int flags);
    int resizeFlags() const;
    void setFrameMargins(int left, int top, int right, int bottom);
    void setFrameMargin(int margin);
    QMargins frameMargins() const;
    bool isMaximized() const;
    int resizeArea() const;
    QWidget *drawWidget() const;
    QRect paintRect() const;
    void centerWidget(QWidget *other);

    virtual void updateDrawLayout();
    virtual void showMaxRestore();
    virtual void setResizeCursor(int area);
    virtual void pickResizeArea(QMouseEvent *event);
    virtual void resizeByArea(QMouseEvent *event);
    virtual void drawTitleIcon(QPainter *painter);
    virtual void drawTitleText(QPainter *painter);

    // Event entry points, called by the window bases after the Qt handler.
    void beginDrag(QMouseEvent *event);
    void handleMouseMove(QMouseEvent *event);
    void endDrag(QMouseEvent *event);
    void handleDoubleClick(QMouseEvent *event);
    void cancelDrag();
    void paintFrame();
    void onShowOrResize();
    bool handleHoverEvent(QEvent *event);

private:
    struct Private;
    Private *d;
    bool visibleChildUnder(const QPoint &pos) const;
    void paintBackground(QPainter *painter);
    void updateWindowShape();

    QBaseDrawWidget(const QBaseDrawWidget &) = delete;
    QBaseDrawWidget &operator=(const QBaseDrawWidget &) = delete;
};

Q_DECLARE_INTERFACE(QBaseDrawWidget, "QBaseDrawWidget")
