/*
 * Keeps the working screen and the primary screen in one static state shared by the getters and
 * setters. The first read of the working screen picks the one under the pointer unless a setter
 * has stored something before. updateCurrentScreen writes only to the references it is given.
 */
#include "recorder/capture/devices/CurrentScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

struct ScreenState
{
    QRect rect;
    QString name;
    QRect primary;
};

ScreenState &state()
{
    static ScreenState s;
    return s;
}

void chooseOnFirstUse()
{
    ScreenState &s = state();
    // Passing the state's own fields stores the choice directly. With no screen at all they stay
    // unset, and the next read tries again.
    if (s.name.isEmpty() && s.rect.isNull())
        updateCurrentScreen(s.rect, s.name);
}

} // namespace

void updateCurrentScreen(QRect &rect, QString &name)
{
    const QPoint cursor = QCursor::pos();
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(cursor)) {
            rect = screen->geometry();
            name = screen->name();
            return;
        }
    }
    if (QScreen *primary = QGuiApplication::primaryScreen()) {
        rect = primary->geometry();
        name = primary->name();
    }
}

QRect currentScreenRect()
{
    chooseOnFirstUse();
    return state().rect;
}

QString currentScreenName()
{
    chooseOnFirstUse();
    return state().name;
}

void setCurrentScreenRect(const QRect &rect)
{
    state().rect = rect;
}

void setCurrentScreenName(const QString &name)
{
    state().name = name;
}

QRect primaryScreenRect()
{
    // A null rectangle counts as not set, so storing one makes the next call ask the toolkit
    // again.
    if (state().primary.isNull() && QGuiApplication::primaryScreen())
        state().primary = QGuiApplication::primaryScreen()->geometry();
    return state().primary;
}

void setPrimaryScreenRect(const QRect &rect)
{
    state().primary = rect;
}
