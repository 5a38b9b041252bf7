#pragma once

#include "library/views/QGMTMBaseViewWidget.h"
#include "library/views/QGMTMPreviewWidget.h"

#include <QList>

class QGMTMBaseNode;
class QGMTMBasePanelTag;

// One group of the library tree: a tag panel with a tag per child and one page per child beside it, of which
// only the chosen child's is shown. A category child gets a library page, a group child a nested panel; the
// pages' resource signals leave through the panel, so one connection to the top panel reaches every page.
class QGMTMBasePanelWidget : public QGMTMPreviewWidget
{
    Q_OBJECT
public:
    explicit QGMTMBasePanelWidget(QWidget *parent = nullptr);
    ~QGMTMBasePanelWidget() override;

    QList<QWidget *> pages() const { return m_pages; }
    QGMTMBasePanelTag *panelTag() const { return m_tag; }
    int alignment() const { return m_alignment; }
    bool isTagHidden() const { return m_tagHidden; }
    int spacing() const { return m_spacing; }
    // Clears the current item in every page (nested panels too) whose category holds the resource.
    void deselectResources(QGMTMIResources *resource);

    void updateDrawLayout() override;

signals:
    void emitPreviewPlayer(QGMTMIResources *resource);
    void emitAddTimeline(QGMTMIResources *resource);
    void emitAddTimeline(const QGMTMResourceList &resources);
    void emitSilenceSplitToTimeline(QGMTMIResources *resource);
    void emitCurrentIndex(QGMTMIResources *resource);
    void emitCurrentIndexAndResourcesList(QGMTMIResources *resource, const QGMTMResourceList &resources);
    void emitCurrentChanged(QGMTMIResources *resource);
    void emitCancelSelected(QGMTMIResources *resource);

public slots:
    void retranslate() override;
    virtual void setViewData(QGMTMBaseNode *node);
    virtual QGMTMBaseNode *viewData() const { return m_node; }
    virtual void clearSelection();
    virtual void setPanelTag(QGMTMBasePanelTag *tag, bool shared);
    virtual void setAlignment(Qt::AlignmentFlag alignment);
    virtual void setHiddenTag(bool hidden);
    virtual void panelSelectedTag(QGMTMBaseNode *node);

protected:
    virtual QGMTMBasePanelWidget *createPanelWidget(QGMTMBaseNode *child);
    // Styles a page after it was made; nothing in the base.
    virtual void addPreviewWidget(QWidget *) {}
    virtual QWidget *createPreviewWidget(QGMTMBaseNode *child);
    // The seven resource signals of a page (a library page or a nested panel) leave through this panel.
    template <class Page> void forwardSignals(Page *page);

    QGMTMBaseNode *m_node = nullptr;
    QGMTMBasePanelTag *m_tag = nullptr;
    bool m_tagShared = false;
    QList<QWidget *> m_pages;
    int m_alignment = Qt::AlignTop;
    bool m_tagHidden = false;
    int m_spacing = 1;
};
