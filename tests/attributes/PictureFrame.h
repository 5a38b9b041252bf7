// Helpers of the picture-side attribute tests: the preview frame as pixels, and the user's ways of
// editing a row (typing into a box, dragging a slider, picking a combo box entry).
#pragma once

#include "attributes/QBaseMediaControl.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMSpinBox.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QtTest>

struct Pixel
{
    int b = 0, g = 0, r = 0, a = 0;
    int sum() const { return r + g + b; }
};

// A rendered preview frame of packed B, G, R, A rows.
struct Frame
{
    QByteArray data;
    int width = 0;
    int height = 0;
    Pixel at(int x, int y) const
    {
        const auto *p = reinterpret_cast<const uchar *>(data.constData()) + (y * width + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    }
    bool isNull() const { return data.isEmpty(); }
    QImage image() const
    {
        return QImage(reinterpret_cast<const uchar *>(data.constData()), width, height, width * 4,
                      QImage::Format_ARGB32)
            .copy();
    }
    // Kept under test-output for a look.
    bool save(const QString &name) const
    {
        const QString dir = QStringLiteral(CB_BINARY_DIR "/test-output");
        QDir().mkpath(dir);
        return image().save(dir + QLatin1Char('/') + name);
    }
};

inline QString describe(const Pixel &p)
{
    return QStringLiteral("(%1,%2,%3)").arg(p.r).arg(p.g).arg(p.b);
}

// A drag step with the left button held (QTest's move only places the cursor).
inline void dragMove(QWidget *widget, const QPoint &pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Types a value into a box and leaves it, as the user's next click elsewhere does.
inline bool typeInto(QAbstractSpinBox *box, const QString &text, QWidget *elsewhere)
{
    box->setFocus();
    if (!QTest::qWaitFor([box] { return box->hasFocus(); }))
        return false;
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    elsewhere->setFocus();
    return QTest::qWaitFor([box] { return !box->hasFocus(); });
}

// Presses on the slider at the position whose value comes nearest to target, drags there and releases;
// returns the value reached (the slider's pixels may not land on the target exactly).
inline int dragSliderTo(QSliderCtrl *ctrl, int target, QPoint *where = nullptr)
{
    QGMBaseSlider *slider = ctrl->slider();
    const int usable = slider->usableLength();
    const double span = slider->maximum() - slider->minimum();
    const int offsetOfRange = int(slider->minimum()) - ctrl->spinBox()->minimum();
    auto valueAt = [&](int o) { return int(slider->minimum() + span * o / usable) - offsetOfRange; };
    int best = 0;
    for (int o = 0; o <= usable; ++o) {
        if (qAbs(valueAt(o) - target) < qAbs(valueAt(best) - target))
            best = o;
    }
    const QPoint at(slider->startMargin() + best, slider->height() / 2);
    if (where)
        *where = at;
    QTest::mousePress(slider, Qt::LeftButton, {}, at);
    dragMove(slider, at);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    return ctrl->value();
}
