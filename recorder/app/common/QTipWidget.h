#pragma once

// A translucent rounded notice ("Press "Esc" to exit Full-Screen Preview") that stays for the show time and
// fades out during its last fade time, one tick interval at a time, then hides. Hiding resets the countdown.

#include <QColor>
#include <QWidget>

class QLabel;
class QTimer;

class QTipWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QTipWidget(QWidget *parent = nullptr);

    void setShowTime(int ms) { m_showTime = ms; }
    void setFadeTime(int ms) { m_fadeTime = ms; }
    void setTickInterval(int ms);
    void setLabelAlpha(int alpha);
    double opacity() const { return m_opacity; }
    int remaining() const { return m_remaining; }
    QLabel *label() const { return m_label; }

public slots:
    void OnTimer();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    QTimer *m_timer;
    int m_showTime = 3000;
    int m_fadeTime = 1000;
    int m_remaining = 3000;
    int m_tickInterval = 200;
    double m_opacity = 1.0;
    QColor m_color{0, 0, 0, 170};
};
