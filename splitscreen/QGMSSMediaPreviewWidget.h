#pragma once

// The media column of the split-screen editor: a compact media bin over the work area's own media library object,
// from which pictures and videos are dragged onto the cells. Imports, renames and removals made here reach the main
// media bin through the shared object.

#include "library/views/QGMTMBaseMediaControl.h"
#include "library/views/QGMTMBaseMediaPreviewWidget.h"
#include "library/views/QGMTMMediaListWidget.h"
#include "library/views/QGMTMMediaMenuManager.h"
#include "library/views/QGMTMPreviewTool.h"

class QGMBaseButton;
class QGMTMBaseManager;

// The import button area: one button filling the control.
class QGMSSMediaControl : public QGMTMBaseMediaControl
{
    Q_OBJECT
public:
    explicit QGMSSMediaControl(QWidget *parent = nullptr);

    QRect importButtonRect(QWidget *widget = nullptr) const override;
    QGMBaseButton *importButton() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QGMBaseButton *m_button = nullptr;
};

// The thumbnail list; one item at a time can be selected.
class QGMSSMediaListWidget : public QGMTMMediaListWidget
{
    Q_OBJECT
public:
    explicit QGMSSMediaListWidget(QWidget *parent = nullptr) : QGMTMMediaListWidget(parent) {}

    void setNodeList(const QGMTMDataNodeList *nodes) override;
};

// The item menu without preview, play or timeline entries; the blank area keeps the general menu.
class QGMSSMediaMenuManager : public QGMTMMediaMenuManager
{
    Q_OBJECT
public:
    explicit QGMSSMediaMenuManager(QObject *parent = nullptr) : QGMTMMediaMenuManager(parent) {}

    QGMMenu *updateItemMenu() override;
};

class QGMSSPreviewTool : public QGMTMPreviewTool
{
    Q_OBJECT
public:
    explicit QGMSSPreviewTool(QWidget *parent = nullptr);

public slots:
    QGMMenu *buildTypeMenu(QGMTMTagList &types) override;
};

class QGMSSMediaPreviewWidget : public QGMTMBaseMediaPreviewWidget
{
    Q_OBJECT
public:
    explicit QGMSSMediaPreviewWidget(QWidget *parent = nullptr);

    // The format of the drags the list and the table start.
    void setMimeType(const QString &type);
    QString mimeType() const { return m_mimeType; }
    // Shows the object's items; null is ignored.
    void setMediaLibrary(QGMTMBaseManager *library);
    QGMSSMediaControl *ssMediaControl() const;
    QGMSSPreviewTool *ssPreviewTool() const;

public slots:
    void showDetails(QGMTMDataNode *node) override;
    void loadingThreadFinished(QStringList failures) override;
    void ErrorModelIndexList(const QGMTMDataNodePtrList &nodes) override;

protected:
    QGMTMBaseListWidget *createListWidget() override;

private:
    QString m_mimeType;
};
