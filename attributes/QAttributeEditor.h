// The right-hand panel of the work area: a strip of page buttons and one page (set panel) per kind of
// attribute. It decides which pages fit the selection, remembers the page last chosen for each combination
// of pages, owns the data changer every page edits through, and relays changes between its pages and the
// other views of the same clip through the settings subject.
#pragma once

#include "attributes/QAttributeTypes.h"
#include "engine/QMediaObservers.h"
#include "widgets/QGMWidget.h"

#include <QList>
#include <QMap>

namespace Ui {
class QAttributeEditor;
}
class QLabel;
class QAttibuteTabButton;
class QAttributeTabWidget;
class QAudioDataObserver;
class QBaseAttributeSetWgt;
class QBaseMediaSettings;
class QEffectHeadTailChunk;
class QKeyframeChunk;
class QKeyframingObserver;
class QMediaBlockChunk;
class QMediaDataChanger;
class QMediaSettingsSubject;
class QMotionsChunkObserver;
class QTextCombinedObserver;
class QTextHeadTailObserver;
class QTransBridgeObserver;
class QTransitionBridgeChunk;

class QAttributeEditor : public QGMWidget, public QMediaSettingObserver
{
    Q_OBJECT
public:
    explicit QAttributeEditor(QWidget *parent = nullptr);
    ~QAttributeEditor() override;

    // The set panel of a page type with its type and title; null for a type without a panel.
    static QBaseAttributeSetWgt *createSetPanel(QWidget *parent, int type);
    static QString pageTitle(int type);

    // Shows the pages the clip offers (none for no clip or a linked copy); a clip without settings
    // changes nothing that the panel shows.
    void setEditBlock(QMediaBlockChunk *clip);
    void setEditBridge(QTransitionBridgeChunk *bridge);
    void setEditHeadTail(QEffectHeadTailChunk *item);
    void showAudioPage();
    // Every controller reads its record again.
    void refreshEditBlock();
    void runManagerMode(bool on);
    void retranslate();

    QMediaDataChanger *dataChanger() const { return m_dataChanger; }
    QTransBridgeObserver *transBridgeObserver() const;
    QMotionsChunkObserver *motionsChunkObserver() const;
    QKeyframingObserver *keyframingObserver() const;
    QTextHeadTailObserver *textHeadTailObserver() const;
    QTextCombinedObserver *textCombinedObserver() const;
    QAudioDataObserver *audioDataObserver() const;

    QBaseMediaSettings *currentSettings() const { return m_currentSettings; }
    QAB::attributeFlags enabledPages() const { return m_enabledPages; }
    // The page chosen last (its button is checked when its panel exists); 0 when none is.
    QAB::attributeType currentEditType() const { return m_currentType; }
    QBaseAttributeSetWgt *page(int type) const;
    const QList<QAttibuteTabButton *> &tabButtons() const { return m_tabButtons; }
    QAttributeTabWidget *tabWidget() const { return m_tabWidget; }
    QLabel *hintLabel() const { return m_hintLabel; }
    // The page that showing this set of pages opens on.
    QAB::attributeType rememberedPage(QAB::attributeFlags pages) const;

    // Settings observer: the subject's clip changed, or another view changed the current clip.
    void update() override;
    void geometryChanged() override;
    void rotateChanged() override;
    void textGeometryChanged() override;
    void mirrorFlipChanged() override;

    void updateDrawLayout() override;

signals:
    void emitSettingChangedRefresh();
    void emitUiSynchrRefreshData(QMediaBlockChunk *clip);

public slots:
    void refreshDataGeometry();
    void refreshDataRatate();
    void refreshDataTextGeometry();
    void refreshMirrorFlip();
    void refreshDataTextContent();
    void OnBtyType();
    void setCurrtEditType(QAB::attributeType type);
    void setAttributeEnable(QAB::attributeFlags pages);
    void resetAttribute();
    void changeMotionEnable(bool on);
    void onMotionMediaChunk(QMediaBlockChunk *clip);
    void changeKeyframeEnable(bool on);
    void onKeyframeSelectedChunk(QMediaBlockChunk *clip, QKeyframeChunk *keyframe);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QMediaSettingsSubject *settingsSubject() const;
    // The subject's current clip has settings and they are the ones this editor edits.
    bool subjectEditsCurrentSettings() const;
    void showSingleKindPage(QAB::attributeType type, bool show);
    // The pages on offer change under the user (a keyframe or motion comes or goes): see the definition.
    void offerPages(QAB::attributeFlags pages, QAB::attributeType target);

    Ui::QAttributeEditor *ui;
    QAttributeTabWidget *m_tabWidget = nullptr;
    QBaseMediaSettings *m_currentSettings = nullptr;
    QList<QAttibuteTabButton *> m_tabButtons;
    QMediaDataChanger *m_dataChanger = nullptr;
    QLabel *m_hintLabel = nullptr;
    QMap<int, int> m_rememberedPages;
    QAB::attributeFlags m_enabledPages;
    QAB::attributeType m_currentType = QAB::NoAttribute;
};
