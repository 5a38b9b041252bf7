#pragma once

// The visible resource library: one page per category beside the tag widget. The media category gets the media
// bin's page, every other category the downloadable-resource page; a category with sub-categories a nested
// template widget with a tab strip. Also answers the text-combiner and default-text lookups of the editor.

#include "library/views/QGMTMBasePanelWidget.h"

class QGMTMBaseDataPreviewWidget;
class QGMTMBaseManager;
class QGMTMCommonDataPreviewWidget;
class QGMTMIObjectData;
class QGMTMMediaPreviewWidget;

class QGMTMTemplateWidget : public QGMTMBasePanelWidget
{
    Q_OBJECT
public:
    explicit QGMTMTemplateWidget(QWidget *parent = nullptr);
    ~QGMTMTemplateWidget() override;

    QGMTMMediaPreviewWidget *mediaPreviewWidget() const { return m_mediaPage; }
    // The background category's page, also when that category sits in a group (depth first); null without one.
    QGMTMCommonDataPreviewWidget *backgroundPreviewWidget() const;

signals:
    void emitLoadingMediaFile(const QGMTMResourceList &resources);
    void emitMediaRecorder();

public slots:
    void retranslate() override;
    void setViewData(QGMTMBaseNode *node) override;
    void setSelectTag(int index);
    void addTextCombinerItem(const QString &name);
    QString getTextCombinerCustomFolder();
    QString createTextCombinerConfig(const QString &name);
    bool saveTextCombinerConfig(const QString &name, QGMTMIObjectData *data);
    QGMTMIResources *getTextDefaultResources();
    // A split-screen layout became current: its background goes to the "Customize Color" entry (when the
    // background page lists it) and the layout with the background page's current item is announced.
    void splitScreenCurrentIndex(QGMTMIResources *resource);

protected:
    QGMTMBasePanelWidget *createPanelWidget(QGMTMBaseNode *child) override;
    void addPreviewWidget(QWidget *page) override;
    QWidget *createPreviewWidget(QGMTMBaseNode *child) override;

private:
    // The page of the first category whose manager reports the type bit, nested panels searched depth first.
    QGMTMBaseDataPreviewWidget *findPageByType(int typeBit) const;
    QGMTMBaseManager *textCombinerManager() const;
    QWidget *createMediaPage(QGMTMBaseNode *child);
    static void styleListWidget(QGMTMBaseDataPreviewWidget *page, int typeBit);
    static void styleTableWidget(QGMTMBaseDataPreviewWidget *page, int typeBit);

    QGMTMMediaPreviewWidget *m_mediaPage = nullptr;
    QGMTMCommonDataPreviewWidget *m_backgroundPage = nullptr;
};
