#pragma once

// Drawing mix-in of check-box-like controls: an indicator image chosen by the
// check state (enabled look in the left half, disabled look in the right half
// when the images hold two frames), then the owner's text.

#include <QRect>
#include <QString>

class QAbstractButton;
class QImage;
class QPainter;

class QGMBaseBoxDraw
{
public:
    enum Kind { CheckBoxKind = 0, RadioButtonKind = 1 };

    QGMBaseBoxDraw(QAbstractButton *owner, int kind);
    virtual ~QGMBaseBoxDraw();

    virtual void drawBox(QPainter *painter);
    virtual void drawDecoration(QPainter *painter);
    virtual void drawBoxText(QPainter *painter);

    // With copy the mix-in keeps its own copies; otherwise the caller keeps the images alive.
    void setBoxImages(const QImage *checked, const QImage *unchecked, const QImage *partlyChecked, bool twoFrames,
                      bool copy);
    void setBoxImageFiles(const QString &checked, const QString &unchecked, const QString &partlyChecked,
                          bool twoFrames);
    void setBoxTextRect(int left, int top, int right, int bottom);
    QRect boxRect() const;
    QRect boxTextRect() const;
    bool hasBoxImage() const;
    void layoutToText();
    void paintBox();

private:
    void releaseImages();

    struct Private;
    Private *d;

    QGMBaseBoxDraw(const QGMBaseBoxDraw &) = delete;
    QGMBaseBoxDraw &operator=(const QGMBaseBoxDraw &) = delete;
};
