#pragma once

// Small hands for widget tests: a double click as the system reports it, and the visible top-level window of a
// kind (a modal dialog that a test answers from a timer).

#include <QApplication>
#include <QPoint>
#include <QTest>
#include <QWidget>

// As a hand makes it: press, release, then the second press that the system reports as a double click.
inline void doubleClick(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

template <class T>
T *visibleTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}
