#pragma once

#include "widgets/QBackdropCopy.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QString>

class QMouseEvent;

// Only carries the crop rectangle's geometry for the overlay; never shown.
class QGMMediaDashedFrame : public QWidget
{
    Q_OBJECT
public:
    explicit QGMMediaDashedFrame(QWidget *parent = nullptr);
    void setHandleImage(const QString &path) { m_handleImage = path; }
    QString handleImage() const { return m_handleImage; }

private:
    QString m_handleImage;
};

// Translucent window over the crop pane: shades outside the crop, draws thirds, edges and nine handles, and
// passes the mouse on to the crop controller.
class QGMCropBorderFrame : public QDialog
{
    Q_OBJECT
public:
    explicit QGMCropBorderFrame(QWidget *parent = nullptr);

    void setCropRect(const QRect &rect);
    QRect cropRect() const;
    void setHandleImage(const QString &path);
    QString handleImage() const { return m_handleImage; }
    void setHatched(bool hatched);
    bool isHatched() const { return m_hatched; }
    // The widget the window lies over. Without a compositing manager the window's clear pixels would come out
    // black, so it paints a copy of that widget beneath its own drawing.
    void setBackdrop(QWidget *widget);

signals:
    void emitMouseMoveEvent(QMouseEvent *event);
    void emitMousePressEvent(QMouseEvent *event);
    void emitMouseReleaseEvent(QMouseEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    QGMMediaDashedFrame *dashedFrame();

    QGMMediaDashedFrame *m_frame = nullptr;
    QString m_handleImage;
    bool m_hatched = false;
    QBackdropCopy *m_backdrop = nullptr;
};
