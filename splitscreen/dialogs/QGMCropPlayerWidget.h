#pragma once

#include "player/QBasePlayWidget.h"
#include "player/QBaseVideoWindow.h"
#include "splitscreen/QGMSSPlayerWidget.h"

#include <QSize>

class QGMCropBorderFrame;

// The crop pane: a video window that passes its mouse on and reports where its picture lies.
class QGMCropVideoWindow : public QBaseVideoWindow
{
    Q_OBJECT
public:
    explicit QGMCropVideoWindow(QWidget *parent = nullptr);
    // The picture aspect: the video rectangle is the largest of that aspect centred in the pane.
    void setVideoAspect(const QSize &aspect);

signals:
    void emitMousePressEvent(QMouseEvent *event);
    void emitMouseMoveEvent(QMouseEvent *event);
    void emitMouseReleaseEvent(QMouseEvent *event);
    void emitVideoWidgetRectChange(QRect rect);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// Two panes side by side on one file player: the left shows the cropped picture (the player's main window),
// the right the whole picture (its second window) under the crop overlay.
class QGMCropPlayerWidget : public QBasePlayWidget
{
    Q_OBJECT
public:
    explicit QGMCropPlayerWidget(QWidget *parent = nullptr);
    ~QGMCropPlayerWidget() override;

    bool openMedia(const QString &path, int width, int height);
    QGMCropVideoWindow *rightPane() const { return m_rightPane; }
    QBaseVideoWindow *leftPane() const;
    QGMCropBorderFrame *cropOverlay() const { return m_overlay; }
    void setHandleImage(const QString &path);
    QSize openSize() const { return m_openSize; }
    QSize previewAspect() const { return m_previewAspect; }
    // Puts the overlay exactly over the right pane, in global coordinates.
    void placeOverlay();
    void fitVideoWindows() override;

public slots:
    void previewResolutionChange(QSize aspect);

protected:
    void updateDrawLayout() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow(QWidget *window);

    QWidget *m_watchedWindow = nullptr;
    QGMCropVideoWindow *m_rightPane = nullptr;
    QGMCropBorderFrame *m_overlay = nullptr;
    QSize m_openSize;
    QSize m_previewAspect;
};

// The crop editor's play bar: the split-screen player's controls in a single row.
class QGMCropPlayControl : public QGMSSPlayControl
{
    Q_OBJECT
public:
    explicit QGMCropPlayControl(QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
