// Test windows of a second process for the window list: each "name:x,y,w,h" argument (a leading "!" makes
// the window frameless) opens a window of its own colour with an icon of the same colour, titled by its name,
// one at a time so that the last is on top. Prints "ready NAME WINID" once a window is exposed.

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstdio>

class TestWindow : public QWidget
{
public:
    TestWindow(const QString &name, const QColor &colour) : m_name(name), m_colour(colour)
    {
        setWindowTitle(name);
        QPixmap icon(16, 16);
        icon.fill(colour);
        setWindowIcon(QIcon(icon));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), m_colour);
        if (!m_ready) {
            m_ready = true;
            std::printf("ready %s %llu\n", qPrintable(m_name), static_cast<unsigned long long>(winId()));
            std::fflush(stdout);
        }
    }

private:
    QString m_name;
    QColor m_colour;
    bool m_ready = false;
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QColor colours[] = {QColor(200, 60, 60), QColor(60, 200, 60), QColor(60, 60, 200), QColor(200, 200, 60),
                              QColor(60, 200, 200)};
    int index = 0;
    for (QString argument : app.arguments().mid(1)) {
        const bool frameless = argument.startsWith(QLatin1Char('!'));
        if (frameless)
            argument.remove(0, 1);
        const QString name = argument.section(QLatin1Char(':'), 0, 0);
        const QStringList numbers = argument.section(QLatin1Char(':'), 1).split(QLatin1Char(','));
        if (numbers.size() != 4)
            return 2;
        auto *window = new TestWindow(name, colours[index++ % 5]);
        if (frameless)
            window->setWindowFlag(Qt::FramelessWindowHint);
        window->setGeometry(numbers[0].toInt(), numbers[1].toInt(), numbers[2].toInt(), numbers[3].toInt());
        window->show();
        QTimer timer;
        timer.setSingleShot(true);
        QEventLoop wait;
        QObject::connect(&timer, &QTimer::timeout, &wait, &QEventLoop::quit);
        timer.start(300);
        wait.exec();
    }
    return app.exec();
}
