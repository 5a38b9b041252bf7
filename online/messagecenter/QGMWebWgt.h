#pragma once

#include "widgets/QGMWidget.h"

#include <QUrl>

class QWebEngineView;
class QWebEnginePage;

// The page host of the message centre: a web view without context menu or drops, whose page may not reach local
// files. Links that open a new window go to the desktop's browser when they are http, https or mailto; pages whose
// certificate does not verify (system CAs and the CA-file setting, host name included) fail to load.
class QGMWebWgt : public QGMDialog
{
    Q_OBJECT
public:
    explicit QGMWebWgt(QWidget *parent = nullptr);
    ~QGMWebWgt() override;

    void setUrl(const QString &url) { m_url = url; }
    QString url() const { return m_url; }
    void navigate();
    QWebEngineView *view() const { return m_view; }
    // The schemes handed to the desktop.
    static bool isDesktopScheme(const QUrl &url);
    // Whether the browser behind the view can start in this process: as root it ends the whole process unless its
    // sandbox was switched off (QTWEBENGINE_DISABLE_SANDBOX set, or --no-sandbox among its flags or the arguments).
    static bool canStartBrowser();

signals:
    void emitFinish(bool ok);

public slots:
    void loadFinishSlot(bool ok);
    void loadError();
    void openNewWindow(const QUrl &url);

private:
    QString m_url;
    bool m_loadFailed = false;
    bool m_awaitingLoad = false;
    QWebEngineView *m_view = nullptr;
};
