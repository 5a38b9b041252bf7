// A text clip of the preview composition selected in a real attribute editor whose writes and undo steps
// refresh the preview as the work area's do, with the rendered frame and the text record at hand.
#pragma once

#include "attributes/QAttributeEditor.h"
#include "attributes/QMediaDataChanger.h"
#include "attributes/QTextSetPanels.h"
#include "tests/attributes/AttributePanelFixture.h"

#include <QAbstractSpinBox>
#include <functional>
#include <QDir>
#include <QImage>
#include <QtTest>

// A rendered preview frame of packed B, G, R, A rows.
struct TextFrame
{
    QByteArray data;
    int width = 0;
    int height = 0;

    QRgb at(int x, int y) const
    {
        const auto *p = reinterpret_cast<const uchar *>(data.constData()) + (y * width + x) * 4;
        return qRgb(p[2], p[1], p[0]);
    }
    // Bounding box and count of the pixels that match.
    template <typename Match>
    QRect box(Match match, int *count = nullptr) const
    {
        QRect r;
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (match(at(x, y))) {
                    r |= QRect(x, y, 1, 1);
                    ++n;
                }
        if (count)
            *count = n;
        return r;
    }
    // Pixels near a colour (each channel within tolerance).
    QRect colourBox(QRgb colour, int *count = nullptr, int tolerance = 40) const
    {
        return box([=](QRgb p) {
            return qAbs(qRed(p) - qRed(colour)) <= tolerance && qAbs(qGreen(p) - qGreen(colour)) <= tolerance &&
                   qAbs(qBlue(p) - qBlue(colour)) <= tolerance;
        }, count);
    }
    // Everything brighter than the black canvas.
    QRect litBox(int *count = nullptr) const
    {
        return box([](QRgb p) { return qRed(p) + qGreen(p) + qBlue(p) > 150; }, count);
    }
    bool operator==(const TextFrame &o) const { return data == o.data; }
    bool save(const QString &name) const
    {
        QImage image(reinterpret_cast<const uchar *>(data.constData()), width, height, width * 4,
                     QImage::Format_ARGB32);
        const QString dir = QStringLiteral(CB_BINARY_DIR "/test-output");
        QDir().mkpath(dir);
        return image.copy().save(dir + QLatin1Char('/') + name);
    }
};

struct TextPageFixture
{
    static constexpr int kCanvasW = AttributePanelFixture::kCanvasW;
    static constexpr int kCanvasH = AttributePanelFixture::kCanvasH;
    // A font size whose line is about a fifth of the canvas high (sizes count in 288ths of its height).
    static constexpr int kLargeSize = 58;

    std::unique_ptr<AttributePanelFixture> fx;
    std::unique_ptr<QAttributeEditor> editor;
    QMediaBlockChunk *clip = nullptr;

    // A text clip "Hello" in DejaVu Sans, white, on the black canvas, selected in a shown editor.
    void select(const std::function<void(QTextSettingData &)> &edit = nullptr)
    {
        fx = std::make_unique<AttributePanelFixture>();
        clip = fx->addClip(fx->timeline.addTrack(), 4, TLMediaText, 0);
        // A text clip is drawn in the picture.
        clip->setHasVideo(true);
        QTextSettingData t;
        clip->mediaSettings()->textSetting(t);
        t.font_name = QStringLiteral("DejaVu Sans");
        t.text_size = 24;
        t.text_color = 0xffffffffu;
        t.shadow_color = 0xff000000u;
        if (edit)
            edit(t);
        // A new font and size lay the text out again, as the panel's writes of them do.
        t.relayout = true;
        // Both copies: the clip as it was made is its default.
        clip->mediaSettings()->setTextSetting(t);
        clip->mediaSettings()->setTextSetting(t, true);
        fx->timeline.manager->refreshBlockData(clip);
        frame();
        QVERIFY(record().box_width > 0);

        editor = std::make_unique<QAttributeEditor>();
        QTLPlayManager *manager = fx->timeline.manager.get();
        QAttributeEditor *e = editor.get();
        QObject::connect(e, &QAttributeEditor::emitSettingChangedRefresh, manager,
                         [manager, e] { manager->refreshBlockData(e->dataChanger()->editBlock()); });
        QObject::connect(e, &QAttributeEditor::emitUiSynchrRefreshData, manager, &QTLPlayManager::refreshBlockData);
        editor->resize(320, 900);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get()));
        fx->attach(editor.get());
        fx->subject.setCurrentBlock(clip);
        QVERIFY(page());
    }

    void reset()
    {
        editor.reset();
        fx.reset();
        clip = nullptr;
    }

    QTextSetWgt *page() const { return qobject_cast<QTextSetWgt *>(editor->page(QAB::TextAttribute)); }

    QTextSettingData record(QMediaBlockChunk *c = nullptr, bool defaults = false) const
    {
        QTextSettingData t;
        (c ? c : clip)->mediaSettings()->textSetting(t, defaults);
        return t;
    }

    TextFrame frame() const
    {
        TextFrame f;
        f.data = fx->timeline.picture(AttributePanelFixture::kSecond / 2, f.width, f.height);
        return f;
    }

    // The box of the text as the engine drew it in the frame at the play head, in canvas pixels.
    QRectF renderedBox(QMediaBlockChunk *c = nullptr) const
    {
        frame();
        double x = 0, y = 0, w = 0, h = 0;
        vlTextRenderedBox(static_cast<vl_handle>((c ? c : clip)->videoObject()), &x, &y, &w, &h);
        return QRectF(x * kCanvasW, y * kCanvasH, w * kCanvasW, h * kCanvasH);
    }

    QUndoStack &stack() const { return fx->stack; }

    // Types into a spin box (or a line edit) as the user does: focus, select all, keys, Return, leave.
    void type(QWidget *box, const QString &text)
    {
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(box))
            spin->selectAll();
        else
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        editor->setFocus();
        QTRY_VERIFY(!box->hasFocus());
    }
};
