#pragma once

#include <QFont>
#include <QMargins>
#include <QString>

// Product texts, bar heights, margins and font that the program hands to the
// widget library once at start-up, before any dialog is built.
class QGMAppInfo
{
public:
    static QGMAppInfo *instance();
    // The next instance() starts again from the defaults.
    static void destroyInstance();

    QString productName() const;
    void setProductName(const QString &name);
    QString productTitle() const;
    void setProductTitle(const QString &title);
    QString programName() const;
    void setProgramName(const QString &name);
    QString subFolderName() const;
    void setSubFolderName(const QString &name);

    void setBarHeights(int titleBar, int buttonBar);
    int titleBarHeight() const;
    int buttonBarHeight() const;
    void setContentMargins(int margin);
    QMargins contentMargins() const;
    void setFont(const QFont &font);
    QFont font() const;

private:
    struct Private;
    QGMAppInfo();
    ~QGMAppInfo();
    QGMAppInfo(const QGMAppInfo &) = delete;
    QGMAppInfo &operator=(const QGMAppInfo &) = delete;

    Private *d;
};
