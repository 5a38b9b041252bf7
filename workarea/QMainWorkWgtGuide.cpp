// The first-run guide: five steps shown in a bubble that points at the control concerned, with a blinking
// frame round it. It starts by itself at the first show of a new settings file and from Help > Quick Start.

#include "workarea/QMainWorkWgt.h"

#include "editor/common/EditorSkins.h"
#include "editor/common/LanguageTables.h"
#include "editor/QBaseHelpPage.h"
#include "editor/QGMToolTipsDialog.h"
#include "editor/QGMWizardToolWgt.h"
#include "editor/QHighlightWgt.h"
#include "library/views/QGMTMBaseMediaControl.h"
#include "library/views/QGMTMMediaPreviewWidget.h"
#include "library/views/QGMTMTemplateWidget.h"
#include "player/preview/QPlayAreaWgt.h"
#include "timeline/view/QGMTimeLineWgt.h"
#include "widgets/QGMBaseButton.h"
#include "widgets/QGMHelpers.h"
#include "workarea/QTLOperateToolWgt.h"

#include <QEvent>
#include <QLabel>

namespace {

// The bubble is a frameless dialog of the window under it: the window manager keeps such a window above its
// owner. With every window-type bit set it would be a window of its own, which the editor's window covers as
// soon as it is activated.
const Qt::WindowFlags kBubbleFlags = Qt::Dialog | Qt::FramelessWindowHint;
constexpr int kFrameRunMs = 4800;

struct GuideStep
{
    const char *title;
    const char *text;
    const char *picture;
};

const GuideStep kSteps[] = {
    {QT_TRANSLATE_NOOP("QMainWorkWgt", "Import Files"), QT_TRANSLATE_NOOP("QMainWorkWgt", "Import Files to Media Bin."),
     "/image/HelpWizard/bage1.png"},
    {QT_TRANSLATE_NOOP("QMainWorkWgt", "Imported Successfully"),
     QT_TRANSLATE_NOOP("QMainWorkWgt", "Next, Drag Files to Timeline."), "/image/HelpWizard/bage2.png"},
    {QT_TRANSLATE_NOOP("QMainWorkWgt", "Add to Timeline"), QT_TRANSLATE_NOOP("QMainWorkWgt", "Next, Preview and Edit Files."),
     "/image/HelpWizard/bage3.png"},
    {QT_TRANSLATE_NOOP("QMainWorkWgt", "Preview the File"),
     QT_TRANSLATE_NOOP("QMainWorkWgt", "Next, Export the Edited File."), "/image/HelpWizard/bage4.png"},
    {QT_TRANSLATE_NOOP("QMainWorkWgt", "Export the File"), QT_TRANSLATE_NOOP("QMainWorkWgt", "Save the File to the Local."),
     "/image/HelpWizard/bage5.png"},
};
constexpr int kStepCount = int(sizeof(kSteps) / sizeof(kSteps[0]));

// A widget's rectangle in the coordinates of another.
QRect rectIn(const QWidget *widget, const QWidget *in)
{
    return QRect(widget->mapTo(const_cast<QWidget *>(in), QPoint(0, 0)), widget->size());
}

// Keeps the bubble on its control when the window under it moves (the window manager places the main window
// only after it showed, which is when the guide starts).
class GuideFollower : public QObject
{
public:
    GuideFollower(QMainWorkWgt *work, QWidget *window) : QObject(work), m_work(work)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move)
            m_work->placeGuideBubble();
        return QObject::eventFilter(watched, event);
    }

private:
    QMainWorkWgt *m_work;
};

} // namespace

void QMainWorkWgt::createGuide()
{
    if (m_guideBubble)
        return;
    m_guideFrame = new QHighlightWgt(this);
    m_guideFrame->setTickInterval(50);
    m_guideFrame->setFadePeriod(800);
    m_guideFrame->setColor(QColor(255, 203, 45));

    m_guideBubble = new QGMToolTipsDialog(guideBubbleParent());
    m_guideBubble->setArrowOffset(16);
    m_guideBubble->setResizeFlags(0);
    m_guideBubble->setBubbleImage(appFilePath(QStringLiteral("/image/HelpWizard/bg_wizard.png")));
    m_guideBubble->setFrameMargin(8);
    m_guideBubble->setTitleBarHeight(272);
    const QImage arrow(appFilePath(QStringLiteral("/image/HelpWizard/arrow.png")));
    m_guideBubble->setArrowImage(arrow);
    m_guideBubble->resize(arrow.width() + 371, arrow.width() + 264);

    m_guideWizard = new QGMWizardToolWgt(m_guideBubble);
    m_guideWizard->setBackgroundColor(QColor(0, 0, 0, 0));
    m_guideWizard->show();
    connect(m_guideWizard, &QGMWizardToolWgt::emitPageFinish, this, &QMainWorkWgt::finishHelpPage);
    connect(m_guideWizard, &QGMWizardToolWgt::emitPageIndexChange, this, &QMainWorkWgt::wizardPageIndexChange);
    for (const GuideStep &step : kSteps) {
        auto *page = new QBaseHelpPage(tr(step.title), tr(step.text), appFilePath(QLatin1String(step.picture)));
        m_guidePages.append(page);
        m_guideWizard->addPage(page);
    }
    retranslateGuide();
    m_guideBubble->setContentWidget(m_guideWizard);
    m_guideBubble->setContentMargins(8, 8, 8, 8);
    new GuideFollower(this, window());
}

void QMainWorkWgt::showHelpPage(HelpWizardPage page)
{
    createGuide();
    m_guideBubble->hide();

    QRect target;
    QPoint anchor;
    int side = QGMToolTipsDialog::ArrowLeft;
    switch (page) {
    case HelpImportPage: {
        auto *library = qobject_cast<QGMTMTemplateWidget *>(m_libraryWidget);
        if (library)
            library->setSelectTag(0);
        QGMTMMediaPreviewWidget *media = library ? library->mediaPreviewWidget() : nullptr;
        if (media && media->mediaControl()) {
            target = media->mediaControl()->importButtonRect(this);
            anchor = QPoint(target.right() + 2, target.center().y());
        }
        break;
    }
    case HelpLibraryPage:
        if (m_libraryWidget) {
            target = rectIn(m_libraryWidget, this).adjusted(2, 2, 0, 0);
            anchor = target.topRight() + QPoint(2, 20);
        }
        break;
    case HelpTimelinePage:
        side = QGMToolTipsDialog::ArrowBottom;
        if (m_timeline) {
            target = rectIn(m_timeline, this).adjusted(2, 0, -2, -2);
            anchor = target.topLeft() + QPoint(200, 0);
        }
        break;
    case HelpPreviewPage:
        side = QGMToolTipsDialog::ArrowTop;
        if (m_playArea) {
            target = rectIn(m_playArea, this).adjusted(0, 2, -2, 0);
            anchor = target.bottomLeft() + QPoint(target.width() / 2, 0);
        }
        break;
    case HelpExportPage:
        side = QGMToolTipsDialog::ArrowRight;
        if (m_operateToolBar && m_operateToolBar->exportButton()) {
            target = rectIn(m_operateToolBar->exportButton(), this);
            // A wide button gets a circle round it rather than a flat ellipse.
            const int grow = (target.width() - target.height()) / 2;
            target.adjust(-5, -grow - 5, 5, grow + 5);
            anchor = QPoint(target.left(), target.center().y());
        }
        break;
    default:
        return;
    }

    m_guideFrame->setEllipse(page == HelpExportPage ? 1 : 0);
    m_guideFrame->setGeometry(target.adjusted(-2, -2, 2, 2));
    m_guideFrame->show();
    // Above the panels built after it.
    m_guideFrame->raise();
    m_guideFrame->start(kFrameRunMs);

    m_guideWizard->showPageIndex(page);

    QWidget *parent = guideBubbleParent();
    if (m_guideBubble->parentWidget() != parent)
        m_guideBubble->setParent(parent, kBubbleFlags);
    else
        m_guideBubble->setWindowFlags(kBubbleFlags);
    m_guideShowing = true;
    m_guideAnchor = anchor;
    m_guideBubble->show();
    m_guideBubble->setArrowSide(side);
    m_guideBubble->moveArrowTo(mapToGlobal(anchor));
}

QWidget *QMainWorkWgt::guideBubbleParent()
{
    // Over the preview's overlay while that shows; a window kept above a hidden one would sink under the
    // editor's window, so otherwise (and while the canvas is detached) the work area's own window.
    if (!m_canvasDetached && m_gestureWindow && m_gestureWindow->isVisible())
        return m_gestureWindow;
    return this;
}

void QMainWorkWgt::wizardPageIndexChange(int page) { showHelpPage(HelpWizardPage(page)); }

void QMainWorkWgt::finishHelpPage()
{
    m_guideShowing = false;
    if (m_guideFrame)
        m_guideFrame->hide();
    if (m_guideBubble)
        m_guideBubble->close();
}

void QMainWorkWgt::OnQuickStart() { showHelpPage(HelpImportPage); }

void QMainWorkWgt::placeGuideBubble()
{
    if (m_guideShowing && m_guideBubble && m_guideBubble->isVisible())
        m_guideBubble->moveArrowTo(mapToGlobal(m_guideAnchor));
}

void QMainWorkWgt::hideGuideForFullScreen()
{
    if (m_guideBubble && m_guideBubble->isVisible())
        m_guideBubble->hide();
}

void QMainWorkWgt::showGuideAfterFullScreen()
{
    if (!m_guideShowing || !m_guideBubble)
        return;
    m_guideBubble->show();
    placeGuideBubble();
}

void QMainWorkWgt::retranslateGuide()
{
    if (!m_guideBubble)
        return;
    const int language = languageType();
    for (int i = 0; i < m_guidePages.size() && i < kStepCount; ++i) {
        QBaseHelpPage *page = m_guidePages.at(i);
        page->titleLabel()->setText(tr(kSteps[i].title));
        page->textLabel()->setText(tr(kSteps[i].text));
        initLabelStyle(page->titleLabel(), 15);
        initTextColor(page->titleLabel(), QPalette::WindowText, QColor(255, 205, 0));
        // The longer translations need the smaller text.
        initLabelStyle(page->textLabel(), language >= 2 && language <= 5 ? 11 : 12);
        QGMBaseButton *button = page->operateButton();
        button->setStateImageFile(appFilePath(QStringLiteral("/image/HelpWizard/btn_next.png")), 0);
        const QColor dark(24, 18, 29);
        button->setTextColors(dark, dark, dark, QColor(102, 97, 108));
        initTahomaFont(button, 13);
        button->setText(tr("Next"));
    }
    if (QBaseHelpPage *last = m_guidePages.value(HelpExportPage)) {
        QGMBaseButton *button = last->operateButton();
        button->setText(tr("Finish"));
        button->setToolTip(tr("Finish"));
        button->resize(language == 2 ? 90 : 70, button->height());
    }
    for (QBaseHelpPage *page : m_guidePages)
        page->updateDrawLayout();
}
