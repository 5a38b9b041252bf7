/*
 * Manages a composition of background, cells, picture and text overlays, filter and frame, and
 * sends it to the engine. Current layers are paired with saved copies: commit copies current to
 * saved, revert copies back. rebuildOrders lines the layers up in drawing lists that own nothing,
 * and the build methods walk the current list to create one engine node per entry and store its id
 * in the layer. After a change to the set of layers the order must therefore be rebuilt before the
 * nodes, and single updates rely on the ids of the last build.
 */
#include "splitscreen/QGMTSMediaManager.h"

#include "effects/ITextEffect.h"
#include "effects/QSubEffectRegistry.h"
#include "library/views/TextScaleFactor.h"

#include <cmath>

QGMTSMediaManager::QGMTSMediaManager(QObject *parent)
    : QGMSSSplitScreenManager(parent),
      m_background(new QGMSSBackgroundWatermarkInfo),
      m_frame(new QGMSSRahmenWatermarkInfo),
      m_filter(new QGMSSFilterWatermarkInfo),
      m_savedBackground(new QGMSSBackgroundWatermarkInfo),
      m_savedFrame(new QGMSSRahmenWatermarkInfo),
      m_savedFilter(new QGMSSFilterWatermarkInfo)
{
}

QGMTSMediaManager::~QGMTSMediaManager()
{
    // The order lists hold borrowed pointers, so they are emptied before the layers they point to
    // are deleted.
    m_order.clear();
    m_savedOrder.clear();
    delete m_background;
    delete m_frame;
    delete m_filter;
    delete m_savedBackground;
    delete m_savedFrame;
    delete m_savedFilter;
    qDeleteAll(m_overlays);
    qDeleteAll(m_savedOverlays);
}

// The caller owns the copy. Any type other than Image becomes a text layer, so only overlays may
// be passed. The copy has null engine ids until the next build.
QGMSSBaseWatermarkInfo *QGMTSMediaManager::copyOverlay(const QGMSSBaseWatermarkInfo *layer)
{
    QGMSSBaseWatermarkInfo *copy = layer->type() == QGMSSBaseWatermarkInfo::Image
                                       ? static_cast<QGMSSBaseWatermarkInfo *>(new QGMSSImageWatermarkInfo)
                                       : new QGMSSTextWatermarkInfo;
    copy->assignLayer(*layer);
    return copy;
}

// The position in m_order is also the node index in the engine. With three cells and two overlays
// the background is 0, the cells 1 to 3, the overlays 4 and 5, the filter 6 and the frame 7. Call
// this whenever cells or overlays have been replaced, or the lists keep pointers to deleted
// layers.
void QGMTSMediaManager::rebuildOrders()
{
    m_order.clear();
    m_order.append(m_background);
    for (QGMSSSplitScreenInfo *cell : qAsConst(m_cells))
        m_order.append(cell);
    m_order.append(m_overlays);
    m_order.append(m_filter);
    m_order.append(m_frame);

    m_savedOrder.clear();
    m_savedOrder.append(m_savedBackground);
    for (QGMSSSplitScreenInfo *cell : qAsConst(m_saved))
        m_savedOrder.append(cell);
    m_savedOrder.append(m_savedOverlays);
    m_savedOrder.append(m_savedFilter);
    m_savedOrder.append(m_savedFrame);
}

// Makes the present cells the state that revert returns to, including cell edits that were never
// committed. m_savedOrder points at deleted cells until the rebuild at the end.
void QGMTSMediaManager::resaveCells()
{
    qDeleteAll(m_saved);
    m_saved.clear();
    for (QGMSSSplitScreenInfo *cell : qAsConst(m_cells)) {
        auto *copy = new QGMSSSplitScreenInfo;
        copy->assignCell(*cell);
        m_saved.append(copy);
    }
    rebuildOrders();
}

void QGMTSMediaManager::loadLayers(const QGMSSLayerList &layers)
{
    // The given layers may be another manager's: copy them all before anything of ours goes.
    QGMSSSplitScreenInfoList cells;
    QGMSSLayerList overlays;
    for (const QGMSSBaseWatermarkInfo *layer : layers) {
        switch (layer->type()) {
        case QGMSSBaseWatermarkInfo::Image:
        case QGMSSBaseWatermarkInfo::Text:
            overlays.append(copyOverlay(layer));
            break;
        case QGMSSBaseWatermarkInfo::Rahmen:
            // When the given layer is this manager's own, the current one already holds the values
            // and just the saved copy needs them. The filter and background below follow the same
            // rule.
            if (layer != m_frame)
                m_frame->assignLayer(*layer), m_savedFrame->assignLayer(*layer);
            else
                m_savedFrame->assignLayer(*layer);
            break;
        case QGMSSBaseWatermarkInfo::Filter:
            if (layer != m_filter)
                m_filter->assignLayer(*layer), m_savedFilter->assignLayer(*layer);
            else
                m_savedFilter->assignLayer(*layer);
            break;
        case QGMSSBaseWatermarkInfo::Background:
            if (layer != m_background)
                m_background->assignLayer(*layer), m_savedBackground->assignLayer(*layer);
            else
                m_savedBackground->assignLayer(*layer);
            break;
        case QGMSSBaseWatermarkInfo::SplitScreen: {
            auto *cell = new QGMSSSplitScreenInfo;
            cell->assignCell(*static_cast<const QGMSSSplitScreenInfo *>(layer));
            cells.append(cell);
            break;
        }
        default:
            break;
        }
    }
    // From here on the old layers go. The argument may be m_order itself, so nothing may read it
    // after this point.
    m_order.clear();
    m_savedOrder.clear();
    deleteCells();
    qDeleteAll(m_overlays);
    qDeleteAll(m_savedOverlays);
    m_overlays = overlays;
    m_savedOverlays.clear();
    m_cells = cells;
    for (const QGMSSBaseWatermarkInfo *overlay : qAsConst(m_overlays))
        m_savedOverlays.append(copyOverlay(overlay));
    // Also rebuilds both orders, so it has to come before the builds that walk m_order.
    resaveCells();
    buildVideoLayers();
    buildAudioTracks();
}

// If the player does not open, cells and nodes are left alone. Otherwise the cells are refitted
// before they are saved, so a later revert returns to geometry that matches the new size.
void QGMTSMediaManager::applyConfig(const QGMTMPlayerConfig &config)
{
    if (!openPlayer(config, applyFormat()))
        return;
    refitCells();
    resaveCells();
    buildVideoLayers();
}

void QGMTSMediaManager::setLayout(const QGMTMSplitScreenCellList &items)
{
    // The plain manager's cells, without its build: ours follows once the orders are made.
    replaceCells(items);
    // The saved overlays stay, so a revert before the next commit brings them back.
    qDeleteAll(m_overlays);
    m_overlays.clear();
    rebuildOrders();
    buildVideoLayers();
    buildAudioTracks();
}

void QGMTSMediaManager::setResolutionAndReopen(const QSize &size)
{
    if (!usableSize(size))
        return;
    // The new size has to be stored before the reopening and the refit. As in applyConfig, saving
    // the refitted cells moves the revert point for them.
    setFormatSize(size);
    releaseAll();
    openAll();
    refitCells();
    resaveCells();
    buildVideoLayers();
}

// Cells are overwritten in place, so pointers to them stay valid, while overlays are deleted and
// created anew, so pointers to those do not. Cells are paired by index, and any beyond the shorter
// list are left unchanged. The new overlays have no engine ids, which is why both builds follow.
void QGMTSMediaManager::revert()
{
    for (int i = 0; i < m_cells.size() && i < m_saved.size(); ++i)
        m_cells[i]->assignCell(*m_saved.at(i));
    qDeleteAll(m_overlays);
    m_overlays.clear();
    for (const QGMSSBaseWatermarkInfo *overlay : qAsConst(m_savedOverlays))
        m_overlays.append(copyOverlay(overlay));
    m_background->assignLayer(*m_savedBackground);
    m_frame->assignLayer(*m_savedFrame);
    m_filter->assignLayer(*m_savedFilter);
    rebuildOrders();
    buildVideoLayers();
    buildAudioTracks();
}

void QGMTSMediaManager::commit()
{
    // Pairs go by index, so the cells are copied only when both lists have the same length.
    if (!m_cells.isEmpty() && m_cells.size() == m_saved.size()) {
        for (int i = 0; i < m_cells.size(); ++i)
            m_saved[i]->assignCell(*m_cells.at(i));
    }
    qDeleteAll(m_savedOverlays);
    m_savedOverlays.clear();
    for (const QGMSSBaseWatermarkInfo *overlay : qAsConst(m_overlays))
        m_savedOverlays.append(copyOverlay(overlay));
    m_savedBackground->assignLayer(*m_background);
    m_savedFrame->assignLayer(*m_frame);
    m_savedFilter->assignLayer(*m_filter);
    // The saved overlays are new objects, so m_savedOrder must be refilled. The engine needs no
    // build, as the current layers did not change.
    rebuildOrders();
}

void QGMTSMediaManager::buildVideoLayers()
{
    if (m_order.isEmpty() || !m_video)
        return;
    vlCompSetVideoNodeCount(m_video, 0);
    vlCompSetVideoNodeCount(m_video, m_order.size());
    vlCompBeginEdit(m_video);
    for (int i = 0; i < m_order.size(); ++i) {
        vl_handle id = vlCompVideoNode(m_video, i);
        m_order[i]->setVideoLayerId(id);
        // The node calls in applyLayer take just the composition and no node id, so they act on
        // whichever node is selected here.
        vlCompSelectVideoNode(m_video, id);
        applyLayer(m_order[i], true);
    }
    vlCompEndEdit(m_video);
}

void QGMTSMediaManager::buildAudioTracks()
{
    if (!m_audio)
        return;
    // Unlike the video build, an empty order still reaches the engine, so that the old tracks go.
    if (m_order.isEmpty()) {
        vlCompSetAudioNodeCount(m_audio, 0);
        return;
    }
    vlCompSetAudioNodeCount(m_audio, 0);
    vlCompSetAudioNodeCount(m_audio, m_order.size());
    vlCompBeginEdit(m_audio);
    // Layers without sound get a track too, which keeps track and video node indexes equal.
    for (int i = 0; i < m_order.size(); ++i) {
        vlCompPrepareAudioTrack(m_audio, i);
        vl_handle id = vlCompAudioNode(m_audio, i);
        m_order[i]->setAudioTrackId(id);
        vlCompSelectAudioNode(m_audio, id);
        applySound(m_order[i]->audio(), true);
    }
    vlCompEndEdit(m_audio);
}

// Takes any kind of layer, not just cells. The composition must be open and the layer must have
// been through buildVideoLayers, because its stored id selects the node. The redraw waits until
// the edit is closed.
void QGMTSMediaManager::updateCellVideo(QGMSSBaseWatermarkInfo *layer, bool withSource)
{
    if (!layer)
        return;
    vlCompBeginEdit(m_video);
    vlCompSelectVideoNode(m_video, layer->videoLayerId());
    applyLayer(layer, withSource);
    vlCompEndEdit(m_video);
    vlPlayerRedraw(m_video);
}

// Applies one layer to the selected node. withSource also loads files, streams and plain text;
// without it the settings alone are sent, which suits a change of position or tone.
void QGMTSMediaManager::applyLayer(QGMSSBaseWatermarkInfo *layer, bool withSource)
{
    const QGMSSImageSetting &s = layer->image();
    switch (layer->type()) {
    case QGMSSBaseWatermarkInfo::SplitScreen:
        // An empty cell takes the full path even when the caller asked for settings alone.
        if (withSource || isEmptyCell(layer))
            applyCellWithSource(layer);
        else
            applyPictureSettings(s);
        break;
    case QGMSSBaseWatermarkInfo::Image:
        if (withSource) {
            vlTextSetText(m_video, nullptr, nullptr);
            if (s.image.isEmpty()) {
                vlNodeSetImageFile(m_video, nullptr);
                vlNodeSetMaskFile(m_video, nullptr);
            } else {
                vlNodeSetMaskFile(m_video, s.mask_image.toUtf8().constData());
                vlNodeSetImageFile(m_video, s.image.toUtf8().constData());
            }
        }
        applyOverlayPicture(s);
        break;
    case QGMSSBaseWatermarkInfo::Text: {
        // A reference, not a copy: applyText writes the generated text and the measured sizes back
        // into the layer.
        QGMSSTextSetting &t = layer->text();
        if (withSource) {
            if (t.text.isEmpty())
                vlTextSetText(m_video, t.type != 0 ? "" : nullptr, nullptr);
            else if (t.effectKind == 34)
                // A layer's text hangs from its top-left at its point; the engine would centre it.
                vlTextSetText(m_video, ("{\\an7}" + t.text.toUtf8()).constData(), nullptr);
        }
        applyText(t);
        break;
    }
    default: // the full-frame layers
        if (withSource) {
            if (s.image.isEmpty() && s.imageData.isEmpty()) {
                // With nothing to show, the node is emptied and the opacity below is skipped.
                vlNodeSetImageFile(m_video, nullptr);
                break;
            }
            vlNodeSetImageFile(m_video, s.image.toUtf8().constData());
            // Picture bytes held in memory are set after the file and so take its place as the
            // source.
            if (!s.imageData.isEmpty()) {
                vl_handle stream = vlStreamOpenMemory(s.imageData.constData(), s.imageData.size(), 1);
                vlNodeSetSource(m_video, stream);
                vlStreamRelease(stream);
            }
            vlNodeSetSize(m_video, 1.0, 1.0);
            vlNodeSetMaxSize(m_video, 1600, 1200);
        }
        vlNodeSetOpacity(m_video, s.visible ? s.alpha : 0);
        break;
    }
}

void QGMTSMediaManager::applyOverlayPicture(const QGMSSImageSetting &s)
{
    if (s.image.isEmpty())
        return;
    vlNodeSetPosition(m_video, s.pos_x, s.pos_y);
    vlNodeSetSize(m_video, s.width, s.height);
    // With vFlip an angle of 270 goes out as (270 + 180) % 360 = 90; the remainder keeps the sum
    // below a full turn.
    vlNodeSetRotation(m_video, s.vFlip ? (s.angle + 180) % 360 : s.angle);
    vlNodeSetOpacity(m_video, s.alpha);
    vlNodeSetMirror(m_video, s.mirror);
    vlNodeSetBrightnessFactor(m_video, s.brightness);
    vlNodeSetSaturation(m_video, vlColourPercentToLevel(s.saturation));
    vlNodeSetHue(m_video, s.hue);
    vlNodeSetBrightness(m_video, s.offset_y);
    vlNodeSetContrast(m_video, vlColourPercentToLevel(s.contrast));
    applyTone(s);
    vlNodeSetDenoise(m_video, int(s.bilateral_radius), int(s.bilateral_blur));
    vlNodeSetSharpen(m_video, s.sharpen);
    vlNodeSetBorder(m_video, s.border);
    // Sent after the plain alpha above, so this value stands: a hidden overlay ends at 0 and keeps
    // its alpha in the record.
    vlNodeSetOpacity(m_video, s.visible ? s.alpha : 0);
}

// The kept copy of a generated script: its three-byte ASCII read as the characters the engine draws.
static QString readableScript(const QByteArray &script)
{
    QByteArray plain;
    plain.reserve(script.size());
    for (int i = 0; i < script.size(); ++i) {
        // The bytes E0 81 81 give (1 << 6) | 1 = 0x41, the letter A. Valid UTF-8 never has 80 or
        // 81 after E0, so real three-byte characters pass through unchanged, as does a sequence
        // cut off at the end.
        const uchar b = uchar(script.at(i));
        if (b == 0xE0 && i + 2 < script.size() && (uchar(script.at(i + 1)) & 0xFE) == 0x80
            && (uchar(script.at(i + 2)) & 0xC0) == 0x80) {
            plain += char(((uchar(script.at(i + 1)) & 0x01) << 6) | (uchar(script.at(i + 2)) & 0x3F));
            i += 2;
        } else {
            plain += char(b);
        }
    }
    return QString::fromUtf8(plain);
}

// Sends a text layer to the selected node: first the generated script if the layer names an
// effect, then font, colours and placement, and last the rendered effect picture for kind 34. The
// steps run in that order because the last one measures the text as set up by the others.
void QGMTSMediaManager::applyText(QGMSSTextSetting &s)
{
    const double G = double(textScaleFactor());
    if (s.type == 1 && !s.effectName.isEmpty()) {
        // The script stays bytes up to the engine: its ASCII is in the effect engine's three-byte form,
        // which is not UTF-8 and would come back from a QString as replacement characters.
        QByteArray script = s.secondText.toUtf8();
        // Without a registry or a generator of that name, the layer's own secondText is sent as
        // the script.
        ISubManager *registry = getSubManager(0);
        ISubEff *generator = registry ? registry->create(s.effectName.toUtf8().constData(), 3) : nullptr;
        if (generator) {
            for (auto it = s.effectValues.cbegin(); it != s.effectValues.cend(); ++it)
                generator->setParam(it.key().toUtf8().constData(), it.value());
            generator->setScriptSize(unsigned(G * 384), unsigned(G * 384));
            generator->setPosition(s.valuePair[0], s.valuePair[1]);
            generator->setFontSize(s.fontSize);
            generator->setScale(int(s.scaleX * 100), int(s.scaleY * 100));
            generator->setSpacing(s.horizontalSpacing, s.verticalSpacing);
            generator->setColors(s.textColor, s.textColor, s.outlineColor, s.shadowColor);
            generator->setRotation(s.angle);
            // These sizes come from before this pass; applyTextEffect stores new ones later, and
            // for kind 34 only.
            generator->setTextExtent(s.measuredWidth, s.measuredHeight);
            generator->setOutlineWidth(s.outlineSize);
            const char *produced = generator->generate(script.constData());
            // Copied into the byte array before the generator is released, so the script does not
            // depend on the generator's memory.
            if (produced)
                script = QByteArray(produced);
            registry->release(generator);
        }
        // Only the readable copy goes into text. secondText keeps the input, so the next pass
        // generates from the original and not from its own output.
        s.text = readableScript(script);
        vlTextSetText(m_video, script.constData(), nullptr);
    }
    // The frame the generator laid its script out in; the engine also counts the scale below (G times
    // the percent) against it, which keeps every text at its size whatever G is.
    vlTextSetScriptSize(m_video, int(G * 384), int(G * 384));
    vlTextSetAngle(m_video, s.angle);
    vlTextSetType(m_video, s.effectKind);

    bool accepted = false;
    // The file is used if its path contains the family name, which is also true for an empty
    // family. If the engine refuses the file, the family is not tried and the empty name below is
    // sent.
    if (!s.fontFile.isEmpty() && s.fontFile.contains(s.fontFamily))
        accepted = vlTextSetFontFile(m_video, s.fontFile.toUtf8().constData()) != 0;
    else if (!s.fontFamily.isEmpty()) {
        QString family = s.fontFamily;
        // On Windows a leading @ marks the vertical form of a font; the engine gets the plain
        // family name.
        if (family.startsWith(QLatin1Char('@')))
            family.remove(0, 1);
        accepted = vlTextSetFontFamily(m_video, family.toUtf8().constData()) != 0;
    }
    if (!accepted)
        vlTextSetFontFamily(m_video, "");

    vlTextSetColor(m_video, s.textColor);
    vlTextSetPosition(m_video, s.valuePair[0], s.valuePair[1]);
    vlTextSetSize(m_video, s.fontSize);
    vlTextSetBold(m_video, s.bold);
    vlTextSetOutlineColor(m_video, s.outlineColor);
    vlTextSetOutline(m_video, s.outlineSize);
    vlTextSetShadowColor(m_video, s.shadowColor);
    vlTextSetShadowOffset(m_video, s.shadowOffset);
    vlTextSetItalic(m_video, s.italic);
    vlTextSetUnderline(m_video, s.underline);
    vlTextSetStrikeout(m_video, s.strikeout);
    vlTextSetSpacing(m_video, s.horizontalSpacing);
    vlTextSetLineSpacing(m_video, s.verticalSpacing);
    // With G at 1.5 and a scale of 0.5 this sends 75 against a script size of 576, the same ratio
    // as 50 against 384.
    vlTextSetScale(m_video, int(std::trunc(G * s.scaleX * 100)), int(std::trunc(G * s.scaleY * 100)));
    const int opacity = s.visible ? s.alpha : 0;
    vlTextSetOpacity(m_video, opacity);
    vlNodeSetOpacity(m_video, opacity);

    // Has to stay last, since the effect starts from the box of the text as rendered with all
    // settings above.
    if (s.effectKind == 34)
        applyTextEffect(s);
}

// Replaces the engine's own text with a picture drawn by the layer's effect. The measured box is
// stored even when there is no effect, in which case the node is otherwise left as it is.
void QGMTSMediaManager::applyTextEffect(QGMSSTextSetting &s)
{
    double x = 0, y = 0, w = 0, h = 0;
    vlTextRenderedBox(m_video, &x, &y, &w, &h);
    s.measuredWidth = w;
    s.measuredHeight = h;
    ITextEffect *effect = s.textEffect();
    if (!effect)
        return;
    effect->setCanvasSize(resolution().width(), resolution().height());
    effect->setScales(s.scaleX, s.scaleY);
    effect->setTextBox(x, y, w, h);
    TextEffectBuffer buffer;
    effect->render(buffer);
    // The node's size and position below are read from these four fields, so this call must come
    // before them.
    effect->outputRect(s.posX, s.posY, s.sizeWidth, s.sizeHeight);
    if (buffer.pixels && buffer.width > 0 && buffer.height > 0) {
        vl_handle picture = vlFrameCreate();
        vlFrameSetPixelFormat(picture, VL_PIX_RGB32);
        vlFrameSetSize(picture, buffer.width, buffer.height);
        vlFrameAttachPlane(picture, 0, buffer.pixels, buffer.lineLength);
        vlFrameSetTime(picture, 0);
        vl_handle source = vlSourceCreate(VL_SOURCE_VIDEO);
        vlSourceSetMediaType(source, VL_TAG_VIDEO_FRAMES);
        vlSourceSetSize(source, buffer.width, buffer.height);
        vlSourceSetFormat(source, VL_PIX_RGB32);
        vlSourceSetOption(source, buffer.lineLength);
        vlSourcePush(source, picture);
        // Detaching the plane leaves the frame with no pointer into the pixels, which are deleted
        // at the end of this method.
        vlFrameAttachPlane(picture, 0, nullptr, 0);
        vlSourcePush(source, picture);
        vlNodeSetFrameSource(m_video, source);
        vlSourceRelease(source);
        vlFrameRelease(picture);
        // The picture turns in the opposite sense to the text angle: 30 goes out as 330.
        vlNodeSetRotation(m_video, 360 - s.angle);
        vlNodeSetSize(m_video, s.sizeWidth, s.sizeHeight);
        vlNodeSetPosition(m_video, s.posX, s.posY);
    } else {
        // An effect that drew nothing clears the node's picture, so an earlier one does not stay
        // on screen.
        vlNodeSetImageFile(m_video, nullptr);
    }
    // The pixels from render belong to this method and are freed on both paths; deleting null has
    // no effect.
    delete[] buffer.pixels;
}
