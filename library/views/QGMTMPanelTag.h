#pragma once

#include "library/data/QGMTMTreeNodes.h"
#include "library/views/QGMTMWidget.h"

#include <QList>

class QGMBaseButton;
class QHBoxLayout;
class QVBoxLayout;

Q_DECLARE_METATYPE(QGMTMBaseNode *)

// The base of a category group's tag panel: the group node and the selected tag position.
class QGMTMBasePanelTag : public QGMTMWidget
{
    Q_OBJECT
public:
    explicit QGMTMBasePanelTag(QWidget *parent = nullptr);

    int selectedTag() const { return m_selectedTag; }

signals:
    void emitSelectedTag(QGMTMBaseNode *node);

public slots:
    // The children's tool tips in the library language (their own name and description when it has none).
    void retranslate() override;
    virtual QGMTMBaseNode *viewData() const { return m_node; }
    virtual void setViewData(QGMTMBaseNode *node) { m_node = node; }
    virtual void SetSelectedTag(int index) { m_selectedTag = index; }
    void SetSelectedTag() { SetSelectedTag(0); }

protected:
    int m_selectedTag = -1;
    QGMTMBaseNode *m_node = nullptr;
};

// The tag bar of a group: one checkable button per child node, the selected one checked and disabled.
class QGMTMPanelTag : public QGMTMBasePanelTag
{
    Q_OBJECT
public:
    explicit QGMTMPanelTag(QWidget *parent = nullptr);

    const QList<QGMBaseButton *> &tagButtons() const { return m_buttons; }
    QGMBaseButton *checkedButton() const { return m_checked; }

public slots:
    void retranslate() override;
    void setViewData(QGMTMBaseNode *node) override;
    void SetSelectedTag(int index) override;
    void OnButton();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_verticalLayout = nullptr;
    QHBoxLayout *m_outerLayout = nullptr;
    QHBoxLayout *m_horizontalLayout = nullptr;
    QList<QGMBaseButton *> m_buttons;
    QGMBaseButton *m_checked = nullptr;
};
