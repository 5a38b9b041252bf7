#pragma once

#include "widgets/QGMWidget.h"

#include <QFont>
#include <QImage>
#include <QRect>

class QTimer;

// The small window that follows the pointer during a drag out of a library view: the current item's thumbnail in
// a frame, with a count badge when several items travel. The system drag itself carries an invisible pixmap. There
// is one such window per process; it never takes mouse input, so a drop lands on the widget below it.
class QGMTMMotionIconForm : public QGMDialog
{
    Q_OBJECT
public:
    explicit QGMTMMotionIconForm(QWidget *parent = nullptr);
    ~QGMTMMotionIconForm() override;

    static void setIconEnabled(bool enabled);
    static bool isIconEnabled();
    // Null while switched off; else the one window, made on first use with the parent.
    static QGMTMMotionIconForm *instance(QWidget *parent = nullptr);
    // Switches the icon off and deletes the window.
    static void destroyIcon();

    // A null image is refused and the old one stays.
    bool setIconImage(const QImage &image);
    QImage iconImage() const { return m_image; }
    void setCount(int count);
    int count() const { return m_count; }
    // Follows the pointer every 10 ms from now on and shows the window while the icon is switched on.
    void startFollow();
    void stopFollow();
    // The badge text for a count: empty for one item or none.
    static QString badgeText(int count);
    // Where the badge of that text sits in a window rectangle.
    static QRect badgeRect(const QRect &window, const QString &text);
    static QFont badgeFont();

public slots:
    void onTimeout();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void centreOnPointer();

    QTimer *m_followTimer = nullptr;
    QImage m_image;
    int m_count = 0;
};
