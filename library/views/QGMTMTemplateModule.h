#pragma once

// The one object through which the work area owns and drives the resource library: the category tree's manager
// and the template widget beside its tag table, the library's start-up settings and the media bin's calls. The
// widget's user requests leave as this object's signals.

#include "library/views/QGMTMBaseViewWidget.h"

#include <QObject>
#include <QString>
#include <QStringList>

class QGMTMTemplateManager;
class QGMTMTemplateWidget;

class QGMTMTemplateModule : public QObject
{
    Q_OBJECT
public:
    explicit QGMTMTemplateModule(QObject *parent = nullptr);
    ~QGMTMTemplateModule() override;

    QGMTMTemplateWidget *templateWidget() const { return m_templateWidget; }
    QGMTMTemplateManager *templateManager() const { return m_templateManager; }

    void setCommonDragMimeType(const QString &format);
    void setTransitionsDragMimeType(const QString &format);
    void setBehaviourAniDragMimeType(const QString &format);
    void setKeyframeMotionDragMimeType(const QString &format);
    void setHeadTailDragMimeType(const QString &format);
    void setImportFormats(const QString &extensions, const QString &filter);
    void setLibraryTempPath(const QString &folder);
    void setPreviewFactor(int factor);
    void setLanguageCode(const QString &code);
    void initConfigData(const QString &configFile, const QString &stockUrl);
    void loadingMediaFile(const QString &path, bool showDialogs);
    void loadingMediaFiles(const QStringList &paths, bool showDialogs);
    void resetMediaModule();

signals:
    void emitLoadingMediaFile(const QGMTMResourceList &resources);
    void emitMediaRecorder();
    void emitPreviewPlayer(QGMTMIResources *resource);
    void emitAddTimeline(QGMTMIResources *resource);
    void emitAddTimeline(const QGMTMResourceList &resources);
    void emitSilenceSplitToTimeline(QGMTMIResources *resource);

public slots:
    void loadingConfigData(const QString &configFile, const QString &stockUrl);
    void refreshAllData();

private:
    QGMTMTemplateWidget *m_templateWidget = nullptr;
    QGMTMTemplateManager *m_templateManager = nullptr;
    int m_tagIndex = 0;
    QString m_configFile;
    QString m_stockUrl;
};
