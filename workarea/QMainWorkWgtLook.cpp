// The editor's dark timeline: sizes, fonts, colours and images handed to the timeline's views and
// to the painters of tracks, clips and the items on them.

#include "workarea/QMainWorkWgt.h"
#include "workarea/QTLMediaBkDelegateConrol.h"

#include "editor/common/EditorSettings.h"
#include "editor/common/EditorSkins.h"
#include "timeline/edit/QTLAudioEventFilter.h"
#include "timeline/edit/QTLCutEventFilter.h"
#include "timeline/view/QAuxiliaryLineDelegate.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "timeline/view/QTLAudioDelegate.h"
#include "timeline/view/QTLHeadTailDelegate.h"
#include "timeline/view/QTLKeyframeDelegate.h"
#include "timeline/view/QTLMediaSignDelegate.h"
#include "timeline/view/QTLMotionDelegate.h"
#include "timeline/view/QTLPlayControl.h"
#include "timeline/view/QTLSpeedRateDelegate.h"
#include "timeline/view/QTLTransitionDelegate.h"
#include "timeline/view/QTimeSignView.h"
#include "timeline/view/QTimeTickView.h"
#include "timeline/view/QTrackBlockDelegate.h"
#include "timeline/view/QTrackDelegate.h"
#include "timeline/view/QTrackHeaderView.h"
#include "timeline/view/QTrackView.h"
#include "widgets/QGMHelpers.h"
#include "widgets/QGMStyleButton.h"

#include <QCoreApplication>

namespace {

// Styles a timeline in two independent passes: one sets up the timeline widget and its views, the
// other the track view's painters and the cut button. Both walk down from the timeline pointer
// through getters that may return null, and a part that is absent is skipped. Palettes and layout
// structs are copied, edited and set back, so entries not named here keep the values they had.
// Colour groups often serve as separate colour slots for one role, so their values differ on
// purpose. Image paths go through this helper, which resolves them with appFilePath.
QString skin(const char *relative) { return appFilePath(QLatin1String(relative)); }

// Sets one role in every colour group.
void setAllGroups(QPalette &pal, QPalette::ColorRole role, const QColor &colour)
{
    // Three separate calls, so roles that need one colour everywhere use this helper, while roles
    // with a different colour per group are set directly on the palette.
    pal.setColor(QPalette::Active, role, colour);
    pal.setColor(QPalette::Inactive, role, colour);
    pal.setColor(QPalette::Disabled, role, colour);
}

// Entry i belongs to header button i and to entry i of the image table below, so the two tables
// must be reordered together. Button 2, for example, gets "Lock Track" with btn_track_unlock.png.
// The macro only marks the strings for extraction; setupHeader translates them.
const char *const kTrackButtonTexts[4] = {QT_TRANSLATE_NOOP("QMainWorkWgt", "Hide Track"),
                                          QT_TRANSLATE_NOOP("QMainWorkWgt", "Show Track"),
                                          QT_TRANSLATE_NOOP("QMainWorkWgt", "Lock Track"),
                                          QT_TRANSLATE_NOOP("QMainWorkWgt", "Unlock Track")};
const char *const kTrackButtonImages[4] = {"/image/Timeline/btn_track_disable.png", "/image/Timeline/btn_track_show.png",
                                           "/image/Timeline/btn_track_unlock.png", "/image/Timeline/btn_track_lock.png"};

// Styles the track header column. The two greys given to setRowColors are the same pair
// setupTrackRows uses, so the stripes run on from header to track; change both places together.
void setupHeader(QTrackHeaderView *header)
{
    header->setDefaultSectionSize(70);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    header->setFont(font);
    // This is a copy, so nothing changes on the header until setPalette below.
    QPalette pal = header->palette();
    setAllGroups(pal, QPalette::Text, QColor(136, 136, 136));
    setAllGroups(pal, QPalette::Window, QColor(40, 40, 40));
    setAllGroups(pal, QPalette::Button, QColor(36, 36, 36));
    setAllGroups(pal, QPalette::Link, QColor(24, 24, 24));
    header->setPalette(pal);
    header->setRowColors(QColor(40, 40, 40), QColor(36, 36, 36));
    for (int i = 0; i < 4; ++i) {
        // A missing button is passed over without ending the loop, so the remaining ones still get
        // their text and image.
        QGMStyleButton *button = header->headerButton(i);
        if (!button)
            continue;
        // A free function has no tr(), so the context is spelled out. It must match the one in the
        // table's QT_TRANSLATE_NOOP, or the lookup falls back to the English source text. The
        // result is stored as plain text, so a language change shows only after this runs again.
        const QString text = QCoreApplication::translate("QMainWorkWgt", kTrackButtonTexts[i]);
        button->setToolTip(text);
        button->setText(text);
        button->setStateImageFiles(skin(kTrackButtonImages[i]), QString(), false);
    }
    header->setButtonMargin(10);
    header->setButtonSpacing(10);
    header->setButtonsVertical(false);
    header->setNameMargins(15, 56);
    header->setNumberStyle(15, 5, 2, QColor(64, 64, 64));
}

// Styles the time ruler. Link carries three different colours here: grey 102 in the Active group,
// 200 in Inactive and 24 in Disabled. Using setAllGroups for it would collapse them into one.
void setupRuler(QTimeTickView *ruler)
{
    // Starts from the ruler's own font, so only the pixel size changes and the family is kept.
    QFont font = ruler->font();
    font.setPixelSize(11);
    ruler->setFont(font);
    QPalette pal = ruler->palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(36, 36, 36));
    pal.setColor(QPalette::Active, QPalette::WindowText, QColor(136, 136, 136));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(102, 102, 102));
    pal.setColor(QPalette::Inactive, QPalette::Link, QColor(200, 200, 200));
    pal.setColor(QPalette::Disabled, QPalette::Link, QColor(24, 24, 24));
    ruler->setPalette(pal);
    ruler->setTickSpacing(200);
    ruler->setReferenceDuration(10000000);
    ruler->setLabelOffset(20);
}

// Styles the marker strip. The font comes from the caller, which passes the timeline's, so the
// strip follows that rather than its own.
void setupMarkerRuler(QTimeSignView *markers, const QFont &font)
{
    QPalette pal = markers->palette();
    pal.setColor(QPalette::Inactive, QPalette::Link, QColor(56, 177, 240));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(242, 208, 54));
    markers->setPalette(pal);
    markers->setFont(font);
    markers->setShowLines(false);
    // The strip may have no menu, hence the test before styling it.
    if (markers->menu())
        initMenuStyle(markers->menu());
    markers->setMarkerImage(skin("/image/Timeline/btn_sign.png"));
}

// Sets how the track view behaves as well as how it looks: dropping, snapping, selection and
// editing of tracks.
void setupTrackView(QTrackView *view)
{
    view->setAcceptDroppedFolders(true);
    view->setBackgroundColor(QColor(49, 49, 49));
    view->setTimelineSnap(true);
    view->setRubberBandColors(QColor(102, 102, 102, 50), QColor(240, 240, 240));
    view->setMouseOperation(1);
    // Hidden tracks stay editable; only locked ones are left out.
    view->setTrackEditMode(1);
    // The function itself is handed over, not a result, so the view can ask for the name of a
    // media kind when it needs one.
    view->setMediaTypeTextProvider(mediaKindName);
    view->setAcceptedSuffixes(QString());
    // The preference is read once, at this call; a later change to it has to be passed to the view
    // again.
    view->setCursorJumpPreference(cursorJump(false));
}

// Styles the track rows behind the clips. Window holds a different colour in each group, two of
// them translucent (alpha 20 and 120 of 255), while Link is the same in all three.
void setupTrackRows(QTrackDelegate *rows)
{
    rows->setBorderWidth(2);
    rows->setSelectedBorderWidth(2);
    rows->setSelectedBorderWidth(4);
    rows->setRowColors(QColor(40, 40, 40), QColor(36, 36, 36));
    QPalette pal = rows->palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(40, 40, 40));
    pal.setColor(QPalette::Disabled, QPalette::Window, QColor(255, 255, 255, 20));
    pal.setColor(QPalette::Inactive, QPalette::Window, QColor(0, 0, 0, 120));
    setAllGroups(pal, QPalette::Link, QColor(24, 24, 24));
    rows->setPalette(pal);
}

// Styles the clip painter. The kinds object is passed straight on to setControl; nothing here
// creates it or takes it over.
void setupClips(QTrackBlockDelegate *clips, const QFont &font, QTrackBlockDelegateControl *kinds)
{
    QPalette pal = clips->palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(59, 55, 64));
    pal.setColor(QPalette::Inactive, QPalette::Window, QColor(46, 38, 5, 147));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(255, 203, 45));
    pal.setColor(QPalette::Inactive, QPalette::Link, QColor(136, 136, 136));
    pal.setColor(QPalette::Active, QPalette::WindowText, QColor(240, 240, 240));
    pal.setColor(QPalette::Active, QPalette::Shadow, QColor(0, 0, 0));
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(127, 127, 33));
    pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(136, 136, 136));
    pal.setColor(QPalette::Inactive, QPalette::LinkVisited, QColor(255, 203, 45));
    clips->setPalette(pal);
    clips->setFont(font);
    clips->setControl(kinds);
    clips->setThumbnailMode(3);
    // Reads the current layout first, so fields not assigned below survive the setLayout call.
    QTLBlockLayout layout = clips->layout();
    // The arguments are x, y, width and height, so y and width are -1 and the height is 70. Qt
    // counts a rectangle of negative width as invalid, so code reading this one has to look at the
    // single fields rather than at isValid(). At the 16 to 9 ratio set below, a height of 70
    // corresponds to a width of about 124.
    layout.thumbRect = QRect(0, -1, -1, 70);
    layout.thumbAspectHeight = 9.0;
    layout.thumbAspectWidth = 16.0;
    layout.reverseMark = QImage(skin("/image/Timeline/tlIco/reverse.png"));
    layout.groupMark = QImage(skin("/image/Timeline/group.png"));
    layout.keepLeftVisible = true;
    clips->setLayout(layout);
}

// Styles the audio painter. As with the clip layout, the draw info is fetched, changed in two
// fields and set back, which leaves its other fields alone.
void setupAudio(QTLAudioDelegate *audio)
{
    QPalette pal = audio->palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(12, 111, 92));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(53, 167, 149));
    pal.setColor(QPalette::Inactive, QPalette::LinkVisited, QColor(137, 201, 186));
    pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(159, 255, 252));
    pal.setColor(QPalette::Active, QPalette::Mid, QColor(6, 74, 63, 127));
    pal.setColor(QPalette::Active, QPalette::Button, QColor(205, 205, 205));
    pal.setColor(QPalette::Active, QPalette::Shadow, QColor(64, 66, 68));
    audio->setPalette(pal);
    QTLAudioDrawInfo info = audio->drawInfo();
    info.lineTopRatio = 0.1;
    info.fillFades = false;
    audio->setDrawInfo(info);
    audio->setHandleImage(skin("/image/Timeline/btn_fade.png"));
    audio->setEnabled(true);
}

// Styles the transition painter. Both Window colours are black and differ only in alpha: 178 of
// 255 is about 70 percent opaque, 153 is 60 percent.
void setupTransitions(QTLTransitionDelegate *transitions)
{
    QPalette pal = transitions->palette();
    pal.setColor(QPalette::Active, QPalette::Window, QColor(0, 0, 0, 178));
    pal.setColor(QPalette::Inactive, QPalette::Window, QColor(0, 0, 0, 153));
    // Alpha 1 of 255 is about 0.4 percent, practically invisible yet not fully transparent.
    pal.setColor(QPalette::Active, QPalette::Button, QColor(0, 0, 0, 1));
    pal.setColor(QPalette::Active, QPalette::Highlight, QColor(127, 127, 33));
    pal.setColor(QPalette::Active, QPalette::Link, QColor(255, 203, 45));
    pal.setColor(QPalette::Inactive, QPalette::Link, QColor(200, 200, 200));
    pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(255, 255, 255));
    transitions->setPalette(pal);
}

// Styles the painters for items that sit on clips. Each one is optional and handled in its own
// block, so a missing painter does not keep the next from being set up.
void setupItemPainters(QTrackBlockDelegate *clips)
{
    if (QTLMotionDelegate *motions = clips->motionDelegate()) {
        // Unlike the clip layout, this starts from a new object rather than the painter's current
        // one, so a placement set earlier is replaced as a whole.
        QTLMotionButtonPlacement placement;
        placement.x = 2;
        placement.y = 2;
        placement.alignBottom = true;
        motions->setButtonPlacement(placement);
        motions->setButtonImageFile(skin("/image/Timeline/btn_motion.png"));
        motions->setShowCount(0);
    }
    if (QTLSpeedRateDelegate *speed = clips->speedRateDelegate()) {
        speed->setIconFile(skin("/image/common/btn_arrow.png"));
        QPalette pal = speed->palette();
        pal.setColor(QPalette::Active, QPalette::Window, QColor(220, 142, 6));
        pal.setColor(QPalette::Inactive, QPalette::Window, QColor(123, 78, 0));
        // Alpha 0 makes this colour fully transparent.
        pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(0, 0, 0, 0));
        pal.setColor(QPalette::Active, QPalette::Link, QColor(255, 203, 45));
        pal.setColor(QPalette::Active, QPalette::WindowText, QColor(240, 240, 240));
        speed->setPalette(pal);
    }
    if (QTLMediaSignDelegate *signs = clips->mediaSignDelegate())
        signs->setSignImage(skin("/image/Timeline/btn_mediaSign.png"));
    if (QTLKeyframeDelegate *keyframes = clips->keyframeDelegate()) {
        QPalette pal = keyframes->palette();
        pal.setColor(QPalette::Inactive, QPalette::Window, QColor(0, 0, 0, 127));
        pal.setColor(QPalette::Active, QPalette::Window, QColor(0, 0, 0, 204));
        pal.setColor(QPalette::Active, QPalette::Link, QColor(221, 221, 221));
        pal.setColor(QPalette::Active, QPalette::Highlight, QColor(221, 221, 221));
        keyframes->setPalette(pal);
        keyframes->setMarkImage(skin("/image/Timeline/btn_kfm.png"));
        keyframes->setLinkImage(skin("/image/Timeline/kfm_arrow.png"));
        keyframes->setLinkMode(1);
        keyframes->setLinkMargins(0, 3, -1, 3);
    }
    // Repeats the transition painter's Button and Highlight colours, its Inactive Window and its
    // Active Link and LinkVisited. Active Window is a translucent violet instead of black, and the
    // Inactive Link colours are bluish. A change meant for both painters has to be made in both
    // places.
    if (QTLHeadTailDelegate *headTail = clips->headTailDelegate()) {
        QPalette pal = headTail->palette();
        pal.setColor(QPalette::Active, QPalette::Window, QColor(94, 79, 112, 178));
        pal.setColor(QPalette::Inactive, QPalette::Window, QColor(0, 0, 0, 153));
        pal.setColor(QPalette::Active, QPalette::Button, QColor(0, 0, 0, 1));
        pal.setColor(QPalette::Active, QPalette::Highlight, QColor(127, 127, 33));
        pal.setColor(QPalette::Active, QPalette::Link, QColor(255, 203, 45));
        pal.setColor(QPalette::Inactive, QPalette::Link, QColor(142, 148, 168));
        pal.setColor(QPalette::Active, QPalette::LinkVisited, QColor(255, 255, 255));
        pal.setColor(QPalette::Inactive, QPalette::LinkVisited, QColor(142, 148, 168));
        headTail->setPalette(pal);
    }
}

} // namespace

// Styles the timeline widget and the views it owns up to the track view itself; the painters
// inside that view are left to setupPainterLook. A null timeline is ignored, and each view is
// tested separately, so one that is absent does not stop the rest.
void QMainWorkWgt::setupTimelineLook(QGMTimeLineWgt *timeline)
{
    if (!timeline)
        return;
    timeline->setRulerHeight(38);
    timeline->setHeaderWidth(128);
    QPalette pal = timeline->palette();
    // Without a group argument, setColor fills all three groups, so the background stays the same
    // when the window loses focus.
    pal.setColor(QPalette::Window, QColor(36, 36, 36));
    timeline->setPalette(pal);
    if (QTrackHeaderView *header = timeline->trackHeaderView())
        setupHeader(header);
    if (QTimeTickView *ruler = timeline->timeTickView())
        setupRuler(ruler);
    if (QTLPlayControl *playHead = timeline->playControl())
        playHead->setHandleImage(skin("/image/Timeline/btn_tl_arrow.png"), false);
    if (QAuxiliaryLineDelegate *overlay = timeline->auxiliaryLineDelegate())
        overlay->setPlayLineColor(QColor(215, 0, 0));
    if (QTimeSignView *markers = timeline->timeSignView())
        setupMarkerRuler(markers, timeline->font());
    if (QTrackView *view = timeline->trackView())
        setupTrackView(view);
}

// Works down from timeline to track view, row painter and clip painter, each of which may be null.
// Without a row painter nothing is changed. Without a clip painter the rows are styled, but the
// function then returns before the item painters and also before the cut button.
void QMainWorkWgt::setupPainterLook(QGMTimeLineWgt *timeline, QTrackBlockDelegateControl *kinds)
{
    // Each step yields null if the one before it did, so the single test of rows also proves that
    // view is valid for the uses further down.
    QTrackView *view = timeline ? timeline->trackView() : nullptr;
    QTrackDelegate *rows = view ? view->trackDelegate() : nullptr;
    if (!rows)
        return;
    setupTrackRows(rows);
    QTrackBlockDelegate *clips = rows->blockDelegate();
    if (!clips)
        return;
    setupClips(clips, view->font(), kinds);
    if (QTLAudioDelegate *audio = clips->audioDelegate())
        setupAudio(audio);
    if (QTLTransitionDelegate *transitions = clips->transitionDelegate())
        setupTransitions(transitions);
    // Called without a test of its own, since it checks each item painter itself.
    setupItemPainters(clips);
    if (QTLCutEventFilter *cut = view->cutEventFilter()) {
        cut->setCutButtonImage(skin("/image/Timeline/btn_tlCut.png"));
        // Two separately translated strings joined into one tooltip. The line break belongs to the
        // second source string, so it must stay there for the translation to be found.
        cut->setCutButtonToolTip(QCoreApplication::translate("QMainWorkWgt", "Click to split")
                                 + QCoreApplication::translate("QMainWorkWgt", "\nDrag to move playhead"));
        cut->setCutButtonInsets(6, 6);
        // Like the cursor preference, this setting is read once here; a later change needs another
        // call to setCutButtonVisible.
        cut->setCutButtonVisible(showSplitButton(false));
    }
}
