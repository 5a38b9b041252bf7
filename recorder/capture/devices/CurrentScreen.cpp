#include "recorder/capture/devices/CurrentScreen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {

struct ScreenState
{
    bool chosen = false;
    QRect rect;
    QString name;
    QRect primary;
};

ScreenState &state()
{
    static ScreenState s;
    return s;
}

void chooseFirstScreen()
{
    ScreenState &s = state();
    if (s.chosen)
        return;
    s.chosen = true;
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        s.rect = screen->geometry();
        s.name = screen->name();
    }
}

} // namespace

QRect currentScreenRect()
{
    chooseFirstScreen();
    return state().rect;
}

QString currentScreenName()
{
    chooseFirstScreen();
    return state().name;
}

void setCurrentScreenRect(const QRect &rect)
{
    state().chosen = true;
    state().rect = rect;
}

void setCurrentScreenName(const QString &name)
{
    state().chosen = true;
    state().name = name;
}

QRect primaryScreenRect()
{
    if (state().primary.isNull() && QGuiApplication::primaryScreen())
        state().primary = QGuiApplication::primaryScreen()->geometry();
    return state().primary;
}

void setPrimaryScreenRect(const QRect &rect)
{
    state().primary = rect;
}
