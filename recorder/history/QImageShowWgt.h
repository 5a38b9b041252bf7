#pragma once

// The history's snapshot viewer: a picture fitted into the view and zoomed around its centre, and
// the bar below it (zoom slider, minus and plus, percentage, full screen). Both keep one zoom factor
// and tell each other without echoing back.

#include "widgets/QGMWidget.h"

#include <QImage>

class QGMBaseButton;
class QGMBaseSlider;
class QGMSpinBox;
class QLabel;

class QImageControlWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QImageControlWgt(QWidget *parent = nullptr);

    // A zoom that came from the view: shown, not emitted.
    void setScale(double factor);
    double scale() const { return m_scale; }

    QGMSpinBox *spinBox() const { return m_sbScale; }
    QGMBaseSlider *slider() const { return m_sliderScale; }
    QGMBaseButton *subButton() const { return m_btnSub; }
    QGMBaseButton *addButton() const { return m_btnAdd; }
    QGMBaseButton *fullScreenButton() const { return m_btnFullScreen; }
    QLabel *scaleLabel() const { return m_labScale; }

    void updateDrawLayout() override;

signals:
    void emitScale(double factor);
    void emitFullScreen();

public slots:
    void OnSliderValChanged(double fraction);
    void OnSpinboxValChanged(int percent);
    void on_m_btnSub_clicked();
    void on_m_btnAdd_clicked();
    void on_m_btnFullScreen_clicked();

private:
    QGMSpinBox *m_sbScale;
    QGMBaseSlider *m_sliderScale;
    QGMBaseButton *m_btnSub;
    QGMBaseButton *m_btnAdd;
    QGMBaseButton *m_btnFullScreen;
    QLabel *m_labScale;
    double m_scale = 1.0;
};

class QImageShowWgt : public QGMWidget
{
    Q_OBJECT
public:
    explicit QImageShowWgt(QWidget *parent = nullptr);

    void setMargins(int left, int top, int right, int bottom);
    void setControl(QImageControlWgt *control);
    // False when the file is not a readable picture (the view is then empty, the zoom unchanged).
    bool setImageFile(const QString &path);

    double scale() const { return m_scale; }
    bool hasImage() const { return !m_image.isNull(); }

signals:
    void emitFullScreen();

public slots:
    void OnSetScale(double factor);
    void OnClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    QImage m_image;
    double m_scale = 1.0; // before the first picture: the picture's own size
    const double m_minScale = 0.01;
    const double m_maxScale = 4.0;
    QImageControlWgt *m_control = nullptr;
};
