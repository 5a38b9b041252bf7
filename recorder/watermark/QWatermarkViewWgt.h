#pragma once

// The watermark editor's preview: a picture of the recorded area's shape on a transparent (checkerboard),
// light or dark ground, with the working items drawn by its own painter, redrawn at most every 50 ms, and
// a full-screen mode.

#include "widgets/QGMWidget.h"

#include <QImage>
#include <QPointer>

class QGestureEditWindow;
class QTimer;
class QTipWidget;
struct ImageWatermarkSettings;
struct TextWatermarkSettings;

class QWatermarkPainter;

namespace recorder {

class QWatermarkViewWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QWatermarkViewWgt(QWidget *parent = nullptr);
    ~QWatermarkViewWgt() override;

    void setTextItem(TextWatermarkSettings *item);
    void setImageItem(ImageWatermarkSettings *item);
    QSize previewSize() const;
    QImage previewImage() const { return m_preview ? *m_preview : QImage(); }
    QWatermarkPainter *painter() const { return m_painter; }
    int backgroundMode() const { return m_mode; }
    bool isFullScreenPreview() const { return m_fullScreen; }
    int redrawCount() const { return m_redraws; }
    QTipWidget *tip() const { return m_tip; }

    void setGestureWidget(QGestureEditWindow *window);
    void setBackgroundMode(int mode);
    void setFullScreen(bool on);
    bool rebuildPreview(bool fullScreen);

public slots:
    void OnUpdateGestureOperatorPos();
    void OnNeedUpdate();
    void OnUpdateWatermark();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int m_mode = 0;
    QWatermarkPainter *m_painter = nullptr;
    QImage *m_preview = nullptr;
    QPointer<QGestureEditWindow> m_gesture;
    bool m_fullScreen = false;
    QImage *m_tile = nullptr;
    QImage *m_checkerboard = nullptr;
    QTipWidget *m_tip = nullptr;
    bool m_needRedraw = false;
    QTimer *m_timer = nullptr;
    int m_redraws = 0;
};

} // namespace recorder
