#pragma once

#include "widgets/QBackdropCopy.h"

// The frameless, translucent window that the preview keeps over its picture and in which the
// transform handles live. It owns the overlay widget and the gesture manager, wires them together and
// joins them to a gesture subject, converting between the subject's GestureItem values and the
// manager's settings. The overlay always shows the canvas at the project's aspect ratio.

#include "player/QBaseGestureSubject.h"
#include "player/QGMGOGestureSetting.h"

#include <QDialog>
#include <QPointer>

class QGMGOGestureManager;
class QGMGOGestureWidget;

class QGestureEditWindow : public QDialog
{
    Q_OBJECT
public:
    explicit QGestureEditWindow(QWidget *parent = nullptr);
    ~QGestureEditWindow() override;

    // Binds the subject (none: nothing). Binding again adds the connections again.
    void bindGestureWidget(QBaseGestureSubject *subject);
    QBaseGestureSubject *gestureSubject() const { return m_subject; }
    QGMGOGestureManager *gestureManager() const { return m_manager; }
    QGMGOGestureWidget *gestureWidget() const { return m_overlay; }
    // The widget this window lies over. Without a compositing manager transparent pixels show black, so the
    // window then paints what that widget shows beneath it, and follows its repaints.
    void setBackdrop(QWidget *widget);

    // Text elements of no width or height are locked: they could not be sized back.
    static QGMGOGestureSetting settingFromGestureItem(const GestureItem &item);
    // The angle is made non-negative once (angle mod 360, or a negative angle plus 360).
    static GestureItem gestureItemFromSetting(const QGMGOGestureSetting &setting);

signals:
    void emitUndo();
    void emitRedo();

public slots:
    void resolutionChange();
    void itemSelectChanged(QList<GestureItem> items);
    void uptateItemRotate(GestureItem item);
    void prohibitOperation(bool hidden);
    void uptateItemGeometry(GestureItem item);
    void mousePressGetGestureDatas();
    void mousePressGetAllGestureDatas();
    void gestureGestureDataChange(QGMGOGestureSetting setting);
    void updateGestureData(QGMGOGestureSetting setting);
    void gestureOperateStart();
    void gestureOperateEnd();
    void deleteSeleteGestureData();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Centres the overlay at the project's aspect ratio; nothing without a resolution.
    void fitOverlay(int resolutionWidth, int resolutionHeight);
    static QList<QGMGOGestureItem> toManagerItems(const QList<GestureItem> &items);

    QPointer<QBaseGestureSubject> m_subject;
    QGMGOGestureWidget *m_overlay = nullptr;
    QGMGOGestureManager *m_manager = nullptr;
    QBackdropCopy *m_backdrop = nullptr;
};
