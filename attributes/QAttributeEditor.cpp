/*
 * Picks the attribute pages that suit the current selection and shows one of them. A selection
 * enters through setEditBlock(), setEditBridge() or setEditHeadTail(), is handed to the data
 * changer and becomes a set of page flags. setAttributeEnable() has to run before
 * setCurrtEditType(), because it clears the current page and stores the flags under which the
 * choice is remembered. Edits made in a page leave through the changer's signals and the refresh
 * slots to the settings subject; changes from other views come back through geometryChanged() and
 * its siblings, which drop them when they concern other settings.
 */
#include "attributes/QAttributeEditor.h"

#include "attributes/QAttributeObservers.h"
#include "attributes/QAttributeSetPanels.h"
#include "attributes/QImageColorSetWgt.h"
#include "attributes/QAreaEffectSetWgt.h"
#include "attributes/QAttributeKeyframing.h"
#include "attributes/QAttributeTransition.h"
#include "attributes/QAttrubuteMotion.h"
#include "attributes/QAttrubuteTextHeadTail.h"
#include "attributes/QAttributeTabWidget.h"
#include "attributes/QAudioSetWgt.h"
#include "attributes/QBaseAttributeSetWgt.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QTextSetPanels.h"
#include "attributes/QTextStyleManager.h"
#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QThirdEffectManager.h"
#include "timeline/model/QKeyframeChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QMotionBlockChunk.h"
#include "timeline/model/QTLMotionController.h"
#include "ui_QAttributeEditor.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The order in which the pages are made, and so the order of their buttons.
const int PageOrder[] = {QAB::VideoAttribute,       QAB::ImageAttribute,       QAB::AreaToolAttribute,
                         QAB::AudioAttribute,       QAB::ColorAttribute,       QAB::TextAttribute,
                         QAB::EffectAttribute,      QAB::MotionAttribute,      QAB::MotionEffectAttribute,
                         QAB::TransitionAttribute,  QAB::FilterAttribute,      QAB::HeadTailAttribute,
                         QAB::TextStyleAttribute,   QAB::CombinedTextAttribute, QAB::KeyframeAttribute};

constexpr int ToolMediaKind = 12; // settings kind of a picture-filter image
// Tested as a bit of mediaType(), so a clip may carry other type bits beside it.
constexpr int CombinedClipType = 256;

// The motion kinds a clip carries: motion effects are the items whose shown flag is set (the timeline keeps
// it as the hidden flag, they have no motion indicator), plain motions the others.
void motionPages(QMediaBlockChunk *clip, QAB::attributeFlags &pages)
{
    QTLMotionController *motions = clip->motionController();
    if (!motions->isSupported() || motions->motionCount() <= 0)
        return;
    // The flags add up over the whole list: one hidden motion and two others give both pages, and
    // null entries add nothing.
    for (int i = 0; i < motions->motionCount(); ++i) {
        QMotionBlockChunk *motion = motions->motionAt(i);
        if (!motion)
            continue;
        if (motion->isHidden())
            pages |= QAB::MotionEffectAttribute;
        else
            pages |= QAB::MotionAttribute;
    }
}

// An effect without parameters leaves the list empty, so a clip gets the Effect page when there is
// at least one value to adjust.
bool hasEffectParameters(QBaseMediaSettings *settings)
{
    QThirdEffectManager *effects = settings->thirdEffectManager();
    if (!effects)
        return false;
    QList<QEffectParamInfo> params;
    effects->allParams(params);
    return !params.isEmpty();
}

} // namespace

QAttributeEditor::QAttributeEditor(QWidget *parent)
    : QGMWidget(parent)
    , ui(new Ui::QAttributeEditor)
{
    ui->setupUi(this);
    setWindowTitle(tr("Form"));
    setBackgroundColor(QColor(36, 36, 36));

    // Made before the panels, since the loop below hands it to them, and without a parent, so the
    // destructor has to delete it.
    m_dataChanger = new QMediaDataChanger;
    // Signal to signal: the editor passes these two on unchanged to whoever listens to it, while
    // the refresh slots connected next turn the changer's signals into calls on the settings
    // subject.
    connect(m_dataChanger, &QMediaDataChanger::emitSettingChangedRefresh, this,
            &QAttributeEditor::emitSettingChangedRefresh);
    connect(m_dataChanger, &QMediaDataChanger::emitUiSynchrRefreshData, this,
            &QAttributeEditor::emitUiSynchrRefreshData);
    connect(m_dataChanger, &QMediaDataChanger::emitRefreshDataGeometry, this, &QAttributeEditor::refreshDataGeometry);
    connect(m_dataChanger, &QMediaDataChanger::emitRefreshDataRatate, this, &QAttributeEditor::refreshDataRatate);
    connect(m_dataChanger, &QMediaDataChanger::emitRefreshDataTextGeometry, this,
            &QAttributeEditor::refreshDataTextGeometry);
    connect(m_dataChanger, &QMediaDataChanger::emitRefreshMirrorFlip, this, &QAttributeEditor::refreshMirrorFlip);
    connect(m_dataChanger, &QMediaDataChanger::emitRefreshDataTextContent, this,
            &QAttributeEditor::refreshDataTextContent);
    if (QMotionsChunkObserver *motions = m_dataChanger->motionsChunkObserver()) {
        connect(motions, &QMotionsChunkObserver::emitMotionEnable, this, &QAttributeEditor::changeMotionEnable);
        connect(motions, &QMotionsChunkObserver::emitPressMotionChunk, this, &QAttributeEditor::onMotionMediaChunk);
    }
    if (QKeyframingObserver *keyframes = m_dataChanger->keyframingObserver()) {
        connect(keyframes, &QKeyframingObserver::emitKeyframeEnable, this, &QAttributeEditor::changeKeyframeEnable);
        connect(keyframes, &QKeyframingObserver::emitKeyframeSelected, this,
                &QAttributeEditor::onKeyframeSelectedChunk);
    }

    // The code here does not hide the hint. It is created before the strip and the panels, so
    // these later siblings lie above it and it shows where they are hidden.
    m_hintLabel = new QLabel(this);
    initLabelStyle(m_hintLabel, 17);
    initTextColor(m_hintLabel, QPalette::WindowText, QColor(92, 92, 92));
    m_hintLabel->setAlignment(Qt::AlignCenter);
    m_hintLabel->setWordWrap(true);
    m_tabWidget = new QAttributeTabWidget(this);
    m_tabWidget->hide();

    // The panels become children of the editor, not of the strip, which is why updateDrawLayout()
    // places them and the destructor deletes them separately. A type without a panel gets no
    // button either, so page() returns null for it.
    for (int type : PageOrder) {
        QBaseAttributeSetWgt *panel = createSetPanel(this, type);
        if (!panel)
            continue;
        panel->hide();
        panel->setDataChanger(m_dataChanger);
        auto *button = new QAttibuteTabButton(panel);
        initTabButtonStyle(button);
        initTahomaFont(button, 11);
        button->setFixedHeight(38);
        m_tabWidget->addButton(button);
        connect(button, &QAttibuteTabButton::clicked, this, &QAttributeEditor::OnBtyType);
        m_tabButtons.append(button);
    }

    resetAttribute();
    // Starts with an empty set: the buttons are hidden until a selection offers pages.
    setAttributeEnable(QAB::attributeFlags());
    retranslate();
}

QAttributeEditor::~QAttributeEditor()
{
    // Detached first, so that the subject cannot call an observer that is being taken apart.
    if (QBaseSubject *s = subject())
        s->detach(this);
    // The pages and their controllers hold the changer: they go first.
    delete m_tabWidget;
    m_tabButtons.clear();
    // Direct children only: a panel nested in another one is deleted by its parent, and a
    // recursive search would list it here as well and delete it twice.
    const QList<QBaseAttributeSetWgt *> panels = findChildren<QBaseAttributeSetWgt *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(panels);
    delete m_dataChanger;
    delete ui;
}

// Used both when a panel is made and in retranslate(), so a title follows the language at the time
// of the call. Four types share the title "Effect"; code that has to tell pages apart must compare
// the type, not the title. An unknown type gives an empty string.
QString QAttributeEditor::pageTitle(int type)
{
    switch (type) {
    case QAB::VideoAttribute:
        return tr("Video");
    case QAB::ImageAttribute:
        return tr("Image");
    case QAB::AudioAttribute:
        return tr("Audio");
    case QAB::TextAttribute:
        return tr("Text");
    case QAB::ColorAttribute:
        return tr("Color");
    case QAB::EffectAttribute:
    case QAB::AreaToolAttribute:
    case QAB::HeadTailAttribute:
    case QAB::MotionEffectAttribute:
        return tr("Effect");
    case QAB::MotionAttribute:
        return tr("Motion");
    case QAB::TransitionAttribute:
        return tr("Transition");
    case QAB::KeyframeAttribute:
        return tr("Animation");
    case QAB::FilterAttribute:
        return tr("Filter");
    case QAB::TextStyleAttribute:
        return tr("Preset");
    case QAB::CombinedTextAttribute:
        return tr("Template");
    default:
        return QString();
    }
}

// The panel belongs to the given parent. It comes back hidden or shown as its constructor leaves
// it and without a data changer; the editor's constructor hides it and sets the changer.
QBaseAttributeSetWgt *QAttributeEditor::createSetPanel(QWidget *parent, int type)
{
    QBaseAttributeSetWgt *panel = nullptr;
    switch (type) {
    // Video and Image pages are two objects of one class; the type set at the end is what
    // distinguishes them.
    case QAB::VideoAttribute:
    case QAB::ImageAttribute:
        panel = new QImageWaterSetWgt(parent);
        break;
    case QAB::FilterAttribute:
        panel = new QImageWaterFilterSetWgt(parent);
        break;
    case QAB::ColorAttribute:
        panel = new QImageColorSetWgt(parent);
        break;
    case QAB::AudioAttribute:
        panel = new QAudioSetWgt(parent);
        break;
    case QAB::AreaToolAttribute:
        panel = new QAreaEffectSetWgt(parent);
        break;
    case QAB::KeyframeAttribute:
        panel = new QKeyframingSetWgt(parent);
        break;
    case QAB::CombinedTextAttribute:
        panel = new QTextCombinedSetWgt(parent);
        break;
    case QAB::TextAttribute:
        panel = new QTextSetWgt(parent);
        break;
    case QAB::TextStyleAttribute:
        panel = new QTextStyleSetWgt(parent);
        break;
    case QAB::EffectAttribute:
        panel = new QThirdEffectSetWgt(parent);
        break;
    case QAB::MotionAttribute:
        panel = new QVideoMotionSetWgt(parent);
        break;
    case QAB::MotionEffectAttribute:
        panel = new QVideoMotionEffectSetWgt(parent);
        break;
    case QAB::TransitionAttribute:
        panel = new QTransitionSetWgt(parent);
        break;
    case QAB::HeadTailAttribute:
        panel = new QTextHeadTailSetWgt(parent);
        break;
    default:
        // The pages of the other attribute areas join as their panels are built.
        return nullptr;
    }
    panel->setAttributeType(type);
    panel->setTitle(pageTitle(type));
    return panel;
}

// This and the following observer accessors ask the changer at each call; the editor keeps no
// observer pointer of its own that could go stale.
QTransBridgeObserver *QAttributeEditor::transBridgeObserver() const
{
    return m_dataChanger->transBridgeObserver();
}

QMotionsChunkObserver *QAttributeEditor::motionsChunkObserver() const
{
    return m_dataChanger->motionsChunkObserver();
}

QKeyframingObserver *QAttributeEditor::keyframingObserver() const
{
    return m_dataChanger->keyframingObserver();
}

QTextHeadTailObserver *QAttributeEditor::textHeadTailObserver() const
{
    return m_dataChanger->textHeadTailObserver();
}

QTextCombinedObserver *QAttributeEditor::textCombinedObserver() const
{
    return m_dataChanger->textCombinedObserver();
}

QAudioDataObserver *QAttributeEditor::audioDataObserver() const
{
    return m_dataChanger->audioDataObserver();
}

// Finds the page by its button, whether or not the page is on offer now; enabledPages() answers
// that question.
QBaseAttributeSetWgt *QAttributeEditor::page(int type) const
{
    for (QAttibuteTabButton *button : m_tabButtons) {
        if (button->attributeType() == type)
            return button->page();
    }
    return nullptr;
}

QAB::attributeType QAttributeEditor::rememberedPage(QAB::attributeFlags pages) const
{
    const int set = int(pages);
    if (set == 0)
        return QAB::NoAttribute;
    // The key is the whole combination, so a choice made for Video, Color and Audio together has
    // no effect on a clip that offers Image and Color.
    const auto it = m_rememberedPages.constFind(set);
    if (it != m_rememberedPages.constEnd())
        return QAB::attributeType(it.value());
    // Without a remembered choice the lowest set bit wins: for a set of 12 (binary 1100), 12 & -12
    // is 4. The default therefore follows the flag values, not the order of the buttons.
    return QAB::attributeType(set & -set);
}

void QAttributeEditor::setEditBlock(QMediaBlockChunk *clip)
{
    // The changer and m_currentSettings are switched before any early return, so the pages drop
    // the previous clip and subjectEditsCurrentSettings() stops matching its settings even when
    // nothing is shown for the new one.
    m_dataChanger->setEditBlock(clip);
    m_currentSettings = clip ? clip->mediaSettings() : nullptr;

    if (!clip || clip->linkedSourceChunk()) {
        m_tabWidget->hide();
        setAttributeEnable(QAB::attributeFlags());
        // With no page open, keyframe mode must not stay on from the clip shown before;
        // setCurrtEditType(), which normally adjusts it, is not reached on this path.
        if (QMediaSettingsSubject *s = settingsSubject())
            s->setKeyframeMode(false);
        return;
    }
    QBaseMediaSettings *settings = m_currentSettings;
    if (!settings)
        return;

    m_tabWidget->show();
    QVideoSettingData video;
    QAudioSettingData audio;
    QTextSettingData text;
    // A picture needs both a video record and its flag, and sound likewise an audio record that is
    // enabled; a record alone brings no page.
    const bool picture = settings->videoSetting(video) && video.aux_flag_2; // hasVideo
    const bool sound = settings->audioSetting(audio) && audio.bIsEnable;
    const bool hasText = settings->textSetting(text);

    QAB::attributeFlags pages;
    if (picture) {
        // The tool mask is tested before the kind, and either one replaces the usual pair of
        // pages. Otherwise a picture with sound offers Video, Color and, below, Audio, while a
        // silent one offers Image and Color.
        if (settings->settingMask() & SettingMaskTool)
            pages |= QAB::AreaToolAttribute;
        else if (settings->kind() == ToolMediaKind)
            pages |= QAB::FilterAttribute;
        else
            pages |= (sound ? QAB::VideoAttribute : QAB::ImageAttribute) | QAB::ColorAttribute;
    }
    if (sound)
        pages |= QAB::AudioAttribute;
    if (hasText) {
        pages |= QAB::TextAttribute;
        // The preset page is offered along with the text page, and just when there are styles to
        // list.
        if (!QTextStyleManager::instance()->isEmpty())
            pages |= QAB::TextStyleAttribute;
    }
    if (hasEffectParameters(settings))
        pages |= QAB::EffectAttribute;
    motionPages(clip, pages);
    // An assignment, not an addition: a combined clip loses the pages gathered so far, such as
    // Text or Audio. The keyframe test has to stay below this line, or its page would be lost too.
    if (clip->mediaType() & CombinedClipType)
        pages = QAB::CombinedTextAttribute;
    if (QKeyframingObserver::blockKeyframeData(clip))
        pages |= QAB::KeyframeAttribute;

    // The flags go in first, as setCurrtEditType() files the choice under them. An empty set makes
    // rememberedPage() return NoAttribute, and the strip shown above is hidden again.
    setAttributeEnable(pages);
    setCurrtEditType(rememberedPage(pages));
}

// Hiding takes effect when the given kind is on offer now. Clearing the bridge while a clip shows
// Video and Color thus leaves the clip's pages alone, so a caller may clear one kind of selection
// after setting another.
void QAttributeEditor::showSingleKindPage(QAB::attributeType type, bool show)
{
    if (show) {
        m_tabWidget->show();
        setAttributeEnable(type);
        setCurrtEditType(rememberedPage(type));
    } else if (m_enabledPages & type) {
        m_tabWidget->hide();
        setAttributeEnable(QAB::attributeFlags());
    }
}

void QAttributeEditor::setEditBridge(QTransitionBridgeChunk *bridge)
{
    m_dataChanger->setEditBridge(bridge);
    showSingleKindPage(QAB::TransitionAttribute, bridge != nullptr);
}

void QAttributeEditor::setEditHeadTail(QEffectHeadTailChunk *item)
{
    m_dataChanger->setEditHeadTail(item);
    showSingleKindPage(QAB::HeadTailAttribute, item != nullptr);
}

// Goes the same way as a click on the button, so the choice is also remembered for the pages now
// on offer.
void QAttributeEditor::showAudioPage()
{
    setCurrtEditType(QAB::AudioAttribute);
}

// The settings are taken away and given back, so the changer passes through the state without
// settings before it gets the same pointer again. m_currentSettings stays untouched, and the pages
// on offer do not change.
void QAttributeEditor::refreshEditBlock()
{
    m_dataChanger->setSettings(nullptr);
    m_dataChanger->setSettings(m_currentSettings);
}

void QAttributeEditor::runManagerMode(bool on)
{
    for (QAttibuteTabButton *button : m_tabButtons) {
        if (button->page())
            button->page()->runManagerMode(on);
    }
}

void QAttributeEditor::retranslate()
{
    m_hintLabel->setText(tr("Click a track on the timeline or \ncanvas to edit."));
    const int language = languageType();
    for (QAttibuteTabButton *button : m_tabButtons) {
        QBaseAttributeSetWgt *panel = button->page();
        if (!panel)
            continue;
        panel->setTitle(pageTitle(panel->attributeType()));
        // Languages 1 and 4 get size 12, the others 11. The constructor sets 11 as well, but its
        // closing call to this method decides the size that stays.
        initTahomaFont(button, (language == 1 || language == 4) ? 12 : 11);
        button->refreshText();
        panel->retranslate();
    }
}

// Null when no subject is attached or when it is of another kind, so callers test the result
// before use.
QMediaSettingsSubject *QAttributeEditor::settingsSubject() const
{
    return dynamic_cast<QMediaSettingsSubject *>(subject());
}

bool QAttributeEditor::subjectEditsCurrentSettings() const
{
    QMediaSettingsSubject *s = settingsSubject();
    if (!s)
        return false;
    QBaseMediaSettings *settings = s->currentSettings();
    // The first test keeps two null pointers from counting as a match when neither side has a
    // clip.
    return settings && settings == m_currentSettings;
}

// Hides QWidget::update(): a plain update() call on the editor reloads the clip instead of
// scheduling a repaint.
void QAttributeEditor::update()
{
    QMediaSettingsSubject *s = settingsSubject();
    if (!s)
        return;
    // A current block that is no media clip casts to null, which clears the panel just as having
    // no block does.
    setEditBlock(dynamic_cast<QMediaBlockChunk *>(s->currentBlock()));
}

// This and the next three methods carry a change inwards, from another view to the pages. They
// touch no settings, as the record itself is shared; the pages just have to read it again.
void QAttributeEditor::geometryChanged()
{
    if (subjectEditsCurrentSettings())
        emit m_dataChanger->emitUpdataGeometry();
}

void QAttributeEditor::rotateChanged()
{
    if (subjectEditsCurrentSettings())
        m_dataChanger->notifyRotateChanged();
}

void QAttributeEditor::textGeometryChanged()
{
    if (subjectEditsCurrentSettings())
        emit m_dataChanger->emitUpdataTextMediaGeometry();
}

void QAttributeEditor::mirrorFlipChanged()
{
    if (subjectEditsCurrentSettings())
        emit m_dataChanger->emitUpdataMirrorFlip();
}

// This and the next four slots carry a change outwards, from a page to the other views. Passing
// this tells the subject which observer the change came from.
void QAttributeEditor::refreshDataGeometry()
{
    if (QMediaSettingsSubject *s = settingsSubject())
        s->notifyGeometryChanged(this);
}

void QAttributeEditor::refreshDataRatate()
{
    if (QMediaSettingsSubject *s = settingsSubject())
        s->notifyRotateChanged(this);
}

void QAttributeEditor::refreshDataTextGeometry()
{
    if (QMediaSettingsSubject *s = settingsSubject())
        s->notifyTextGeometryChanged(this);
}

void QAttributeEditor::refreshMirrorFlip()
{
    if (QMediaSettingsSubject *s = settingsSubject())
        s->notifyMirrorFlipChanged(this);
}

void QAttributeEditor::refreshDataTextContent()
{
    if (QMediaSettingsSubject *s = settingsSubject())
        s->notifyTextContentChanged(this);
}

void QAttributeEditor::OnBtyType()
{
    // sender() is null when the slot is called directly rather than by a signal; the buttons are
    // then unchecked and no page is chosen.
    auto *button = qobject_cast<QAttibuteTabButton *>(sender());
    for (QAttibuteTabButton *b : m_tabButtons)
        b->setChecked(false);
    if (button)
        setCurrtEditType(button->attributeType());
}

// Makes one page current, or none. The type is not checked against the enabled pages, so the
// caller picks one that is on offer.
void QAttributeEditor::setCurrtEditType(QAB::attributeType type)
{
    for (QAttibuteTabButton *button : m_tabButtons)
        button->setChecked(false);
    m_currentType = type;
    if (type == QAB::NoAttribute) {
        m_tabWidget->hide();
        return;
    }
    // Filed under the current combination: after Audio is chosen with Text and Audio on offer, the
    // next clip offering just these two opens on Audio.
    if (m_enabledPages)
        m_rememberedPages[int(m_enabledPages)] = int(type);
    for (QAttibuteTabButton *button : m_tabButtons) {
        if (button->attributeType() == type) {
            button->setChecked(true);
            break;
        }
    }
    QMediaSettingsSubject *s = settingsSubject();
    const bool keyframes = type == QAB::KeyframeAttribute;
    // Keyframe mode follows the page: on for the keyframe page, off for the others. Views are
    // notified on a real switch, so going from Video to Color causes no geometry refresh.
    if (s && s->isKeyframeMode() != keyframes) {
        s->setKeyframeMode(keyframes);
        s->notifyGeometryChanged(this);
    }
}

// Leaves no page current, even if the former one is still in the set, so a caller that wants a
// page shown must choose it afterwards. offerPages() avoids this method when the open page can
// stay.
void QAttributeEditor::setAttributeEnable(QAB::attributeFlags pages)
{
    m_enabledPages = pages;
    m_currentType = QAB::NoAttribute;
    for (QAttibuteTabButton *button : m_tabButtons) {
        button->setVisible(pages.testFlag(button->attributeType()));
        button->setChecked(false);
    }
}

// Unlike setAttributeEnable(), this keeps the set of pages and the visible buttons and drops just
// the choice.
void QAttributeEditor::resetAttribute()
{
    m_currentType = QAB::NoAttribute;
    for (QAttibuteTabButton *button : m_tabButtons)
        button->setChecked(false);
}

void QAttributeEditor::changeMotionEnable(bool on)
{
    // Works on copies, because offerPages() compares them with the members to find out whether the
    // open page can stay.
    QAB::attributeType target = currentEditType();
    QAB::attributeFlags pages = m_enabledPages;
    if (on) {
        if (pages & QAB::MotionAttribute)
            return;
        pages |= QAB::MotionAttribute;
    } else {
        pages &= ~QAB::attributeFlags(QAB::MotionAttribute);
        // With Video, Color and Motion on offer and Motion open, switching off leaves Video and
        // Color and opens Color. If another page was open, it stays the target. The motion effect
        // page has its own flag and is not affected.
        if (target == QAB::MotionAttribute)
            target = QAB::ColorAttribute;
    }
    offerPages(pages, target);
}

// The page shown stays as it is while it is still offered: hiding and showing it again would take the keyboard out
// of the field the user types into, and the next keys would go elsewhere. A page that goes lets its field finish
// the edit first, so that what was typed lands there and in no field of the next page.
void QAttributeEditor::offerPages(QAB::attributeFlags pages, QAB::attributeType target)
{
    const QAB::attributeType current = currentEditType();
    if (current != QAB::NoAttribute && target == current && pages.testFlag(current)) {
        m_enabledPages = pages;
        for (QAttibuteTabButton *button : m_tabButtons)
            button->setVisible(pages.testFlag(button->attributeType()));
        // setCurrtEditType() is skipped on this path, so the open page is filed under the new
        // combination here.
        m_rememberedPages[int(pages)] = int(current);
        return;
    }
    // Focus held by a widget outside the editor is left alone.
    if (QWidget *focus = QApplication::focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
    setAttributeEnable(pages);
    setCurrtEditType(target);
}

void QAttributeEditor::changeKeyframeEnable(bool on)
{
    QAB::attributeType target = currentEditType();
    QAB::attributeFlags pages = m_enabledPages;
    if (on) {
        if (pages & QAB::KeyframeAttribute)
            return;
        pages |= QAB::KeyframeAttribute;
    } else {
        pages &= ~QAB::attributeFlags(QAB::KeyframeAttribute);
        if (target == QAB::KeyframeAttribute) {
            // The first page found in this order takes over, with Color as the last resort: a clip
            // offering Text, presets and keyframes goes from the keyframe page to Text.
            if (pages & QAB::FilterAttribute)
                target = QAB::FilterAttribute;
            else if (pages & QAB::TextAttribute)
                target = QAB::TextAttribute;
            else if (pages & QAB::CombinedTextAttribute)
                target = QAB::CombinedTextAttribute;
            else
                target = QAB::ColorAttribute;
        }
    }
    offerPages(pages, target);
}

// A pressed motion opens its page when it belongs to the clip the observer holds and the page is
// on offer; a press on another clip leaves the open page as it is.
void QAttributeEditor::onMotionMediaChunk(QMediaBlockChunk *clip)
{
    QMotionsChunkObserver *motions = m_dataChanger->motionsChunkObserver();
    if (motions && motions->mediaChunk() == clip && (m_enabledPages & QAB::MotionAttribute))
        setCurrtEditType(QAB::MotionAttribute);
}

// The clip alone decides whether the page opens; which of its keyframes was selected makes no
// difference here.
void QAttributeEditor::onKeyframeSelectedChunk(QMediaBlockChunk *clip, QKeyframeChunk *)
{
    QKeyframingObserver *keyframes = m_dataChanger->keyframingObserver();
    if (keyframes && keyframes->mediaChunk() == clip && (m_enabledPages & QAB::KeyframeAttribute))
        setCurrtEditType(QAB::KeyframeAttribute);
}

void QAttributeEditor::updateDrawLayout()
{
    QGMWidget::updateDrawLayout();
    // Starts at x = 1 to leave the first column free for the line that paintEvent() draws.
    m_tabWidget->setGeometry(1, 0, width() - 1, 39);
    const QRect tabs = m_tabWidget->geometry();
    for (QAttibuteTabButton *button : m_tabButtons) {
        // QRect::bottom() is the last row inside the strip, here 38, so the panels start at 39.
        // With a height of 600 they are 560 high and end at row 598, leaving one row free at the
        // bottom.
        if (QBaseAttributeSetWgt *panel = button->page())
            panel->setGeometry(tabs.left(), tabs.bottom() + 1, tabs.width(), height() - tabs.height() - 1);
    }
    m_hintLabel->setGeometry(10, 10, width() - 20, height() - 20);
}

void QAttributeEditor::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(24, 24, 24));
    painter.drawLine(0, 0, 0, height() - 1);
}

void QAttributeEditor::mouseMoveEvent(QMouseEvent *event)
{
    QGMWidget::mouseMoveEvent(event);
    // Ignored after the base class has handled it, so that the move also reaches the parent
    // widget.
    event->ignore();
}
