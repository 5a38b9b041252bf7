/*
 * Hosts the editor for the clips inside one combined clip: a mini timeline, a player, an attribute
 * panel and a column of animations. setCombinedClip loads a clip into m_editor; a selection on the
 * timeline then sets the current block on m_subject, whose observers follow it, and change signals
 * from the attribute panel come back as refreshes of the play manager. Text from the button and
 * loaded files become clips through addMediaChunk. Timeline and attribute edits share one undo
 * stack, whose clean state decides in closeCheck whether to ask before closing. saveAsCustom
 * writes the clip out as a template.
 */
#include "QMainCombinerWgt.h"

#include "QCombinerPlayControlWgt.h"
#include "QCustomTemplateName.h"
#include "QGMHaedTailMediaPreviewWgt.h"
#include "QTrackHeaderControl.h"

#include "attributes/QAttributeEditor.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QUndoManager.h"
#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "engine/QBaseMediaSettings.h"
#include "engine/QCombinedEditor.h"
#include "engine/QMediaBlockCreator.h"
#include "engine/QMediaBlockRefresh.h"
#include "engine/QTLPlayManager.h"
#include "library/data/QGMTMBaseResources.h"
#include "library/data/QGMTMIObjectData.h"
#include "library/views/QGMTMBaseViewWidget.h"
#include "library/views/QGMTMLoadingMediaData.h"
#include "library/views/QGMTMMotionIconForm.h"
#include "library/views/QGMTMTemplateModule.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "library/data/QGMTMTemplateManager.h"
#include "player/MediaStreamHelpers.h"
#include "player/QGestureEditWindow.h"
#include "player/gesture/QGestureSubject.h"
#include "player/preview/QPlayAreaWgt.h"
#include "player/preview/QTLPlayWidget.h"
#include "project/QTLMediaSourceCreator.h"
#include "timeline/edit/QTLHeadTailEventFilter.h"
#include "timeline/model/QEffectBlockChunk.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTLHeadTailManager.h"
#include "timeline/model/QTrackItemChunk.h"
#include "timeline/model/QTrackManager.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QTLMenuManager.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMDragTokenRegistry.h"
#include "widgets/QGMBaseProgress.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMLineEdit.h"
#include "widgets/QGMMenu.h"
#include "widgets/QGMMessageBox.h"
#include "widgets/QGMScrollBar.h"
#include "workarea/common/QManagerMode.h"
#include "workarea/common/QTLToolAreaWgt.h"

#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>
#include <QUndoStack>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

constexpr int kHeaderWidth = 60;
// Range of the zoom slider; one zoom step of 4 is 1/200 of it.
constexpr int kZoomSteps = 800;

const char *const kImageFilter = "*.png;*.jpg;*.bmp;*.jpeg";
const char *const kVideoFilter = "*.m4v *.avi *.mts *.ts *.m2ts *.m2t *.tp *.trp *.mp4 *.mpg *.mpeg *.3gp *.3g2 *.wmv "
                                 "*.asf *.rm *.rmvb *.dat *.mov *.flv *.f4v *.mkv *.dv *.dvr-ms *.h.264 *.nsv *.vob "
                                 "*.webm *.ogv ";

// The text a text clip shows: its settings when it has them, else the description it was made from.
QString textOf(QMediaBlockChunk *clip)
{
    QTextSettingData t;
    if (QBaseMediaSettings *settings = clip->mediaSettings())
        if (settings->textSetting(t))
            return QString::fromUtf8(t.text);
    // Within the description the text data goes before the plain mText, and a clip without a
    // QBaseMediaInfo gives an empty string.
    if (clip->variantData().canConvert<QBaseMediaInfo>()) {
        QBaseMediaInfo info = clip->variantData().value<QBaseMediaInfo>();
        if (info.textData(t))
            return QString::fromUtf8(t.text);
        return QString::fromUtf8(info.mText);
    }
    return QString();
}

// Looks exactly two levels down, at the tracks and then their clips, so clips nested deeper are
// not returned. Nodes that are not media blocks are skipped, and a null root gives an empty list.
QList<QMediaBlockChunk *> innerClips(QTrackItemChunk *root)
{
    QList<QMediaBlockChunk *> out;
    if (!root)
        return out;
    for (QTreeNode *track : root->children())
        for (QTreeNode *node : track->children())
            if (auto *clip = dynamic_cast<QMediaBlockChunk *>(node))
                out << clip;
    return out;
}

} // namespace

QMainCombinerWgt::QMainCombinerWgt(QWidget *parent)
    : QGMWidget(parent)
{
    // The order matters: the timeline and the player are built on m_editor, the attribute panel
    // connects to the timeline, the subject joins the attribute panel, and the gesture part needs
    // the subject, the undo manager and the player.
    m_editor = new QCombinedEditor;
    initTimeline();
    initPlayer();
    initAttributes();
    m_column = new QGMHaedTailMediaPreviewWgt(this);
    initSubject();
    initUndo();
    initGesture();
    setMinimumSize(900, 400);
}

QMainCombinerWgt::~QMainCombinerWgt()
{
    if (m_player)
        m_player->OnPause();
    if (m_player)
        m_player->setGestureWindow(nullptr);
    // Whoever edits next finds no pointer to what goes now.
    if (undoContext()->undoManager == m_undoManager)
        undoContext()->undoManager = nullptr;
    if (undoContext()->timeline == m_timeline)
        undoContext()->timeline = nullptr;
    // Observers are detached before any of them is deleted. The loop runs over a copy, so that
    // detach can change the subject's own list meanwhile.
    if (m_subject) {
        for (QBaseObserver *o : QList<QBaseObserver *>(m_subject->observers()))
            m_subject->detach(o);
        if (m_attributes)
            m_attributes->setSubject(nullptr);
        setSubject(nullptr);
    }
    // The timeline's undo manager must let go of the stack before the stack is deleted. Deleting
    // the stack destroys its commands, which happens here while the timeline and the editor still
    // exist.
    if (m_timeline)
        m_timeline->undoManager()->setUndoStack(nullptr);
    delete m_stack;
    delete m_gestureWindow;
    delete m_gestureSubject;
    delete m_player;
    m_player = nullptr;
    delete m_playControl;
    delete m_timeline;
    delete m_editor;
    delete m_undoManager;
    delete m_attributes;
    delete m_subject;
    delete m_loader;
    delete m_column;
    delete m_busy;
    // Loaded resources that were not turned into clips still belong to this widget.
    qDeleteAll(m_pending);
}

void QMainCombinerWgt::initTimeline()
{
    m_timeline = new QGMTimeLineWgt(this);
    m_editor->setTimeline(m_timeline);
    m_timeline->setVerticalScrollBar(new QGMScrollBar(Qt::Vertical, m_timeline));
    m_timeline->setHorizontalScrollBar(new QGMScrollBar(Qt::Horizontal, m_timeline));
    applyCompactLook();
    if (QTLMenuManager *menus = m_timeline->menuManager())
        for (QGMMenu *menu : menus->shortcutMenus())
            initMenuStyle(menu);

    auto *control = new QTrackHeaderControl;
    m_timeline->trackHeaderView()->setHeaderControl(control);
    control->release(); // the header keeps its own reference

    auto *corner = new QTLToolAreaWgt;
    corner->setBackgroundColor(QColor(36, 36, 36));
    m_btnAddText = new QGMBaseButton(corner);
    m_btnAddText->setStateImageFile(appFilePath(QStringLiteral("/image/Timeline/btn_addText.png")), true);
    m_btnAddText->setToolTip(tr("Add Text"));
    m_btnAddMenu = new QGMBaseButton(corner);
    m_btnAddMenu->setStateImageFile(appFilePath(QStringLiteral("/image/Timeline/btn_addMenu.png")), true);
    m_btnAddMenu->setToolTip(tr("Add Image or Video"));
    // Only a button wider than 40 or taller than 30 is set to 24 x 24; a smaller one keeps its
    // size.
    for (QGMBaseButton *b : {m_btnAddText, m_btnAddMenu})
        if (b->width() > 40 || b->height() > 30)
            b->resize(24, 24);
    m_timeline->setCornerWidget(corner);
    const int pair = m_btnAddText->width() + m_btnAddMenu->width();
    // Centres the two buttons as a pair: in a corner 60 px wide, two buttons of 24 px start at x =
    // 6 and x = 30.
    m_btnAddText->move((corner->width() - pair) / 2, (corner->height() - m_btnAddText->height()) / 2);
    m_btnAddMenu->move(m_btnAddText->x() + m_btnAddText->width(), (corner->height() - m_btnAddMenu->height()) / 2);
    connect(m_btnAddText, &QPushButton::clicked, this, &QMainCombinerWgt::OnBtnAddText);
    connect(m_btnAddMenu, &QPushButton::clicked, this, &QMainCombinerWgt::OnBtnAddMenu);

    m_addMenu = new QGMMenu(this);
    initMenuStyle(m_addMenu);
    m_addMenu->addAction(tr("Add Image"), this, &QMainCombinerWgt::OnBtnAddImage);
    m_addMenu->addAction(tr("Add Video"), this, &QMainCombinerWgt::OnBtnAddVideo);

    connectTrackManager();
    QTrackView *view = m_timeline->trackView();
    if (QTLHeadTailManager *headTails = view->headTailManager())
        connect(headTails, &QTLHeadTailManager::emitHeadTailSelectChange, this,
                &QMainCombinerWgt::headTailSelectChange);
    if (QTLHeadTailEventFilter *filter = view->headTailEventFilter())
        connect(filter, &QTLHeadTailEventFilter::emitDragAddHeadTail, this,
                &QMainCombinerWgt::trackViewDragAddHeadTail);
    connect(view, &QTrackView::emitDragEnter, this, &QMainCombinerWgt::trackViewDragEnter);
    connect(view, &QTrackView::emitDragLeave, this, &QMainCombinerWgt::trackViewDragLeave);
    connect(view, &QTrackView::emitFinishDrop, this, &QMainCombinerWgt::trackViewDropFinish);
    connect(view, &QTrackView::emitDoubleClickMediaChunk, this, &QMainCombinerWgt::doubleClickChunk);
    QTimeTickView *ruler = m_timeline->timeTickView();
    connect(ruler, &QTimeTickView::emitBeginMoveChange, this, &QMainCombinerWgt::beginMoveChange);
    connect(ruler, &QTimeTickView::emitMoveChange, this, &QMainCombinerWgt::tickMoveChange);
    connect(ruler, &QTimeTickView::emitZoomIn, this, &QMainCombinerWgt::OnZoomIn);
    connect(ruler, &QTimeTickView::emitZoomOut, this, &QMainCombinerWgt::OnZoomOut);
}

// Runs at construction and again after each setEditBlock, when the timeline may hold another track
// manager. Qt::UniqueConnection keeps a repeat on the same manager from calling the slots twice.
void QMainCombinerWgt::connectTrackManager()
{
    QTrackManager *tracks = m_timeline->trackManager(false);
    connect(tracks, &QTrackManager::emitBlockSelectChange, this, &QMainCombinerWgt::blockSelectChange,
            Qt::UniqueConnection);
    connect(tracks, &QTrackManager::emitDeletedBlock, this, &QMainCombinerWgt::deletedBlockChunk,
            Qt::UniqueConnection);
    connect(tracks, &QTrackManager::emitBlockRefreshMediaData, this, &QMainCombinerWgt::blockRefreshMediaData,
            Qt::UniqueConnection);
}

void QMainCombinerWgt::applyCompactLook()
{
    QTrackHeaderView *header = m_timeline->trackHeaderView();
    header->setNameEditable(false);
    header->setResizable(false);
    header->setTrackDragEnabled(true);
    header->setShowNumber(false);
    header->setShowButtons(false);
    const QImage icon(appFilePath(QStringLiteral("/image/Timeline/ico_video.png")));
    // Centres the icon: one 20 px wide in the 60 px header gives a margin of 20, and an icon that
    // fails to load counts as width 0, giving 30.
    header->setNameMargins((kHeaderWidth - (icon.isNull() ? 0 : icon.width())) / 2, 0);
    m_timeline->setHeaderWidth(kHeaderWidth);
    header->setSectionSizeRange(30, 50);
    header->setDefaultSectionSize(35);
}

// Palettes, fonts, track and row colours and ruler measures are taken from the main timeline,
// while the rubber band, label offset, playhead image and guide line get fixed values here. The
// values are read at the time of the call, so a later change to the main timeline's look needs a
// new call.
void QMainCombinerWgt::copyTimelineLook(QGMTimeLineWgt *mini, QGMTimeLineWgt *main)
{
    if (!mini || !main)
        return;
    mini->setPalette(main->palette());
    QTrackView *to = mini->trackView();
    QTrackView *from = main->trackView();
    to->setBackgroundColor(from->backgroundColor());
    to->setPalette(from->palette());
    to->setRubberBandColors(QColor(240, 240, 240), QColor(102, 102, 102, 50));
    QTimeTickView *ruler = mini->timeTickView();
    QTimeTickView *mainRuler = main->timeTickView();
    ruler->setFont(mainRuler->font());
    ruler->setPalette(mainRuler->palette());
    ruler->setTickSpacing(mainRuler->tickSpacing());
    ruler->setReferenceDuration(mainRuler->referenceDuration());
    ruler->setLabelOffset(20);
    mini->playControl()->setHandleImage(appFilePath(QStringLiteral("/image/Timeline/btn_tl_arrow.png")), false);
    mini->auxiliaryLineDelegate()->setGuideLineColor(QColor(215, 0, 0));
    QTrackHeaderView *header = mini->trackHeaderView();
    QTrackHeaderView *mainHeader = main->trackHeaderView();
    header->setFont(mainHeader->font());
    header->setPalette(mainHeader->palette());
    QColor even, odd;
    mainHeader->rowColors(even, odd);
    header->setRowColors(even, odd);
}

void QMainCombinerWgt::initPlayer()
{
    m_playArea = new QPlayAreaWgt(this);
    m_playControl = new QCombinerPlayControlWgt(m_playArea);
    m_player = new QTLPlayWidget(m_playArea);
    m_player->setPlayControl(m_playControl);
    // The player is tied to the editor's own play manager, the same one that the refresh slots
    // below work on.
    m_player->connectPlayManager(m_editor->playManager());
    m_player->show();
    m_playArea->setPlayWidget(m_player, m_playControl);
    m_playArea->show();
    connect(m_playControl, &QMediaPlayControlWgt::emitPlayState, this, &QMainCombinerWgt::PlayStateChange);
}

void QMainCombinerWgt::initAttributes()
{
    m_attributes = new QAttributeEditor(this);
    m_attributes->resize(285, 1);
    m_attributes->transBridgeObserver()->connectTimeline(m_timeline);
    m_attributes->motionsChunkObserver()->connectTimeline(m_timeline);
    m_attributes->keyframingObserver()->connectTimeline(m_timeline);
    connect(m_attributes, &QAttributeEditor::emitSettingChangedRefresh, this, &QMainCombinerWgt::settingChangedRefresh);
    connect(m_attributes, &QAttributeEditor::emitUiSynchrRefreshData, this, &QMainCombinerWgt::UiSynchrRefreshData);
    connect(m_attributes->motionsChunkObserver(), &QMotionsChunkObserver::emitRefreshMotionChunk, this,
            &QMainCombinerWgt::motionSettingRefrsh);
    connect(m_attributes->keyframingObserver(), &QKeyframingObserver::emitRefreshKeyframeChunk, this,
            &QMainCombinerWgt::keyframeSettingRefrsh);
    connect(m_attributes->textHeadTailObserver(), &QTextHeadTailObserver::emitRefreshTextHeadTail, this,
            &QMainCombinerWgt::headTailSettingRefrsh);

    m_zoomSlider = new QGMBaseSlider(this);
    m_zoomSlider->resize(100, 12);
    m_zoomSlider->setRange(0, kZoomSteps);
    // Hidden, but still in use: ruler drags and the zoom steps set its value, and its valueChanged
    // drives the ruler's zoom.
    m_zoomSlider->hide();
    syncZoomSlider();
    connect(m_zoomSlider, &QGMBaseProgress::valueChanged, this, &QMainCombinerWgt::SliderValueChanged);
}

void QMainCombinerWgt::initSubject()
{
    m_subject = new QMediaSettingsSubject;
    // The link is made in both directions: the subject gets the observer to notify, and the
    // observer gets the subject to work with.
    const auto join = [this](QBaseObserver *observer) {
        if (!observer)
            return;
        m_subject->attach(observer);
        observer->setSubject(m_subject);
    };
    join(m_attributes);
    join(m_attributes->keyframingObserver());
    join(this);
}

void QMainCombinerWgt::initUndo()
{
    auto *undo = new QShortcut(QKeySequence::Undo, this);
    // With this context the keys work only while the focus is in this widget or its children, so
    // they stay free for the rest of the program.
    undo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(undo, &QShortcut::activated, this, &QMainCombinerWgt::OnUndo);
    auto *redo = new QShortcut(QKeySequence::Redo, this);
    redo->setContext(Qt::WidgetWithChildrenShortcut);
    connect(redo, &QShortcut::activated, this, &QMainCombinerWgt::OnRedo);
    m_stack = new QUndoStack;
    m_stack->clear();
    // Timeline edits and attribute edits go on one stack, so undo steps back through both in the
    // order they were made.
    m_timeline->undoManager()->setUndoStack(m_stack);
    m_undoManager = new QUndoManager;
    m_undoManager->setUndoStack(m_stack);
    // These context pointers are for code that edits later; the destructor clears them only if
    // they still point at this widget's objects.
    undoContext()->undoManager = m_undoManager;
    undoContext()->timeline = m_timeline;
}

void QMainCombinerWgt::initGesture()
{
    m_gestureSubject = new QGestureSubject;
    m_gestureSubject->connectFormatChange(m_editor->playManager());
    m_gestureSubject->connectBlockSelect(m_timeline);
    m_gestureSubject->setUndoManager(m_undoManager);
    m_subject->attach(m_gestureSubject);
    m_gestureSubject->setSubject(m_subject);
    connect(m_gestureSubject, &QBaseGestureSubject::emitOpeareteChange, this, &QMainCombinerWgt::OnPausePlay);
    m_gestureWindow = new QGestureEditWindow(this);
    // As a window of its own it is outside the reach of the shortcuts made in initUndo, so its
    // emitUndo and emitRedo signals lead to the same slots.
    m_gestureWindow->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_gestureWindow->bindGestureWidget(m_gestureSubject);
    connect(m_gestureWindow, &QGestureEditWindow::emitUndo, this, &QMainCombinerWgt::OnUndo);
    connect(m_gestureWindow, &QGestureEditWindow::emitRedo, this, &QMainCombinerWgt::OnRedo);
    m_player->setGestureWindow(m_gestureWindow);
}

void QMainCombinerWgt::setResourceManager(QGMTMTemplateModule *library)
{
    m_library = library;
    // Without a library or an animation node, showAnimations gets null and hides the column.
    m_column->showAnimations(
        library ? QGMHaedTailMediaPreviewWgt::animationNode(library->templateManager()) : nullptr);
    updateDrawLayout();
}

QTLPlayManager *QMainCombinerWgt::playManager() const
{
    return m_editor->playManager();
}

QMediaBlockChunk *QMainCombinerWgt::combinedClip() const
{
    return m_editor->editedBlock();
}

QString QMainCombinerWgt::textBlockName(QMediaBlockChunk *clip)
{
    if (!clip)
        return QString();
    QString text = textOf(clip);
    // Line breaks become blanks to keep the name on a single line: A and B on two lines give "A
    // B".
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

void QMainCombinerWgt::renameTextBlock(QMediaBlockChunk *clip)
{
    if (clip && clip->mediaType() == TLMediaText)
        clip->setChunkName(textBlockName(clip).toUtf8().toStdString());
}

void QMainCombinerWgt::setCombinedClip(QTLPlayManager *mainManager, QMediaBlockChunk *clip)
{
    m_mainManager = mainManager;
    // The inner text clips get their names from their current text before the editor takes the
    // clip over.
    if (clip && clip->mediaType() == TLMediaCombined && clip->combinedData())
        for (QMediaBlockChunk *inner : innerClips(clip->combinedData()->rootNode()))
            renameTextBlock(inner);
    m_editor->setEditBlock(mainManager, clip);
    // Both the track manager and the media delegate are fetched after setEditBlock, since it may
    // have put others in place.
    connectTrackManager();
    m_subject->setTrackMediaDelegate(m_editor->playManager()->trackMediaDelegate());
    m_timeline->setTimelineDuration(clip ? clip->duration() : 0);
    // Clearing the stack also marks it clean, so loading cannot be undone and closeCheck asks
    // nothing until the first edit.
    m_stack->clear();
    syncZoomSlider();
}

void QMainCombinerWgt::applyEdits()
{
    m_player->OnPause();
    m_editor->finishEdit();
}

// Returns true when the caller may close. A clean stack, which includes edits undone back to the
// start, goes to cancelEdit without a question; Yes goes to finishEdit and No to restoreEdit. Any
// other result, Cancel included, gives false and leaves the edit session as it is, though playback
// has been paused.
bool QMainCombinerWgt::closeCheck()
{
    m_player->OnPause();
    if (m_stack->isClean()) {
        m_editor->cancelEdit();
        return true;
    }
    QGMMessageBox box(window());
    box.setIconType(QGMMessageBox::HelpIcon);
    box.setText(tr("The test has been modified, do you want to save the changes?"));
    box.addButton(tr("Cancel"), 0, false);
    box.addButton(tr("Yes"), 1, true);
    box.addButton(tr("No"), 2, false);
    switch (box.exec()) {
    case 1:
        m_editor->finishEdit();
        return true;
    case 2:
        m_editor->restoreEdit();
        return true;
    default:
        return false;
    }
}

void QMainCombinerWgt::textContentChanged()
{
    auto *clip = m_subject ? dynamic_cast<QMediaBlockChunk *>(m_subject->currentBlock()) : nullptr;
    if (!clip || clip->mediaType() != TLMediaText)
        return;
    renameTextBlock(clip);
    // The name has changed without a timeline edit, so the track rows are asked to paint again.
    m_timeline->trackView()->viewport()->update();
}

void QMainCombinerWgt::blockSelectChange()
{
    QList<QMediaBlockChunk *> selected;
    m_timeline->trackManager(false)->selectedBlocks(selected);
    // Only a single selection has a current block; with none or several selected it is null, and
    // the subject gets that null too.
    m_current = selected.size() == 1 ? selected.first() : nullptr;
    m_subject->setCurrentBlock(m_current);
}

void QMainCombinerWgt::headTailSelectChange()
{
    QTLHeadTailManager *headTails = m_timeline->trackView()->headTailManager();
    std::vector<QEffectHeadTailChunk *> selected;
    if (headTails)
        headTails->selectedHeadTails(selected);
    // Same rule as for blocks: only a lone selected item can be edited.
    m_attributes->setEditHeadTail(selected.size() == 1 ? selected.front() : nullptr);
}

void QMainCombinerWgt::deletedBlockChunk(QMediaBlockChunk *, bool) {}

void QMainCombinerWgt::blockRefreshMediaData(QMediaBlockChunk *clip)
{
    QGMTMIObjectData *instance = clip ? blockResource(clip) : nullptr;
    if (!instance)
        return;
    const QMediaFormatInfo format = innerFormat();
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    bool ok;
    // A clip that already has a description gets that one filled again, starting from its present
    // values; one without gets a new description built. If either fails, the clip keeps what it
    // had.
    if (clip->variantData().canConvert<QBaseMediaInfo>()) {
        info = clip->variantData().value<QBaseMediaInfo>();
        ok = fillMediaInfoFromResource(instance, &info, &format);
    } else {
        ok = initMediaBlockInfo(instance, &format, &info, &block);
    }
    if (ok)
        clip->setVariantData(QVariant::fromValue(info));
}

void QMainCombinerWgt::trackViewDragAddHeadTail(QMimeData *data)
{
    // The filter has checked that the drag is one of this process; the payload is looked up by its token, never
    // read as an address.
    QTLHeadTailEventFilter *filter = m_timeline->trackView()->headTailEventFilter();
    quint64 token = 0;
    if (!data || !filter || !QGMDragTokenRegistry::decode(data->data(filter->name()), &token))
        return;
    // If the payload holds another type, value() gives an empty list and nothing is added.
    const QGMTMResourceList resources = QGMDragTokenRegistry::instance().payload(token).value<QGMTMResourceList>();
    for (QGMTMIResources *resource : resources)
        drapAddHeadTailForResources(resource);
}

void QMainCombinerWgt::drapAddHeadTailForResources(QGMTMIResources *resource)
{
    QTLHeadTailEventFilter *filter = m_timeline->trackView()->headTailEventFilter();
    auto *descriptor = dynamic_cast<QGMTMBaseResources *>(resource);
    std::unique_ptr<QGMTMIObjectData> instance(descriptor ? descriptor->createData() : nullptr);
    if (!instance || !filter)
        return;
    const QMediaFormatInfo format = playManager()->mediaFormatInfo();
    QBaseMediaInfo info;
    QEffectBlockInfo block;
    // The steps that can return early all come before createHeadTailChunk, so a failed resource
    // leaves no item behind.
    if (!initHeadTailBlockInfo(instance.get(), &format, &info, &block))
        return;
    QEffectHeadTailChunk *item = filter->createHeadTailChunk();
    // Ownership of the data moves from the unique_ptr to the controller; release() then drops the
    // local reference once the item has the controller.
    auto *controller = new QResourceDataController(instance.release());
    item->setMediaDataController(controller);
    controller->release();
    item->setMediaType(4);
    item->setDuration(block.duration);
    item->setChunkName(block.name.toUtf8().toStdString());
    if (!block.thumbnail.isNull())
        item->setThumbnail(block.thumbnail, false);
    item->setVariantData(QVariant::fromValue(info));
}

// The box is opened with show(), not exec(), so control returns to the event loop while the modal
// dialog blocks input. emitThreadFinishedClose closes it, and closing deletes it.
void QMainCombinerWgt::loadingStartFileInfo()
{
    if (m_busy)
        return;
    auto *busy = new QDialog(this, Qt::Dialog | Qt::FramelessWindowHint);
    busy->setAttribute(Qt::WA_TranslucentBackground);
    busy->setAttribute(Qt::WA_DeleteOnClose);
    busy->setModal(true);
    busy->resize(100, 100);
    auto *layout = new QVBoxLayout(busy);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new QProgressBar(busy);
    // A range of 0 to 0 makes the bar show endless progress without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: rgb(255, 203, 45); }"));
    layout->addWidget(spinner);
    // Half of the 100 x 100 box is taken off, so its centre lies on the centre of this widget.
    busy->move(mapToGlobal(rect().center()) - QPoint(50, 50));
    connect(this, &QMainCombinerWgt::emitThreadFinishedClose, busy, &QWidget::close);
    m_busy = busy;
    busy->show();
}

void QMainCombinerWgt::addFileToList(void *resource)
{
    // The pointer must have been a QGMTMIResources pointer when it became void*, as static_cast
    // cannot check it. m_pending owns it from here on.
    if (resource)
        m_pending << static_cast<QGMTMIResources *>(resource);
}

void QMainCombinerWgt::loadingThreadFinished(const QStringList &)
{
    emit emitThreadFinishedClose();
    if (m_pending.isEmpty())
        return;
    // Only the first loaded resource becomes a clip. It is deleted after addMediaChunk, which
    // works on data made by createData; others stay in m_pending until the next addFiles or the
    // destructor.
    QGMTMIResources *first = m_pending.takeFirst();
    addMediaChunk(first);
    delete first;
}

// Over the mini timeline the drag shows its clip in the rows; the library's floating indicator steps aside and
// follows the cursor again once the drag leaves.
void QMainCombinerWgt::trackViewDragEnter()
{
    if (!QGMTMMotionIconForm::isIconEnabled())
        return;
    if (QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance()) {
        icon->stopFollow();
        icon->hide();
    }
}

void QMainCombinerWgt::trackViewDragLeave()
{
    if (!QGMTMMotionIconForm::isIconEnabled())
        return;
    if (QGMTMMotionIconForm *icon = QGMTMMotionIconForm::instance())
        icon->startFollow();
}

void QMainCombinerWgt::trackViewDropFinish()
{
    m_timeline->trackView()->setFocus();
}

void QMainCombinerWgt::doubleClickChunk(QMediaBlockChunk *clip)
{
    if (!clip)
        return;
    // Playback stops first, then both the player and the playhead go to the clip's start, so
    // picture and marker agree.
    m_player->OnPause();
    m_player->TLControlTimeChange(clip->startTime());
    m_timeline->playControl()->setCurrentTime(clip->startTime(), true);
}

void QMainCombinerWgt::OnPlayChange()
{
    if (m_player->isPlaying())
        m_player->OnPause();
    else
        m_player->OnPlay();
}

void QMainCombinerWgt::PlayStateChange(bool playing)
{
    // The signal is raised on the gesture subject, so that its own listeners learn of the play
    // state.
    emit m_gestureSubject->emitPlayState(playing);
}

void QMainCombinerWgt::OnPausePlay()
{
    m_player->OnPause();
}

void QMainCombinerWgt::updatePlayerGestureOperatingPos()
{
    m_player->updateGestureOperatingPos();
}

void QMainCombinerWgt::syncZoomSlider()
{
    QTimeTickView *ruler = m_timeline->timeTickView();
    // Without the blocker, setValue would reach SliderValueChanged and set the ruler's zoom again
    // from a rounded slider position.
    const QSignalBlocker quiet(m_zoomSlider);
    m_zoomSlider->setValue(double(ruler->sliderPositionOfZoom(0, kZoomSteps, 0, ruler->zoomFactor())));
}

void QMainCombinerWgt::beginMoveChange()
{
    // tickMoveChange computes from this fixed start and not from the current zoom, so rounding
    // does not add up during a drag.
    m_zoomAtDragStart = m_timeline->timeTickView()->zoomFactor();
}

// With a above 0 the zoom scales by b / a: from a start zoom of 2, a = 100 and b = 150 give 3.
// With a below 0 it scales by exp(2 (b - a) / w) instead, which stays positive: a = -100, b = 400
// and w = 1000 give a factor of e, about 2.72. An a of 0 is left out, as it would divide by zero.
void QMainCombinerWgt::tickMoveChange(int a, int b, int)
{
    if (a == 0)
        return;
    double zoom;
    if (a < 0) {
        const int w = m_timeline->playControl()->width();
        if (w <= 0)
            return;
        zoom = m_zoomAtDragStart * std::exp(2.0 * (b - a) / w);
    } else {
        zoom = m_zoomAtDragStart * b / a;
    }
    // A b of 0 or less with a positive a, or an overflowing exponential, ends here with the zoom
    // unchanged.
    if (!std::isfinite(zoom) || zoom <= 0)
        return;
    const int min = int(m_zoomSlider->minimum());
    const int max = int(m_zoomSlider->maximum());
    // The zoom is set through the slider, the same path that OnZoomIn and OnZoomOut take.
    m_zoomSlider->setValue(m_timeline->timeTickView()->sliderPositionOfZoom(min, max, min, zoom));
}

void QMainCombinerWgt::OnZoomIn()
{
    m_zoomSlider->setValue(m_zoomSlider->value() + 4);
}

void QMainCombinerWgt::OnZoomOut()
{
    m_zoomSlider->setValue(m_zoomSlider->value() - 4);
}

void QMainCombinerWgt::SliderValueChanged(double value)
{
    const int min = int(m_zoomSlider->minimum());
    const int max = int(m_zoomSlider->maximum());
    // The value is rounded to a whole step: 399.6 gives 400.
    m_timeline->timeTickView()->setZoomFromSlider(min, max, min, min + int(std::lround(value)));
}

void QMainCombinerWgt::motionSettingRefrsh(QMotionBlockChunk *motion)
{
    // Playback pauses even when there is no block to refresh.
    m_player->OnPause();
    if (motion)
        playManager()->refreshMotionBlockData(motion);
}

void QMainCombinerWgt::keyframeSettingRefrsh(QMediaBlockChunk *clip)
{
    m_player->OnPause();
    if (clip)
        playManager()->refreshKeyframeMultiData(clip);
}

void QMainCombinerWgt::headTailSettingRefrsh(QEffectHeadTailChunk *item)
{
    if (item)
        playManager()->refreshTextHeadTail(item);
}

void QMainCombinerWgt::settingChangedRefresh()
{
    // The block of the panel's data changer goes first; m_current serves only when there is no
    // data changer at all, not when the changer has no block.
    QMediaBlockChunk *clip = m_attributes->dataChanger() ? m_attributes->dataChanger()->editBlock() : m_current;
    if (clip)
        playManager()->refreshBlockData(clip);
}

void QMainCombinerWgt::UiSynchrRefreshData(QMediaBlockChunk *clip)
{
    if (clip)
        playManager()->refreshBlockData(clip);
}

QMediaFormatInfo QMainCombinerWgt::innerFormat() const
{
    QMediaFormatInfo format = playManager() ? playManager()->mediaFormatInfo() : QMediaFormatInfo();
    QMediaBlockChunk *owner = combinedClip();
    QBaseMediaSettings *settings = owner ? owner->mediaSettings() : nullptr;
    QVideoSettingData video;
    // The combined clip's own resolution (the record's two size values), when it has one.
    if (settings && settings->videoSetting(video) && video.extra[2] >= 1 && video.extra[3] >= 1) {
        double whole = 0;
        // modf splits a fractional size: 1280.5 gives width 1280 and extraWidth 0.5. Both sides
        // must be at least 1, otherwise the play manager's format is returned unchanged.
        format.extraWidth = std::modf(video.extra[2], &whole);
        format.width = int(whole);
        format.extraHeight = std::modf(video.extra[3], &whole);
        format.height = int(whole);
    }
    return format;
}

void QMainCombinerWgt::OnBtnAddText()
{
    // The default text resource is not deleted after use, unlike the loaded ones in m_pending.
    QGMTMTemplateWidget *widget = m_library ? m_library->templateWidget() : nullptr;
    QGMTMIResources *text = widget ? widget->getTextDefaultResources() : nullptr;
    if (text)
        addMediaChunk(text);
}

void QMainCombinerWgt::OnBtnAddMenu()
{
    m_addMenu->popup(QCursor::pos());
}

void QMainCombinerWgt::OnBtnAddImage()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), openPath(),
                                                      tr("image (%1)").arg(QLatin1String(kImageFilter)));
    if (file.isEmpty())
        return;
    // The folder is remembered for the next time, and both the image and the video dialog start
    // from it.
    setOpenPath(QFileInfo(file).absolutePath());
    addFiles({file});
}

void QMainCombinerWgt::OnBtnAddVideo()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), openPath(),
                                                      tr("Video files(%1)").arg(QLatin1String(kVideoFilter)));
    if (file.isEmpty())
        return;
    setOpenPath(QFileInfo(file).absolutePath());
    addFiles({file});
}

void QMainCombinerWgt::addFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    // The loader is made on first use and connected once. Its signals then drive three slots: the
    // start shows the busy box, a reported resource lands in m_pending, and the end adds the clip.
    if (!m_loader) {
        m_loader = new QGMTMLoadingMediaData;
        connect(m_loader, &QGMTMBaseLoadingData::emitStartFileInfo, this, &QMainCombinerWgt::loadingStartFileInfo);
        connect(m_loader, &QGMTMBaseLoadingData::emitThreadFinished, this, &QMainCombinerWgt::loadingThreadFinished);
        connect(m_loader, &QGMTMBaseLoadingData::emitFileInfo, this, &QMainCombinerWgt::addFileToList);
    }
    // Resources left from an earlier load go first; otherwise loadingThreadFinished would take one
    // of them instead of the new file.
    qDeleteAll(m_pending);
    m_pending.clear();
    m_loader->StartTraversalThread(paths);
}

bool QMainCombinerWgt::addMediaChunk(QGMTMIResources *resource)
{
    auto *descriptor = dynamic_cast<QGMTMBaseResources *>(resource);
    std::unique_ptr<QGMTMIObjectData> instance(descriptor ? descriptor->createData() : nullptr);
    if (!instance || !combinedClip())
        return false;
    const QMediaFormatInfo format = innerFormat();
    QBaseMediaInfo info;
    QBaseGMBlockInfo block;
    // In manager mode picture sizes are taken relative to the canvas.
    setRelativeScaleMode(workAreaManagerMode());
    const bool ok = initMediaBlockInfo(instance.get(), &format, &info, &block);
    // The mode is switched back before the result is tested, so a failure does not leave it on for
    // later callers.
    setRelativeScaleMode(false);
    if (!ok)
        return false;
    QMediaBlockChunk *clip = m_timeline->createMediaBlock(block.duration, block.mediaType);
    if (!clip)
        return false;
    // From here the callee owns both the clip and the data, also when it fails.
    return addInitCombinedMediaInfo(clip, &info, &block, instance.release());
}

bool QMainCombinerWgt::addInitCombinedMediaInfo(QMediaBlockChunk *clip, QBaseMediaInfo *mediaInfo,
                                                QBaseGMBlockInfo *blockInfo, QGMTMIObjectData *instance)
{
    // Both objects come in owned, so this early exit deletes them; the later failure deletes just
    // the clip, since the data belongs to the controller by then.
    if (!clip || !mediaInfo || !blockInfo || !instance) {
        delete instance;
        delete clip;
        return false;
    }
    clip->setHasVideo(mediaInfo->mHasVideo);
    // Inner clips of a combined clip never carry sound.
    mediaInfo->mHasAudio = false;
    clip->setHasAudio(false);
    clip->setHaveAudioEnable(false);
    clip->setDuration(blockInfo->duration);
    clip->setTrimLeft(blockInfo->sourceStart);
    // With a sourceLength of 0 the file duration falls back on the block's: a duration of 5000
    // gives 5000, while the loop duration stays 0.
    clip->setFileDuration(blockInfo->sourceLength > 0 ? blockInfo->sourceLength : blockInfo->duration);
    clip->setSrcLoopDuration(blockInfo->sourceLength);
    auto *controller = new QResourceDataController(instance);
    clip->setMediaDataController(controller);
    controller->release();
    // The description goes in before renameTextBlock, which may read the text from it.
    clip->setVariantData(QVariant::fromValue(*mediaInfo));
    if (clip->mediaType() == TLMediaText)
        renameTextBlock(clip);
    else
        clip->setChunkName(blockInfo->name.toUtf8().toStdString());
    if (!blockInfo->thumbnail.isNull())
        clip->setThumbnail(blockInfo->thumbnail, false);
    if (!m_timeline->addMediaToCombined(clip)) {
        delete clip;
        return false;
    }
    return true;
}

void QMainCombinerWgt::OnUndo()
{
    if (m_stack->canUndo())
        m_stack->undo();
}

void QMainCombinerWgt::OnRedo()
{
    if (m_stack->canRedo())
        m_stack->redo();
}

void QMainCombinerWgt::notice(const QString &text)
{
    QGMMessageBox::showMessage(window(), text, QString(), QGMMessageBox::WarningIcon, QGMMessageBox::OkSet);
}

// Cancel gives a null string, while OK gives the text as typed, even an empty one; saveAsCustom
// tells them apart with isNull.
QString QMainCombinerWgt::askTemplateName(const QString &proposed)
{
    QGMMessageBox box(window());
    box.setIconType(QGMMessageBox::NoIcon);
    // The box has a fixed width: the text wraps within the line edit's width below it.
    box.setMaxTextWidth(450 - 56);
    box.setText(tr("Name and save your custom text template and find it under \"Custom\" \nof the Templates "
                   "library."));
    box.addButton(tr("OK"), QGMMessageBox::OkResult, true);
    box.addButton(tr("Cancel"), QGMMessageBox::CancelResult, false);
    box.setFixedSize(450, 215);
    auto *edit = new QGMLineEdit(&box);
    edit->setObjectName(QStringLiteral("templateName"));
    // 394 px at x = 28 leaves 28 px free on the right of the 450 px box as well.
    initLineEditStyle(edit, 450 - 56, 22);
    edit->move(28, 115);
    edit->setText(proposed);
    edit->selectAll();
    edit->setFocus();
    if (box.exec() != QGMMessageBox::OkResult)
        return QString();
    return edit->text();
}

void QMainCombinerWgt::saveAsCustom()
{
    QGMTMTemplateWidget *widget = m_library ? m_library->templateWidget() : nullptr;
    QMediaBlockChunk *clip = combinedClip();
    if (!widget || !clip)
        return;
    const QString base = widget->getTextCombinerCustomFolder();
    if (base.isEmpty())
        return;
    const QString typed = askTemplateName(customtemplate::freeName(base, QStringLiteral("My Preset")));
    if (typed.isNull())
        return;
    if (!customtemplate::isAcceptableName(typed)) {
        notice(tr("The name cannot contain \"/\", \"\\\", \"..\" or control characters, nor start with a dot."));
        return;
    }
    // The typed name may already be taken, so freeName is asked again; the folder is worked out
    // from that final name before anything is written.
    const QString name = customtemplate::freeName(base, typed);
    const QString folder = customtemplate::folderInside(base, name);
    if (folder.isEmpty()) {
        notice(tr("The template cannot be saved in the custom template folder."));
        return;
    }
    QTLMediaSourceCreator creator(m_library);
    const QMediaFormatInfo format = playManager()->mediaFormatInfo();
    creator.setCanvasSize(format.width, format.height);
    if (!creator.saveAsTemplate(name, clip))
        return;
    // The library made the folder; nothing further is written unless it is the one inside the base.
    if (!customtemplate::liesInside(base, folder))
        return;
    // The picture is written first, so that it is there when the library adds the item.
    saveThumbnail(folder);
    widget->addTextCombinerItem(folder + QStringLiteral("/config.xml"));
}

void QMainCombinerWgt::saveThumbnail(const QString &folder)
{
    QTLPlayManager *manager = playManager();
    const int before = manager->playType();
    // The frame is taken in play type 2. If the manager is already in it, nothing is switched,
    // before or after.
    if (before != 2)
        manager->setPlayType(2, false);
    std::unique_ptr<QImage> frame(extractFrameImage(manager->player(), 0, 0));
    if (frame && !frame->isNull()) {
        // KeepAspectRatio fits the frame into 320 x 180: one of 1000 x 1000 becomes 180 x 180.
        const QImage small = frame->scaled(320, 180, Qt::KeepAspectRatio, Qt::FastTransformation);
        small.save(folder + QStringLiteral("/thumbnail.jpg"), "JPG");
    }
    if (before == 1)
        manager->setPlayType(1, false);
    else if (before != 2)
        manager->reloadRefresh();
}

// Leaves gaps of one pixel, where paintEvent draws its lines. At 1200 x 700 the column takes x 0
// to 299, the play area 301 to 899 and the attributes 901 to 1199; the timeline starts at y = 461,
// under the line at 460. The numbers here and in paintEvent must change together.
void QMainCombinerWgt::updateDrawLayout()
{
    const int w = width();
    const int h = height();
    m_column->setGeometry(0, 0, 300, h);
    m_playArea->setGeometry(301, 0, qMax(0, w - 601), qMax(0, h - 240));
    m_attributes->setGeometry(w - 299, 0, 299, qMax(0, h - 240));
    m_timeline->setGeometry(301, h - 239, qMax(0, w - 301), 239);
    // The gesture window is a separate window, so it is opened only once this widget is visible;
    // its position is brought up to date right after, on each layout.
    if (isVisible() && m_gestureWindow && !m_gestureWindow->isVisible())
        m_gestureWindow->show();
    m_player->updateGestureOperatingPos();
}

void QMainCombinerWgt::paintEvent(QPaintEvent *event)
{
    QGMWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(QColor(24, 24, 24));
    p.drawLine(300, 0, 300, height());
    p.drawLine(width() - 300, 0, width() - 300, height());
    p.drawLine(0, height() - 240, width(), height() - 240);
}
