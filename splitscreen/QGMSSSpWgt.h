#pragma once

// The sections of the split-screen attribute form. Each page edits one group of the selected cell's picture or
// sound setting: every user change reads the whole record, converts the control's value, writes the record back
// and signals the host; showing a cell only sets the controls. Each row's reset button brings back the value of
// the cell's fitted setting and is shown while the value differs from it.

#include "splitscreen/QGMSSSettings.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTime>
#include <QWidget>

class QLabel;
class QPainter;
class QGMBaseButton;
class QGMSSBaseMediaControl;
class QGMSSBaseWatermarkInfo;
class QGMSSDateTimeEditCtrl;
class QGMSSFilpCtrl;
class QGMSSPointCtrl;
class QGMSSSliderCtrl;
class QGMSSSplitScreenInfo;

// A titled section: a 40 px header with the title and a line, then its controls one below the other.
class QGMSSBaseWgt : public QWidget
{
    Q_OBJECT
public:
    explicit QGMSSBaseWgt(QWidget *parent = nullptr);
    ~QGMSSBaseWgt() override;

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    QLabel *titleLabel() const { return m_titleLabel; }
    void setFillColor(const QColor &color) { m_fillColor = color; }
    QColor fillColor() const { return m_fillColor; }
    void setLineColor(const QColor &color) { m_lineColor = color; }
    QColor lineColor() const { return m_lineColor; }
    const QList<QWidget *> &controls() const { return m_controls; }

    virtual void drawHeader(QPainter *painter);
    virtual void layoutControls();

protected:
    void addControl(QWidget *control) { m_controls << control; }
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    QString m_title;
    QLabel *m_titleLabel = nullptr;
    int m_headerHeight = 40;
    QList<QWidget *> m_controls;
    QColor m_fillColor = QColor(255, 255, 255);
    QColor m_lineColor = QColor(216, 216, 216);
};

class QGMSSSpWgt : public QGMSSBaseWgt
{
    Q_OBJECT
public:
    explicit QGMSSSpWgt(QWidget *parent = nullptr);

    QGMSSSplitScreenInfo *cell() const { return m_cell; }
    const QGMSSImageSetting &defaultImageSetting() const { return m_defaultImage; }
    const QGMSSAudioSetting &defaultAudioSetting() const { return m_defaultAudio; }
    // Fixes the height to the header plus the visible controls.
    void adjustHeight();

signals:
    void emitSettingFormChanged(QGMSSSplitScreenInfo *cell, bool flag);
    void emitAudioSettingFormChange(QGMSSSplitScreenInfo *cell, bool flag);

public slots:
    // A null cell (or a layer that is no cell) changes nothing.
    virtual void setSplitScreenInfo(QGMSSBaseWatermarkInfo *info);

protected:
    virtual void refreshFromInfo() = 0;
    // A slider row with its range and caption, its reset button wired to onBtnReset.
    QGMSSSliderCtrl *addSlider(const QString &caption, int start, int end, const QString &suffix = QString());
    void wireReset(QGMSSBaseMediaControl *control);
    // Writes the record into the cell and tells the host.
    void commitImage(const QGMSSImageSetting &s);
    void commitAudio(const QGMSSAudioSetting &s);

protected slots:
    virtual void onBtnReset() = 0;

protected:
    QGMSSSplitScreenInfo *m_cell = nullptr;
    QGMSSImageSetting m_defaultImage;
    QGMSSAudioSetting m_defaultAudio;
};

class QGMSSSpImageTransformWgt : public QGMSSSpWgt
{
    Q_OBJECT
public:
    explicit QGMSSSpImageTransformWgt(QWidget *parent = nullptr);

    QGMSSFilpCtrl *flipControl() const { return m_flip; }
    QGMSSSliderCtrl *rotateControl() const { return m_rotate; }
    QGMSSPointCtrl *positionControl() const { return m_position; }
    QGMSSSliderCtrl *scaleControl() const { return m_scale; }
    QGMSSDateTimeEditCtrl *splitTimeControl() const { return m_splitTime; }

public slots:
    void onHorFilp();
    void onVerFilp();
    void onRotate(int value);
    void onScale(double value);
    void onPosition(double);
    void onTimeChanged(const QTime &time);

protected:
    void refreshFromInfo() override;
    void onBtnReset() override;

private:
    void showPosition(const QGMSSImageSetting &s);
    void showScale(const QGMSSImageSetting &s);
    void showSplitTime(const QGMSSImageSetting &s);
    void showResetButtons(const QGMSSImageSetting &s);
    // pos_x, pos_y from the centre offsets the X and Y boxes show, for the size s has.
    void placeFromBoxes(QGMSSImageSetting &s) const;
    void connectEditors(bool on);

    QGMSSFilpCtrl *m_flip = nullptr;
    QGMSSSliderCtrl *m_rotate = nullptr;
    QGMSSPointCtrl *m_position = nullptr;
    QGMSSSliderCtrl *m_scale = nullptr;
    QGMSSDateTimeEditCtrl *m_splitTime = nullptr;
};

class QGMSSSpCompositingWgt : public QGMSSSpWgt
{
    Q_OBJECT
public:
    explicit QGMSSSpCompositingWgt(QWidget *parent = nullptr);

    QGMSSSliderCtrl *opacityControl() const { return m_opacity; }
    QGMSSSliderCtrl *denoiseControl() const { return m_denoise; }
    QGMSSSliderCtrl *sharpnessControl() const { return m_sharpness; }

public slots:
    void onSliderChange(double value);

protected:
    void refreshFromInfo() override;
    void onBtnReset() override;

private:
    void show(const QGMSSImageSetting &s);

    QGMSSSliderCtrl *m_opacity = nullptr;
    QGMSSSliderCtrl *m_denoise = nullptr;
    QGMSSSliderCtrl *m_sharpness = nullptr;
};

class QGMSSSpColorEffectWgt : public QGMSSSpWgt
{
    Q_OBJECT
public:
    explicit QGMSSSpColorEffectWgt(QWidget *parent = nullptr);

    QGMSSSliderCtrl *brightnessControl() const { return m_brightness; }
    QGMSSSliderCtrl *saturationControl() const { return m_saturation; }
    QGMSSSliderCtrl *contrastControl() const { return m_contrast; }
    QGMSSSliderCtrl *hueControl() const { return m_hue; }

public slots:
    void onSliderChange(int value);

protected:
    void refreshFromInfo() override;
    void onBtnReset() override;

private:
    void show(const QGMSSImageSetting &s);

    QGMSSSliderCtrl *m_brightness = nullptr;
    QGMSSSliderCtrl *m_saturation = nullptr;
    QGMSSSliderCtrl *m_contrast = nullptr;
    QGMSSSliderCtrl *m_hue = nullptr;
};

class QGMSSSpColorBalanceWgt : public QGMSSSpWgt
{
    Q_OBJECT
public:
    explicit QGMSSSpColorBalanceWgt(QWidget *parent = nullptr);

    QGMSSSliderCtrl *redControl() const { return m_red; }
    QGMSSSliderCtrl *blueControl() const { return m_blue; }
    QGMSSSliderCtrl *greenControl() const { return m_green; }

public slots:
    void onSliderChange(double value);

protected:
    void refreshFromInfo() override;
    void onBtnReset() override;

private:
    void show(const QGMSSImageSetting &s);

    QGMSSSliderCtrl *m_red = nullptr;
    QGMSSSliderCtrl *m_blue = nullptr;
    QGMSSSliderCtrl *m_green = nullptr;
};

class QGMSSSpAudioWgt : public QGMSSSpWgt
{
    Q_OBJECT
public:
    explicit QGMSSSpAudioWgt(QWidget *parent = nullptr);

    QGMSSSliderCtrl *volumeControl() const { return m_volume; }

public slots:
    void onVolume(int value);

protected:
    void refreshFromInfo() override;
    void onBtnReset() override;

private:
    QGMSSSliderCtrl *m_volume = nullptr;
};
