/*
 * Builds three attribute pages out of modules and keeps the page of combined clips in step with
 * the clip being edited. The first two pages set up a fixed group of modules in their
 * constructors. QTextCombinedSetWgt keeps its transform module at the front of m_modules and
 * rebuilds the text modules behind it when the data changer or its text observer signals a change.
 * Text clips are counted in one track order and displayed in another, so the lookups between index
 * and module go through the clip pointer and not through the position in the list.
 */
#include "attributes/QAttributeSetPanels.h"

#include "attributes/QAttributeChromaKey.h"
#include "attributes/QAttributeCombinedText.h"
#include "attributes/QAttributeCompositing.h"
#include "attributes/QAttributeTransform.h"
#include "attributes/QAttributeObservers.h"
#include "attributes/QBaseMediaControl.h"
#include "attributes/QMediaDataChanger.h"
#include "timeline/model/QMediaBlockChunk.h"
#include "timeline/model/QTLCombinedData.h"
#include "timeline/model/QTrackItemChunk.h"

#include <QVBoxLayout>

QImageWaterSetWgt::QImageWaterSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_transform = new QAttributeTransform(contentWidget(), false);
    addModule(m_transform);
    m_chromaKey = new QAttributeChromaKey(contentWidget());
    addModule(m_chromaKey);
    m_compositing = new QAttributeCompositing(contentWidget());
    addModule(m_compositing);
}

QImageWaterFilterSetWgt::QImageWaterFilterSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_geometry = new QAttributeTransform(contentWidget(), true);
    addModule(m_geometry);

    // A second transform module is cut down to a single row: its rows are cleared, the other four
    // controls are hidden, and only opacity is added back. The height is adjusted once the rows
    // are final.
    m_strength = new QAttributeTransform(contentWidget(), false);
    if (QTransformController *c = m_strength->transformController())
        c->setInFilterPanel(true);
    m_strength->clearRows(false);
    m_strength->flipControl()->hide();
    m_strength->rotateControl()->hide();
    m_strength->scaleControl()->hide();
    m_strength->pointControl()->hide();
    m_strength->addControlRow(m_strength->opacityControl());
    m_strength->adjustHeight();
    addModule(m_strength);
    // Must come after m_strength is set, because retranslate() dereferences it. Called from this
    // constructor, the virtual call runs this class's version.
    retranslate();
}

void QImageWaterFilterSetWgt::retranslate()
{
    QBaseAttributeSetWgt::retranslate();
    m_strength->setTitle(tr("Effect"));
    m_strength->opacityControl()->setLabelText(tr("Strength:"));
}

QTextCombinedSetWgt::QTextCombinedSetWgt(QWidget *parent)
    : QBaseAttributeSetWgt(parent)
{
    m_transform = new QAttributeTransform(contentWidget(), false);
    // Clearing first lets the rows go back in a chosen order without flip and opacity, which are
    // hidden because they no longer have a row.
    m_transform->clearRows(false);
    m_transform->flipControl()->hide();
    m_transform->opacityControl()->hide();
    m_transform->addControlRow(m_transform->rotateControl());
    m_transform->addControlRow(m_transform->scaleControl());
    m_transform->addControlRow(m_transform->pointControl());
    m_transform->adjustHeight();
    m_transform->addEditButton();
    // First hop of the edit button: module to page. The second hop, page to observer, is made in
    // setDataChanger(), since the observer is reached through the changer.
    connect(m_transform, &QAttributeTransform::emitBtnEdit, this, &QTextCombinedSetWgt::emitBtnEdit);
    addModule(m_transform);
}

void QTextCombinedSetWgt::setDataChanger(QMediaDataChanger *changer)
{
    QBaseAttributeSetWgt::setDataChanger(changer);
    if (!changer)
        return;
    // Qt::UniqueConnection keeps a repeated call with the same changer from adding a second
    // connection, which would rebuild the modules twice for one signal.
    connect(changer, &QMediaDataChanger::emitMediaSettingChanged, this,
            &QTextCombinedSetWgt::combinedMediaSettingChanged, Qt::UniqueConnection);
    if (QTextCombinedObserver *observer = changer->textCombinedObserver()) {
        connect(observer, &QTextCombinedObserver::emitCombinedRefreshCtrl, this,
                &QTextCombinedSetWgt::combinedMediaSettingChanged, Qt::UniqueConnection);
        connect(this, &QTextCombinedSetWgt::emitBtnEdit, observer, &QTextCombinedObserver::emitBtnEdit,
                Qt::UniqueConnection);
    }
}

void QTextCombinedSetWgt::retranslate()
{
    QBaseAttributeSetWgt::retranslate();
    // Index 0 is the transform module, which keeps its own title. The text modules follow it, so
    // the list index i is also the number that combinedMediaSettingChanged() gave the module.
    for (int i = 1; i < m_modules.size(); ++i)
        m_modules.at(i)->setTitle(QStringLiteral("%1%2").arg(tr("Text")).arg(i));
}

QMediaBlockChunk *QTextCombinedSetWgt::textClipAt(QMediaBlockChunk *combined, int n)
{
    if (!combined || combined->mediaType() != TLMediaCombined || n < 0)
        return nullptr;
    QCombinerTrackManger combiner;
    combiner.setMediaChunk(combined);
    QTrackItemChunk *root = combiner.rootNode();
    if (!root)
        return nullptr;
    // The index runs on across tracks and counts text clips only. With two text clips on the first
    // track and one on the second, n = 2 gives the clip on the second track, and n = 3 falls
    // through to null.
    int index = 0;
    for (QTreeNode *track : root->children()) {
        for (QTreeNode *node : track->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (!clip || clip->mediaType() != TLMediaText)
                continue;
            if (index++ == n)
                return clip;
        }
    }
    return nullptr;
}

void QTextCombinedSetWgt::combinedMediaSettingChanged()
{
    // A module's own slot may be what led here: the old modules are deleted once control is back in the
    // event loop.
    for (QAttributeModuleWgt *module : qAsConst(m_modules)) {
        if (module == m_transform)
            continue;
        // Deletion comes later, so the module is taken out of the layout and hidden at once;
        // otherwise it would still show next to the new ones.
        moduleLayout()->removeWidget(module);
        module->hide();
        module->deleteLater();
    }
    // Dropping the old pointers here keeps the list free of modules that are about to be deleted.
    // If a check below returns early, the page is left with the transform module alone.
    m_modules = {m_transform};

    // One module per text clip, the last track's first.
    QMediaDataChanger *changer = dataChanger();
    QMediaBlockChunk *combined = changer ? changer->editBlock() : nullptr;
    if (!combined || combined->mediaType() != TLMediaCombined)
        return;
    QCombinerTrackManger combiner;
    combiner.setMediaChunk(combined);
    QTrackItemChunk *root = combiner.rootNode();
    if (!root)
        return;
    // Held in a local so that crbegin() and crend() belong to the same list.
    const auto tracks = root->children();
    int number = 0;
    for (auto track = tracks.crbegin(); track != tracks.crend(); ++track) {
        for (QTreeNode *node : (*track)->children()) {
            auto *clip = dynamic_cast<QMediaBlockChunk *>(node);
            if (!clip || clip->mediaType() != TLMediaText)
                continue;
            auto *module = new QAttributeCombinedText(contentWidget());
            module->setDataChanger(changer);
            module->setOwner(this);
            if (QCombinedTextController *c = module->textController())
                c->setTextClip(clip);
            // Titles count in display order, which differs from textClipAt(). With clips a1 and a2
            // on the first track and b1 on the last, b1 is Text 1, a1 Text 2 and a2 Text 3, while
            // textClipAt() numbers them 2, 0 and 1.
            module->setTitle(QStringLiteral("%1 %2").arg(tr("Text")).arg(++number));
            addModule(module);
            module->show();
        }
    }
}

int QTextCombinedSetWgt::textIndexOfModule(QAttributeModuleWgt *module)
{
    auto *text = qobject_cast<QAttributeCombinedText *>(module);
    QCombinedTextController *c = text ? text->textController() : nullptr;
    QMediaDataChanger *changer = c ? c->dataChanger() : nullptr;
    QMediaBlockChunk *combined = changer ? changer->editBlock() : nullptr;
    if (!c || !c->textClip() || !combined || combined->mediaType() != TLMediaCombined)
        return -1;
    // Asks for clip after clip until the module's own turns up. The loop has no bound of its own:
    // it ends because textClipAt() returns null past the last text clip.
    for (int n = 0;; ++n) {
        QMediaBlockChunk *clip = textClipAt(combined, n);
        if (!clip)
            return -1;
        if (clip == c->textClip())
            return n;
    }
}

QAttributeModuleWgt *QTextCombinedSetWgt::moduleForTextIndex(int n) const
{
    QMediaDataChanger *changer = dataChanger();
    QMediaBlockChunk *clip = textClipAt(changer ? changer->editBlock() : nullptr, n);
    if (!clip)
        return nullptr;
    // Modules stand in display order, so n can't index the list directly; the clip found for n is
    // compared with the clip each text module holds. The transform module fails the cast and is
    // skipped.
    for (QAttributeModuleWgt *module : m_modules) {
        auto *text = qobject_cast<QAttributeCombinedText *>(module);
        if (text && text->textController() && text->textController()->textClip() == clip)
            return module;
    }
    return nullptr;
}
