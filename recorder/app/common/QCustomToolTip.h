#pragma once

// A modal frameless tip with a background picture that closes itself 1.5 s after it shows.

#include "widgets/QGMWidget.h"

#include <QSize>

class QLabel;
class QTimer;

class QCustomToolTip : public QGMDialog
{
    Q_OBJECT
public:
    explicit QCustomToolTip(QWidget *parent = nullptr);

    // Shows a tip at pos (background picture, tip sized to it), runs it modally and returns its result.
    static int showCustomToolTip(QWidget *parent, const QPoint &pos, const QString &text,
                                 const QString &background, const QSize &labelSize);

    QLabel *label() const { return m_label; }
    void updateDrawLayout() override;

public slots:
    void onTimer();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QTimer *m_timer;
    QString m_text;
    QLabel *m_label;
    QSize m_size{300, 13};
};
