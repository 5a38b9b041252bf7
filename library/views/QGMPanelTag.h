#pragma once

#include "library/views/QGMTMPanelTag.h"
#include "widgets/QGMBaseButton.h"

#include <QList>

class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QVBoxLayout;

class Ui_QGMPanelTag
{
public:
    QWidget *verticalLayoutWidget = nullptr;
    QVBoxLayout *m_verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer = nullptr;
    QHBoxLayout *m_horizontalLayout = nullptr;
    QSpacerItem *horizontalSpacer_2 = nullptr;
    QSpacerItem *verticalSpacer = nullptr;

    void setupUi(QWidget *form);
    void retranslateUi(QWidget *form);
};

// The tab strip of a nested library panel: one tab per shown sub-category, centred in a row; the selected tab is
// checked and cannot be clicked again. A category with a single shown sub-category shows its name as a caption.
class QGMPanelTag : public QGMTMBasePanelTag, public Ui_QGMPanelTag
{
    Q_OBJECT
public:
    explicit QGMPanelTag(QWidget *parent = nullptr);
    ~QGMPanelTag() override;

    const QList<QGMTMDataButton *> &buttons() const { return m_buttons; }
    QGMTMDataButton *checkedButton() const { return m_checkedButton; }
    QLabel *singleLabel() const { return m_singleLabel; }
    int selectedIndex() const { return m_selectedIndex; }

public slots:
    void retranslate() override;
    QGMTMBaseNode *viewData() const override { return m_root; }
    void setViewData(QGMTMBaseNode *node) override;
    void SetSelectedTag(int index) override;
    void OnButton();

private:
    int m_selectedIndex = -1;
    QGMTMBaseNode *m_root = nullptr;
    QList<QGMTMDataButton *> m_buttons;
    QGMTMDataButton *m_checkedButton = nullptr;
    QLabel *m_singleLabel = nullptr;
};
