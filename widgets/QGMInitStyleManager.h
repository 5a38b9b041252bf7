#pragma once

#include <QColor>
#include <QMap>
#include <QObject>
#include <QString>

class QWidget;

// Styles one widget: style sheet, palette, fonts, images.
using QGMStyleFunction = void (*)(QWidget *);

// The four colours the program shares with the widget library.
struct QGMStyleColors
{
    QColor windowText{Qt::black}; // window-text and text palette roles
    QColor colorB{Qt::black};     // free for the program
    QColor colorC{Qt::black};     // free for the program
    QColor link{0, 0, 255};       // links in labels
};

// The style functions of one widget type, by tag name.
class QGMBaseControlStyle : public QObject
{
    Q_OBJECT

public:
    explicit QGMBaseControlStyle(QObject *parent = nullptr);

    void setType(int type) { m_type = type; }
    int type() const { return m_type; }
    // A second function for the same tag replaces the first, with a warning.
    void addStyle(const QString &tag, QGMStyleFunction function);
    QGMStyleFunction styleFunction(const QString &tag) const;

private:
    QMap<QString, QGMStyleFunction> m_functions;
    int m_type = 0;
};

// Registry of style functions by widget type and tag, filled by the program
// at start-up before the first dialog is built and only read afterwards. An
// empty tag means "Common". GUI thread only.
class QGMInitStyleManager : public QObject
{
    Q_OBJECT

public:
    static QGMInitStyleManager *instance();
    ~QGMInitStyleManager() override;

    void addStyle(int type, QGMStyleFunction function, QString tag = QString());
    QGMStyleFunction styleFunction(int type, QString tag = QString()) const;
    // Styles the widget with the function registered for type and tag; the
    // note names the caller in the warning when none is registered.
    static bool initStyle(QWidget *wgt, int type, QString tag = QString(), QString note = QString());

    void fillColor(QGMStyleColors &colors) const { colors = m_colors; }
    void setColors(const QGMStyleColors &colors) { m_colors = colors; }

private:
    QGMInitStyleManager();

    QMap<int, QGMBaseControlStyle *> m_styles;
    QGMStyleColors m_colors;
};
